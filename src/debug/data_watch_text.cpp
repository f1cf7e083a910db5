/*
 * Converts data watches between their text forms and memory ranges, and turns the place of a value
 * into a watch. One table of spaces supplies the name and the address width to the writing
 * functions and the names to the parser, so both sides agree. Parsing an id splits it and hands
 * the parts to the function that also takes the dialogs' fields. Text that does not fit gives an
 * empty result instead of an error.
 */
#include "debug/data_watch_text.h"

#include "files/number_text.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace zandrel {

namespace {

struct SpaceName {
    const char* name;
    WatchSpace space;
    int digits;
};
// The names must be in capitals, because ParseDataWatch compares them with its input turned to
// upper case.
constexpr SpaceName kSpaces[] = {{"IDATA", WatchSpace::kIram, 2},
                                 {"SFR", WatchSpace::kSfr, 2},
                                 {"XDATA", WatchSpace::kXdata, 4},
                                 {"CODE", WatchSpace::kCode, 4}};

// The search result is used without a test for the end, so each WatchSpace value needs a row in
// kSpaces.
const SpaceName& NameOf(WatchSpace space) {
    return *std::find_if(std::begin(kSpaces), std::end(kSpaces),
                         [space](const SpaceName& s) { return s.space == space; });
}

/// One hex address, with or without a trailing h or a leading 0x.
std::optional<std::uint16_t> Address(std::string text) {
    // Only one of the two marks is taken off: "0x30" and "30h" both give 30h, but "0x30h" keeps
    // its h and fails the digit test.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.erase(0, 2);
    } else if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) {
        text.pop_back();
    }
    // One to four hex digits cannot exceed FFFFh, so the conversion below neither throws nor loses
    // bits.
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); })) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(std::stoul(text, nullptr, 16));
}

} // namespace

const char* WatchSpaceName(WatchSpace space) {
    return NameOf(space).name;
}

int WatchSpaceDigits(WatchSpace space) {
    return NameOf(space).digits;
}

// The access is not part of the id, so a watch for writing only comes back from ParseDataWatchId
// as kReadWrite.
std::string DataWatchId(const MemoryWatch& watch) {
    const SpaceName& s = NameOf(watch.space);
    std::string id = std::string(s.name) + ":" + HexText(watch.first, s.digits);
    if (watch.last != watch.first) {
        id += "-" + HexText(watch.last, s.digits);
    }
    return id;
}

std::optional<MemoryWatch> ParseDataWatch(const std::string& space, const std::string& first,
                                          const std::string& last) {
    std::string upper = space;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto s = std::find_if(std::begin(kSpaces), std::end(kSpaces),
                                [&upper](const SpaceName& n) { return upper == n.name; });
    if (s == std::end(kSpaces)) {
        return std::nullopt;
    }
    const auto from = Address(first);
    // An empty last text copies the result for first, so a bad first address leaves both empty and
    // is caught by the next test.
    const auto to = last.empty() ? from : Address(last);
    if (!from || !to || *to < *from) {
        return std::nullopt;
    }
    return MemoryWatch{s->space, *from, *to, WatchAccess::kReadWrite};
}

std::optional<MemoryWatch> ParseDataWatchId(const std::string& id) {
    const std::size_t colon = id.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const std::string range = id.substr(colon + 1);
    const std::size_t dash = range.find('-');
    // Without this test the empty last part would reach ParseDataWatch, which takes it as a single
    // byte.
    if (dash != std::string::npos && dash + 1 == range.size()) {
        return std::nullopt; // "IDATA:30-" names no last address
    }
    // Without a dash, substr gets npos and returns the whole range as the first address. For
    // "IDATA:-30" the first part is empty and is refused there.
    return ParseDataWatch(id.substr(0, colon), range.substr(0, dash),
                          dash == std::string::npos ? std::string() : range.substr(dash + 1));
}

std::string DataWatchPlace(const MemoryWatch& watch) {
    const SpaceName& s = NameOf(watch.space);
    std::string where = std::string(s.name) + " " + HexText(watch.first, s.digits) + "h";
    if (watch.last != watch.first) {
        where += "-" + HexText(watch.last, s.digits) + "h";
    }
    return where;
}

std::string WatchAccessText(WatchAccess access) {
    switch (access) {
    case WatchAccess::kRead:
        return "Lesen";
    case WatchAccess::kWrite:
        return "Schreiben";
    case WatchAccess::kReadWrite:
        break;
    }
    return "Lesen oder Schreiben";
}

std::optional<MemoryWatch> WatchOfPlace(const ValuePlace& place) {
    // Bits below 80h lie in the internal RAM from 20h on, eight to a byte: bit 0Bh is in 21h. The
    // others belong to the register whose address is the bit's with the low three bits cleared:
    // D7h is in D0h.
    if (place.kind == ValuePlace::Kind::Bit) {
        const std::uint8_t bit = place.bitAddress;
        return bit < 0x80
                   ? MemoryWatch{WatchSpace::kIram, static_cast<std::uint16_t>(0x20 + bit / 8),
                                 static_cast<std::uint16_t>(0x20 + bit / 8)}
                   : MemoryWatch{WatchSpace::kSfr, static_cast<std::uint16_t>(bit & 0xF8),
                                 static_cast<std::uint16_t>(bit & 0xF8)};
    }
    if (place.kind != ValuePlace::Kind::Bytes || place.bytes.empty()) {
        return std::nullopt;
    }
    // Starting from the opposite extremes, the loop finds the lowest and highest address whatever
    // order the bytes are listed in.
    std::uint16_t first = 0xFFFF;
    std::uint16_t last = 0;
    for (const ValuePlace::Byte& b : place.bytes) {
        if (b.space != place.bytes[0].space) {
            return std::nullopt;
        }
        first = std::min(first, b.address);
        last = std::max(last, b.address);
    }
    // With distinct addresses, a span equal to the byte count means there is no gap: 30h, 31h and
    // 33h span 4 for 3 bytes and give nothing.
    if (last - first + 1u != place.bytes.size()) {
        return std::nullopt;
    }
    // Indexed by the byte's space, so the entries must follow the order of that enum.
    static constexpr WatchSpace kOf[] = {WatchSpace::kIram, WatchSpace::kXdata, WatchSpace::kCode,
                                         WatchSpace::kSfr};
    return MemoryWatch{kOf[static_cast<int>(place.bytes[0].space)], first, last};
}

} // namespace zandrel
