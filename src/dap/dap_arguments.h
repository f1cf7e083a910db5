#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace zandrel {

/// Parses a message body; arrays and objects nested deeper than maxDepth are dropped and
/// tooDeep is set, so that the message's own fields can still be answered. A value nested
/// 100,000 deep would exhaust the stack when it is copied or freed. Returns a discarded value
/// for text that is no JSON.
nlohmann::json ParseMessage(std::string_view text, int maxDepth, bool& tooDeep);

/// Reads the integer argument name of a request into value when it is there. Returns an
/// empty text, or the German error for a value that is no integer or lies outside [min, max]
/// (a float, 1e19, -9e18): no number a client sends is converted without a range check.
std::string IntegerArgument(const nlohmann::json& arguments, const char* name, long long min,
                            long long max, long long& value);

/// The same for an int, with the range of an int as the widest.
std::string IntegerArgument(const nlohmann::json& arguments, const char* name, int min, int max,
                            int& value);

} // namespace zandrel
