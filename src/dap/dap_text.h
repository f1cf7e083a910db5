#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "link/memory_space.h"

namespace zandrel {

/// A number as a DAP client or a user types it: 0x1F, 1Fh, 0b101 or decimal, with an optional
/// minus sign. Returns false for anything else (value unchanged).
bool ParseNumber(std::string_view text, long long& value);

/// Four upper-case hex digits, as zandrel shows addresses.
std::string HexWord(std::uint16_t value);

/// An address as the client's instruction and memory references carry it: "0x8010".
std::string AddressReference(std::uint16_t address);

/// Standard base64 with padding.
std::string Base64Encode(std::string_view bytes);
/// Returns false for text that is not base64 (out unchanged); whitespace is skipped.
bool Base64Decode(std::string_view text, std::string& out);

/// Reads a memory reference: a space ("code", "xdata", "idata") with an optional address
/// after a colon ("xdata:0x1000"), or a bare code address ("0x8010"). Returns false for
/// anything else.
bool ParseMemoryReference(std::string_view text, MemorySpace& space, long long& address);

/// The reference of an address in a space: "xdata:0x1000", "idata:0x30".
std::string MemoryReferenceText(MemorySpace space, std::uint16_t address);

} // namespace zandrel
