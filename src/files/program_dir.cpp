#include "files/program_dir.h"

#include <climits>
#include <unistd.h>

std::string ProgramDirOf(std::string_view programPath) {
    std::string dir(programPath);
    do {
        if (dir.empty()) {
            return dir;
        }
        dir.pop_back();
    } while (dir.empty() || dir.back() != '/');
    return dir;
}

std::string ProgramDir() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) {
        return {};
    }
    return ProgramDirOf(std::string_view(buffer, static_cast<std::size_t>(n)));
}
