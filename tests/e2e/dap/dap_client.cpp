#include "dap_client.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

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
    CheckSchema();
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
    m_tmpDir = tmpDir;
    return m_pid > 0;
}

void CDapClient::Log(const char* from, const json& message) {
    m_log += json{{"from", from}, {"message", message}}.dump() + "\n";
}

void CDapClient::CheckSchema() {
    if (m_log.empty()) {
        return;
    }
    namespace fs = std::filesystem;
    const fs::path nodeDir = ZANDREL_DAP_NODE_DIR;
    std::error_code ec;
    if (!fs::exists(nodeDir / "node_modules" / "ajv-draft-04", ec)) {
        if (fs::exists(nodeDir / "registry-unreachable", ec)) {
            std::fprintf(stderr, "schema check skipped: the npm registry could not be reached\n");
        } else {
            ADD_FAILURE() << "the schema check's packages are not installed in " << nodeDir;
        }
        return;
    }
    std::string dir = m_tmpDir;
    if (dir.empty() || !fs::is_directory(dir, ec)) {
        return void(ADD_FAILURE() << "no directory for the schema check's log");
    }
    const fs::path log = fs::path(dir) / ("dap-messages-" + std::to_string(::getpid()) + "-" +
                                          std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::ofstream(log) << m_log;
    const std::string command = std::string("'") + ZANDREL_NODE + "' '" + ZANDREL_DAP_SCHEMA_CHECK +
                                "' '" + nodeDir.string() + "' '" + log.string() + "' 2>&1";
    std::string said;
    int status = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) {
            said.append(chunk, n);
        }
        status = ::pclose(pipe);
    }
    fs::remove(log, ec);
    EXPECT_EQ(status, 0) << "messages that break the protocol's schema:\n" << said;
}

void CDapClient::SendRaw(const std::string& bytes) {
    // The requests among the bytes, for pairing the answers; their form is the test's.
    for (std::size_t header = bytes.find("Content-Length:"); header != std::string::npos;
         header = bytes.find("Content-Length:", header + 15)) {
        const std::size_t crlf = bytes.find("\r\n\r\n", header);
        const std::size_t lf = bytes.find("\n\n", header);
        if (crlf == std::string::npos && lf == std::string::npos) {
            break;
        }
        const std::size_t start = crlf < lf ? crlf + 4 : lf + 2;
        const std::size_t length = std::strtoul(bytes.c_str() + header + 15, nullptr, 10);
        if (start >= bytes.size()) {
            continue;
        }
        const std::string body = bytes.substr(start, length);
        if (body.size() > 65536) {
            // Too deep for this client's parser: its seq and command from the front.
            std::smatch seq;
            std::smatch command;
            const std::string front = body.substr(0, 256);
            if (std::regex_search(front, seq, std::regex(R"re("seq":(\d+))re")) &&
                std::regex_search(front, command, std::regex(R"re("command":"(\w+)")re"))) {
                Log("raw", {{"seq", std::stoi(seq[1])},
                            {"type", "request"},
                            {"command", command[1].str()}});
            }
            continue;
        }
        const json message = json::parse(body, nullptr, false);
        if (message.is_object() && message.value("type", json()) == "request") {
            Log("raw", message);
        }
    }
    Write(bytes);
}

void CDapClient::Write(const std::string& bytes) {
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
                Log("adapter", message);
                if (message.value("event", "") == "output") {
                    m_output += message["body"].value("output", "");
                    if (message["body"].value("category", "") == "stdout") {
                        m_programOutput += message["body"].value("output", "");
                    }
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
    return Exchange("client", command, arguments, timeoutMs);
}

CDapClient::json CDapClient::RequestFaulty(const std::string& command, const json& arguments) {
    return Exchange("raw", command, arguments, 30000);
}

CDapClient::json CDapClient::Exchange(const char* from, const std::string& command,
                                      const json& arguments, int timeoutMs) {
    const int seq = m_seq++;
    const json request = {
        {"seq", seq}, {"type", "request"}, {"command", command}, {"arguments", arguments}};
    Log(from, request);
    const std::string body = request.dump();
    Write("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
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
