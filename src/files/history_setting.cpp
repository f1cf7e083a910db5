/*
 * Turns the history budget into settings text and back, with an absent key standing for the
 * default in both directions.
 */
#include "files/history_setting.h"

#include <charconv>

namespace zandrel {

std::optional<long> HistoryMbOf(std::string_view text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The pointer test refuses trailing text such as "64MB", and the error code catches a number
    // too large for long.
    if (text.empty() || ec != std::errc() || ptr != end || value < 1 || value > kMaxHistoryMb) {
        return std::nullopt;
    }
    return value;
}

long StoredHistoryMb(const CSettingsStore& settings, std::string& note) {
    const std::optional<std::string> text = settings.Get(kHistoryKey);
    if (!text) {
        return kDefaultHistoryMb;
    }
    if (const std::optional<long> mb = HistoryMbOf(*text)) {
        return *mb;
    }
    // note is written only on this path, so the caller's text otherwise stays as it was.
    note = "historyMB in zandrel.ini muss eine Zahl von 1 bis " + std::to_string(kMaxHistoryMb) +
           " sein: der Simulator zeichnet mit " + std::to_string(kDefaultHistoryMb) + " MB auf";
    return kDefaultHistoryMb;
}

void StoreHistoryMb(long mb, CSettingsStore& settings) {
    if (mb == kDefaultHistoryMb) {
        settings.Remove(kHistoryKey);
        return;
    }
    settings.Set(kHistoryKey, std::to_string(mb));
}

} // namespace zandrel
