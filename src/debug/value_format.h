#pragma once

#include "debug/cdb_type.h"
#include "debug/value_place.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

/// Turns the bytes of a scalar (little-endian, as the compiler stores them) into text and back:
/// char, short, int, long signed and unsigned, the 4-byte IEEE float, bits and bit fields,
/// and pointers with their space (the 3-byte generic pointer by its tag byte).
class CValueFormat {
public:
    /// The tag byte of a generic pointer for each space it can point into.
    static constexpr std::uint8_t kTagXdata = 0x00;
    static constexpr std::uint8_t kTagData = 0x40;
    static constexpr std::uint8_t kTagPdata = 0x60;
    static constexpr std::uint8_t kTagCode = 0x80;

    /// The value as text, decimal (a char with its letter) or in hex.
    static std::string Text(const CdbType& type, std::span<const std::uint8_t> bytes, bool hex);

    /// The integer value of the bytes (sign-extended for signed types, bit fields extracted).
    static std::int64_t Integer(const CdbType& type, std::span<const std::uint8_t> bytes);

    /// Where a pointer points. Returns false (why filled) for an unknown generic tag. A pdata
    /// pointer gives its page offset; the page is the caller's to add.
    static bool Target(const CdbType& type, std::span<const std::uint8_t> bytes,
                       ValuePlace::Space& space, std::uint16_t& address, bool& pdata,
                       std::string& why);

    /// The bytes to store for text typed by the user. Returns false with a German message.
    static bool Parse(const CdbType& type, std::string_view text, std::vector<std::uint8_t>& bytes,
                      std::string& error);

    /// An integer from text: decimal, 0x hex, hex with a trailing h, or a 'c' letter.
    static bool ParseInteger(std::string_view text, std::int64_t& value);
};

} // namespace zandrel
