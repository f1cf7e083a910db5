#pragma once

#include "logic/breakpoint_address_list.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace zandrel {

/// What adding an address to the edited breakpoint list came to.
enum class BreakpointAddResult {
    kAdded,     // the address stands in slot 0
    kEmpty,     // no character was entered
    kInvalid,   // not one to four hexadecimal digits
    kTooClose,  // within 2 of an address in the list
    kFull,      // the list holds 20 addresses already
    kDuplicate, // without patches: the address is in the list already
};

/// Returns the number of entries: the index of the first end mark, at most the list's size less
/// one (the monitor's list without an end mark in its first 20 slots counts as full).
int CountBreakpointAddresses(const BreakpointAddressList& list);

/// Adds the address that text names at the front of list, the others moving up one slot. The
/// spacing check comes before the count check. Nothing changes unless kAdded is returned; then
/// address holds the new address.
BreakpointAddResult AddBreakpointAddress(BreakpointAddressList& list, std::string_view text,
                                         std::uint16_t& address);

/// Names a symbol's address, nullopt if the text names none.
using SymbolLookup = std::function<std::optional<std::uint16_t>(std::string_view)>;

/// The same, and a text that is no hex number may name a symbol that lookup knows (add_entry,
/// main): one to four hex digits always stay the address they spell. rules say how near and
/// how many (without patches a repeated address is kDuplicate).
BreakpointAddResult AddBreakpointAddress(BreakpointAddressList& list, std::string_view text,
                                         std::uint16_t& address, const SymbolLookup& lookup,
                                         const BreakpointListRules& rules = {});

/// Removes the entry at index; the later ones move down one slot. Returns false (nothing
/// changed) for an index that is not an entry.
bool DeleteBreakpointAddress(BreakpointAddressList& list, int index);

/// Makes the list empty.
void ClearBreakpointAddresses(BreakpointAddressList& list);

} // namespace zandrel
