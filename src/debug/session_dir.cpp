/*
 * Makes temporary directories named after the running process and clears away those whose process
 * has ended. The process id that Create writes into the name is what RemoveStale reads back
 * through OwnerOf, so the name pattern and its parser have to change together.
 */
#include "debug/session_dir.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <signal.h>
#include <unistd.h>

namespace zandrel {

namespace {
constexpr std::string_view kPrefix = "zandrel-dap-";

std::string TempBase() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// The pid in a name made by Create, 0 for any other name.
pid_t OwnerOf(std::string_view name) {
    if (!name.starts_with(kPrefix)) {
        return 0;
    }
    name.remove_prefix(kPrefix.size());
    long pid = 0;
    const auto [ptr, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // After the id come a dash and exactly six characters, as mkdtemp makes them: 4711-Ab3dE9
    // yields 4711, while 4711-Ab3 yields 0.
    if (ec != std::errc() || pid <= 0 || ptr == name.data() + name.size() || *ptr != '-' ||
        name.size() - static_cast<std::size_t>(ptr - name.data()) != 7) {
        return 0;
    }
    return static_cast<pid_t>(pid);
}
} // namespace

std::string CSessionDir::Create() {
    std::string pattern =
        TempBase() + "/" + std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data())) {
        return {};
    }
    return pattern + "/";
}

int CSessionDir::RemoveStale() {
    std::error_code ec;
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TempBase(), ec)) {
        const pid_t owner = OwnerOf(entry.path().filename().string());
        std::error_code typeEc;
        // is_directory follows links, so a link to a directory needs the second test to be left
        // out.
        if (owner == 0 || owner == ::getpid() || !entry.is_directory(typeEc) ||
            entry.is_symlink(typeEc)) {
            continue;
        }
        // Only a process that is gone for sure: EPERM means it runs under another user.
        if (::kill(owner, 0) == 0 || errno != ESRCH) {
            continue;
        }
        std::error_code removeEc;
        if (std::filesystem::remove_all(entry.path(), removeEc) > 0 && !removeEc) {
            ++removed;
        }
    }
    return removed;
}

} // namespace zandrel
