#include "symbol_table.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace zandrel {

int SymbolTableValue(const std::string& path, const std::string& label, bool valueBefore) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) {
            w.push_back(s);
        }
        for (std::size_t i = 0; i < w.size(); ++i) {
            if (w[i] != label) {
                continue;
            }
            const std::string& hex =
                valueBefore ? (i > 0 ? w[i - 1] : "") : (i + 1 < w.size() ? w[i + 1] : "");
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (!hex.empty() && end && *end == '\0') {
                return static_cast<int>(value);
            }
        }
    }
    return -1;
}

} // namespace zandrel
