#include "dap_client.h"

#include <fstream>

#include <chrono>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zandrel {

namespace {
using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}
} // namespace

CDapClient::~CDapClient() {
    if (m_toAdapter >= 0) {
        ::close(m_toAdapter);
    }
    if (m_fromAdapter >= 0) {
        ::close(m_fromAdapter);
    }
    if (m_pid > 0) {
        int status = 0;
        if (!WaitExit(5000, status)) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
    }
}

bool CDapClient::Start(const std::string& adapterPath, const std::string& tmpDir,
                       const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        return false;
    }
    std::vector<std::string> all{adapterPath};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    m_pid = ::fork();
    if (m_pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) {
            ::_exit(127);
        }
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::setenv("TMPDIR", tmpDir.c_str(), 1);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    m_toAdapter = in[1];
    m_fromAdapter = out[0];
    return m_pid > 0;
}

void CDapClient::SendRaw(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_toAdapter, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

CDapClient::json CDapClient::ReadMessage(int timeoutMs) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const std::size_t end = m_buffer.find("\r\n\r\n");
        if (end != std::string::npos) {
            const std::size_t colon = m_buffer.find(':');
            const std::size_t length = std::strtoul(m_buffer.c_str() + colon + 1, nullptr, 10);
            if (m_buffer.size() >= end + 4 + length) {
                json message = json::parse(m_buffer.substr(end + 4, length));
                m_buffer.erase(0, end + 4 + length);
                if (message.value("event", "") == "output") {
                    m_output += message["body"].value("output", "");
                }
                return message;
            }
        }
        pollfd p{m_fromAdapter, POLLIN, 0};
        if (::poll(&p, 1, RemainingMs(deadline)) <= 0) {
            return json::object();
        }
        char chunk[65536];
        const ssize_t n = ::read(m_fromAdapter, chunk, sizeof chunk);
        if (n <= 0) {
            return json::object();
        }
        m_buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

CDapClient::json CDapClient::NextMessage(int timeoutMs) {
    if (!m_events.empty()) {
        json event = m_events.front();
        m_events.pop_front();
        return event;
    }
    return ReadMessage(timeoutMs);
}

CDapClient::json CDapClient::Request(const std::string& command, const json& arguments,
                                     int timeoutMs) {
    const int seq = m_seq++;
    const std::string body = json{
        {"seq", seq},
        {"type", "request"},
        {"command", command},
        {"arguments", arguments}}.dump();
    SendRaw("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        json message = ReadMessage(RemainingMs(deadline));
        if (message.empty()) {
            return message;
        }
        if (message.value("type", "") == "event") {
            m_events.push_back(std::move(message));
            continue;
        }
        if (message.value("request_seq", -1) == seq) {
            return message;
        }
    }
}

CDapClient::json CDapClient::WaitEvent(const std::string& event, int timeoutMs) {
    while (!m_events.empty()) {
        json kept = m_events.front();
        m_events.pop_front();
        if (kept.value("event", "") == event) {
            return kept;
        }
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        json message = ReadMessage(RemainingMs(deadline));
        if (message.empty() || message.value("event", "") == event) {
            return message;
        }
    }
}

bool CDapClient::WaitExit(int timeoutMs, int& status) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_pid > 0) {
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return true;
        }
        if (RemainingMs(deadline) == 0) {
            return false;
        }
        ::usleep(10000);
    }
    return false;
}

int SensorLogLineOf(const std::string& text) {
    std::ifstream in(std::string(ZANDREL_EXAMPLES_DIR) + "/sensor_log.c");
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.find(text) != std::string::npos) {
            return number;
        }
    }
    return -1;
}

} // namespace zandrel
