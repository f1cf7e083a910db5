#pragma once

#include <string>
#include <vector>

namespace zandrel {

/// Runs the s51 simulator once in batch: the commands go into a command file that s51
/// executes at start-up, its console output is captured whole.
class S51Process {
public:
    /// Path of the simulator; S51 in the environment overrides /usr/bin/s51.
    static std::string Program();

    /// Runs s51 -t cpu with the commands (a final "quit" is added) and the extra options.
    /// Returns 0 and the console output, or -1 when s51 cannot be started or fails.
    static int Run(const std::string& cpu, const std::vector<std::string>& commands,
                   const std::vector<std::string>& extraOptions, std::string& output);
};

} // namespace zandrel
