#pragma once

#include "files/config_record.h"
#include "files/settings_store.h"

#include <cstdint>
#include <string_view>

namespace zandrel {

/// The key of the settings file that holds a rate zandrel.cfg's record cannot, in Bd.
inline constexpr std::string_view kBaudKey = "baud";

/// The baud index in effect from the record and the settings beside it: the record's, except
/// where it holds the default that stands in for a faster rate and the settings name one.
std::int16_t StoredBaudIndex(const ConfigRecord& record, const CSettingsStore& settings);

/// Stores baudIndex: an index the record can hold in the record alone, a faster one as the
/// record's default plus its rate in the settings, so that a reader of the record alone gets
/// its default rather than an index it does not know.
void StoreBaudIndex(std::int16_t baudIndex, ConfigRecord& record, CSettingsStore& settings);

} // namespace zandrel
