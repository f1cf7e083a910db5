#include "logic/breakpoint_list_edit.h"

#include "files/number_text.h"
#include "link/monitor_bytes.h"

#include <cstddef>

namespace zandrel {

int CountBreakpointAddresses(const BreakpointAddressList& list) {
    const std::size_t last = list.empty() ? 0 : list.size() - 1;
    for (std::size_t i = 0; i < last; ++i) {
        if (list[i] == kBreakpointListEnd) {
            return static_cast<int>(i);
        }
    }
    return static_cast<int>(last);
}

BreakpointAddResult AddBreakpointAddress(BreakpointAddressList& list, std::string_view text,
                                         std::uint16_t& address) {
    return AddBreakpointAddress(list, text, address, SymbolLookup());
}

BreakpointAddResult AddBreakpointAddress(BreakpointAddressList& list, std::string_view text,
                                         std::uint16_t& address, const SymbolLookup& lookup,
                                         const BreakpointListRules& rules) {
    if (text.empty()) {
        return BreakpointAddResult::kEmpty;
    }
    // More than four characters are refused rather than cut, so that a mistyped fifth digit
    // cannot plant a breakpoint at an address nobody entered; a symbol's name may be longer.
    std::int32_t value = HexTextToLong(text);
    if (value < 0 && lookup) {
        if (const auto named = lookup(text)) {
            value = *named;
        }
    }
    if (value < 0) {
        return BreakpointAddResult::kInvalid;
    }
    const int count = CountBreakpointAddresses(list);
    for (int i = 0; i < count; ++i) {
        const auto entry = static_cast<std::uint16_t>(list[static_cast<std::size_t>(i)] & 0xFFFF);
        if (!rules.m_patches && entry == value) {
            return BreakpointAddResult::kDuplicate;
        }
        if (rules.m_patches &&
            monitor_bytes::PatchesOverlap(entry, static_cast<std::uint16_t>(value))) {
            return BreakpointAddResult::kTooClose;
        }
    }
    if (static_cast<std::size_t>(count) >= rules.m_maxEntries) {
        return BreakpointAddResult::kFull;
    }
    if (list.size() < static_cast<std::size_t>(count) + 2) {
        list.resize(static_cast<std::size_t>(count) + 2, kBreakpointListEnd);
    }
    for (int k = count; k > 0; --k) {
        list[static_cast<std::size_t>(k)] = list[static_cast<std::size_t>(k - 1)];
    }
    list[static_cast<std::size_t>(count + 1)] = kBreakpointListEnd;
    list[0] = value;
    address = static_cast<std::uint16_t>(value);
    return BreakpointAddResult::kAdded;
}

bool DeleteBreakpointAddress(BreakpointAddressList& list, int index) {
    const int count = CountBreakpointAddresses(list);
    if (index < 0 || index >= count) {
        return false;
    }
    for (int i = index; i + 1 < count; ++i) {
        list[static_cast<std::size_t>(i)] = list[static_cast<std::size_t>(i + 1)];
    }
    list[static_cast<std::size_t>(count - 1)] = kBreakpointListEnd;
    return true;
}

void ClearBreakpointAddresses(BreakpointAddressList& list) {
    if (list.empty()) {
        list.push_back(kBreakpointListEnd);
    }
    list[0] = kBreakpointListEnd;
}

} // namespace zandrel
