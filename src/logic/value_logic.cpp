#include "logic/value_logic.h"

#include "files/number_text.h"

namespace zandrel {

ValueFields ValueFieldsOf(std::uint8_t v) {
    ValueFields fields;
    fields.m_start = v;
    fields.m_decimal = v;
    fields.m_hex = HexText(v, 2);
    fields.m_binary = ByteToBinaryText(v);
    fields.m_character = std::string(1, static_cast<char>(v));
    return fields;
}

std::uint8_t ResolveValue(const ValueFields& fields, ValueProblem& problem) {
    problem = ValueProblem::kNone;
    std::uint8_t result = fields.m_start;

    const std::int32_t hex = HexTextToLong(fields.m_hex);
    if (hex < 0 || hex > 0xFF) {
        problem = ValueProblem::kInvalidValue;
        return fields.m_start;
    }
    if (hex != fields.m_start) {
        result = static_cast<std::uint8_t>(hex);
    }

    const std::int16_t binary = BinaryTextToByte(fields.m_binary);
    if (binary < 0) {
        problem = ValueProblem::kInvalidValue;
        return fields.m_start;
    }
    if (binary != fields.m_start) {
        result = static_cast<std::uint8_t>(binary);
    }

    if (fields.m_decimal < 0 || fields.m_decimal > 255) {
        problem = ValueProblem::kInvalidValue;
        return fields.m_start;
    }
    if (fields.m_decimal != fields.m_start) {
        result = static_cast<std::uint8_t>(fields.m_decimal);
    }

    if (fields.m_character.size() > 1) {
        problem = ValueProblem::kMoreThanOneCharacter;
        return fields.m_start;
    }
    if (fields.m_character.size() == 1) {
        const auto character = static_cast<std::uint8_t>(fields.m_character[0]);
        if (character != fields.m_start) {
            result = character;
        }
    }
    return result;
}

} // namespace zandrel
