#pragma once

#include "files/settings_store.h"

#include <optional>
#include <string>
#include <string_view>

namespace zandrel {

/// The key of the settings file that holds the simulator's history budget, in MB.
inline constexpr std::string_view kHistoryKey = "historyMB";
inline constexpr long kDefaultHistoryMb = 64; // the simulator's own default
inline constexpr long kMaxHistoryMb = 65536;  // 64 GB: more than a machine of today holds

/// text as a budget: a number from 1 to kMaxHistoryMb, else nothing.
std::optional<long> HistoryMbOf(std::string_view text);

/// The budget stored beside the record: the default where the key is absent; a value that is
/// no number from 1 to kMaxHistoryMb gives the default and a German note why.
long StoredHistoryMb(const CSettingsStore& settings, std::string& note);

/// Stores mb; the default as no key, so that a file without one reads as before.
void StoreHistoryMb(long mb, CSettingsStore& settings);

} // namespace zandrel
