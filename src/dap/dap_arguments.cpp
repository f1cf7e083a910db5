/*
 * Parses protocol messages with a nesting limit and reads integer arguments with a range check.
 * The readers return an empty text on success and a German message on refusal, in which case value
 * keeps what it held.
 */
#include "dap/dap_arguments.h"

#include <limits>

namespace zandrel {

nlohmann::json ParseMessage(std::string_view text, int maxDepth, bool& tooDeep) {
    tooDeep = false;
    // The parser itself keeps its nesting on the heap; only what it keeps could recurse.
    const nlohmann::json::parser_callback_t keep = [&](int depth, nlohmann::json::parse_event_t,
                                                       nlohmann::json&) {
        if (depth > maxDepth) {
            tooDeep = true;
            // Refusing drops just this value and parsing goes on, so the caller has to look at
            // tooDeep as well as the result.
            return false;
        }
        return true;
    };
    // With false, malformed text gives a discarded value instead of an exception.
    return nlohmann::json::parse(text, keep, false);
}

std::string IntegerArgument(const nlohmann::json& arguments, const char* name, long long min,
                            long long max, long long& value) {
    const auto it = arguments.find(name);
    // An absent or null argument is no error; the caller's default stays in value.
    if (it == arguments.end() || it->is_null()) {
        return {};
    }
    const std::string refusal = "\xE2\x80\x9E" + std::string(name) +
                                "\xE2\x80\x9C muss eine ganze Zahl von " + std::to_string(min) +
                                " bis " + std::to_string(max) + " sein";
    // Unsigned numbers also count as integers in this library, so they go first; beyond the long
    // long range the cast would turn them negative.
    if (it->is_number_unsigned()) {
        const auto number = it->get<unsigned long long>();
        if (number > static_cast<unsigned long long>(std::numeric_limits<long long>::max()) ||
            static_cast<long long>(number) > max || static_cast<long long>(number) < min) {
            return refusal;
        }
        value = static_cast<long long>(number);
        return {};
    }
    if (it->is_number_integer()) {
        const auto number = it->get<long long>();
        if (number < min || number > max) {
            return refusal;
        }
        value = number;
        return {};
    }
    return refusal;
}

std::string IntegerArgument(const nlohmann::json& arguments, const char* name, int min, int max,
                            int& value) {
    // Starting from value lets an absent argument write the default back unchanged.
    long long wide = value;
    std::string error = IntegerArgument(arguments, name, static_cast<long long>(min),
                                        static_cast<long long>(max), wide);
    if (error.empty()) {
        value = static_cast<int>(wide);
    }
    return error;
}

} // namespace zandrel
