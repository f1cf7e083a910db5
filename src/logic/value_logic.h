#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

/// The four fields of the value dialog and the byte it started with.
struct ValueFields {
    std::int16_t m_decimal = 0;
    std::string m_hex = "00";
    std::string m_binary = "00000000";
    std::string m_character; // code page 1252 bytes
    std::uint8_t m_start = 0;
};

/// What resolving the fields found wrong.
enum class ValueProblem { kNone, kInvalidValue, kMoreThanOneCharacter };

/// The fields that show byte v: "%02X", decimal, eight binary digits, the byte itself.
ValueFields ValueFieldsOf(std::uint8_t v);

/// The byte the fields stand for: each field that differs from the start value replaces the
/// result, in the order hexadecimal, binary, decimal, character, so the later fields win.
/// Returns the start value and the problem when a field is unusable.
std::uint8_t ResolveValue(const ValueFields& fields, ValueProblem& problem);

} // namespace zandrel
