#include "files/program_dir.h"

#include "files/config_record.h"
#include "install_dirs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

namespace {
bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

std::string WithSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') {
        dir += '/';
    }
    return dir;
}
} // namespace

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

std::string ExecutableDir() {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) {
        return {};
    }
    return ProgramDirOf(std::string_view(buffer, static_cast<std::size_t>(n)));
}

std::string InstalledDataDirOf(std::string_view executableDir) {
    const std::string_view binDir = kInstallBinDir;
    // "/usr/bin/" is installed; a bare "bin/" or a directory merely ending in "...bin/" is not.
    if (!EndsWith(executableDir, binDir) || executableDir.size() < binDir.size() + 1 ||
        executableDir[executableDir.size() - binDir.size() - 1] != '/') {
        return {};
    }
    const std::string dataDir =
        std::string(executableDir.substr(0, executableDir.size() - binDir.size())) +
        kInstallDataDir;
    return IsDirectory(dataDir) ? dataDir : std::string();
}

std::string UserConfigDir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative value is invalid and must be ignored.
    if (xdg != nullptr && xdg[0] == '/') {
        return WithSlash(xdg) + "zandrel/";
    }
    std::string home;
    if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/') {
        home = h;
    } else if (const passwd* pw = ::getpwuid(::getuid());
               pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
        home = pw->pw_dir;
    } else {
        return {};
    }
    return WithSlash(home) + ".config/zandrel/";
}

ProgramDirs ProgramDirsOf(std::string_view executableDir) {
    ProgramDirs dirs;
    dirs.m_program = InstalledDataDirOf(executableDir);
    if (!dirs.m_program.empty()) {
        // The package's files are dpkg's: not even root writes a configuration among them.
        dirs.m_config = UserConfigDir();
        return dirs;
    }
    dirs.m_program = std::string(executableDir);
    if (!dirs.m_program.empty() && ::access(dirs.m_program.c_str(), W_OK) != 0) {
        dirs.m_config = UserConfigDir();
    }
    return dirs;
}

std::string ProgramDir() {
    const std::string executableDir = ExecutableDir();
    return executableDir.empty() ? std::string() : ProgramDirsOf(executableDir).m_program;
}

bool MakeDirs(const std::string& dir) {
    if (dir.empty()) {
        return false;
    }
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return IsDirectory(dir);
}

std::string ConfigReadPath(const std::string& configDir) {
    const std::string here(kConfigFileName);
    struct stat st {};
    // Only a missing file passes on: an unreadable one still counts as the working directory's.
    if (configDir.empty() || ::lstat(here.c_str(), &st) == 0 || errno != ENOENT) {
        return here;
    }
    return configDir + here;
}

std::string ConfigWritePath(const std::string& programDir, const std::string& configDir) {
    return (configDir.empty() ? programDir : configDir) + std::string(kConfigFileName);
}

} // namespace zandrel
