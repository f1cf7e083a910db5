#pragma once

namespace zandrel {

/// The options every executable answers before it starts any work.
enum class InfoOption {
    kNone = 0,
    kHelp = 1,    ///< -h or --help: the usage text on stdout, exit 0
    kVersion = 2, ///< --version: "<program> <version>" on stdout, exit 0
};

/// Returns the first of -h, --help and --version among argv[1] to argv[argc - 1], up to a
/// "--" that ends the options; kNone if there is none.
InfoOption FindInfoOption(int argc, const char* const* argv);

} // namespace zandrel
