#pragma once

#include "debug/cdb_reader.h"

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace zandrel {

// The example the build compiles with --debug, and its source, where tests look up lines by
// their text instead of by number.
namespace example {

inline std::string Path(std::string_view name) {
    return std::string(ZANDREL_EXAMPLES_DIR) + "/" + std::string(name);
}

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The number of the first source line that contains text, 0 if none does.
inline int LineOf(std::string_view text, int after = 0) {
    const std::string source = Slurp(std::string(ZANDREL_EXAMPLES_SOURCE_DIR) + "/sensor_log.c");
    int number = 1;
    std::size_t start = 0;
    while (start < source.size()) {
        const std::size_t end = source.find('\n', start);
        const std::string_view line(source.data() + start,
                                    (end == std::string::npos ? source.size() : end) - start);
        if (number > after && line.find(text) != std::string_view::npos) {
            return number;
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
        ++number;
    }
    return 0;
}

/// The first address of the line holding text, 0 if it has none (no code lies there).
inline std::uint16_t AddressOf(const CDebugInfo& info, std::string_view text) {
    const auto addresses = info.AddressesOfLine("sensor_log.c", LineOf(text));
    return addresses.empty() ? 0 : addresses.front();
}

} // namespace example

} // namespace zandrel
