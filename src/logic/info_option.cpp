#include "logic/info_option.h"

#include <string_view>

namespace zandrel {

InfoOption FindInfoOption(int argc, const char* const* argv) {
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") {
            break;
        }
        if (arg == "-h" || arg == "--help") {
            return InfoOption::kHelp;
        }
        if (arg == "--version") {
            return InfoOption::kVersion;
        }
    }
    return InfoOption::kNone;
}

} // namespace zandrel
