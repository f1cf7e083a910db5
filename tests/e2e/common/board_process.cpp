#include "board_process.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <stdlib.h>

namespace zandrel {

namespace {
// The CI machine may be slow and loaded: waits are generous, never part of what is checked.
constexpr auto kStartTimeout = std::chrono::seconds(30);
} // namespace

CBoardProcess::~CBoardProcess() {
    Stop();
}

bool CBoardProcess::Start(const std::vector<std::string>& options, const std::string& dir,
                          const std::string& linkName) {
    Stop();
    std::string where = dir;
    if (where.empty()) {
        char pattern[] = "/tmp/zandrel-e2e-XXXXXX";
        if (!mkdtemp(pattern)) {
            return false;
        }
        where = pattern;
        m_ownsDir = true;
    }
    m_dir = where + "/";
    m_logPath = m_dir + "board-" + linkName + ".log";

    std::vector<std::string> args{ZANDREL_BOARD_PATH, "--dir", where, "--port", linkName};
    args.insert(args.end(), options.begin(), options.end());
    if (!m_process.Start(args, m_logPath)) {
        return false;
    }

    // The board prints its line after the link points at its pseudo-terminal.
    const std::filesystem::path link = m_dir + linkName;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline && m_process.IsRunning()) {
        std::error_code ec;
        if (std::filesystem::is_symlink(link, ec) &&
            std::filesystem::read_symlink(link, ec).string().starts_with("/dev/") &&
            Output().find(" -> /dev/") != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void CBoardProcess::Stop() {
    m_process.Stop();
    if (m_ownsDir) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        m_ownsDir = false;
    }
}

std::string CBoardProcess::Output() const {
    std::ifstream in(m_logPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zandrel
