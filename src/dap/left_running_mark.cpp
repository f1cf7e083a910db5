/*
 * Keeps one marker file per port, which any later process with the same temporary directory finds
 * again because setting, clearing and testing build the same path from the port's name.
 */
#include "dap/left_running_mark.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zandrel {

std::string CLeftRunningMark::PathOf(const std::string& port) {
    const char* tmp = std::getenv("TMPDIR");
    std::string name = port;
    // COM1 stays as it is, while /dev/ttyUSB0 becomes _dev_ttyUSB0, so a device path cannot lead
    // into another directory.
    for (char& c : name) {
        if (c == '/' || c == '\\' || c == ':') {
            c = '_';
        }
    }
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/zandrel-running-" + name;
}

void CLeftRunningMark::Set(const std::string& port) {
    std::ofstream(PathOf(port)) << port << '\n';
}

void CLeftRunningMark::Clear(const std::string& port) {
    std::error_code ec;
    std::filesystem::remove(PathOf(port), ec);
}

bool CLeftRunningMark::IsSet(const std::string& port) {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathOf(port), ec);
}

} // namespace zandrel
