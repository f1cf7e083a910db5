/*
 * Maps failure codes to fixed German messages held in an array in ascending order of code, with a
 * range check before the lookup.
 */
#include "link/link_error_text.h"

#include <array>

namespace zandrel {

namespace {
// Indexed by code + 10: -10 first, -1 last.
constexpr std::array<std::string_view, 10> kTexts = {
    "Zeitüberschreitung bei Breakpointabarbeitung",
    "Prüfsummenfehler",
    "Maximal 20 Breakpoints",
    "Zuerst Datei downladen",
    "Zuwenig Speicher",
    "Schnittstelle kann nicht geöffnet werden",
    "Keine Datei geöffnet",
    "Kein Intel-Hex-Dateiformat",
    "Datei kann nicht geöffnet werden",
    "Controller antwortet nicht!",
};
} // namespace

std::string_view LinkErrorText(LinkResult code) {
    if (code < -10 || code > -1) {
        return {};
    }
    // Code -10 gives index 0, -8 gives 2 and -1 gives 9.
    return kTexts[static_cast<std::size_t>(code + 10)];
}

} // namespace zandrel
