#pragma once

#include <nlohmann/json.hpp>

#include <deque>
#include <string>
#include <vector>

#include <sys/types.h>

namespace zandrel {

/// zandrel-dap as a child of the test, spoken to over its standard input and output the way
/// an editor does. The adapter never outlives the test. Every message both ways is checked
/// against the protocol's published schema when the client goes: a violation fails the test.
class CDapClient {
public:
    using json = nlohmann::json;

    CDapClient() = default;
    ~CDapClient();
    CDapClient(const CDapClient&) = delete;
    CDapClient& operator=(const CDapClient&) = delete;

    /// Starts the adapter with the environment variable TMPDIR set to tmpDir. Returns false
    /// if it cannot be started.
    bool Start(const std::string& adapterPath, const std::string& tmpDir,
               const std::vector<std::string>& args = {});
    /// Sends a request and returns its response; an empty object if none came in time. Events
    /// that arrive meanwhile are kept for WaitEvent.
    json Request(const std::string& command, const json& arguments = json::object(),
                 int timeoutMs = 30000);
    /// As Request, for a request that breaks the protocol's schema on purpose: only the
    /// answer is checked against it.
    json RequestFaulty(const std::string& command, const json& arguments);
    /// Sends raw bytes as they are (framing included). What they hold is meant to test the
    /// adapter: it is not checked against the schema, only the answers are.
    void SendRaw(const std::string& bytes);
    /// Returns the next message of any kind; an empty object if none came in time.
    json NextMessage(int timeoutMs);
    /// Returns the first kept or arriving event of that name (earlier others are dropped
    /// from the queue), or an empty object.
    json WaitEvent(const std::string& event, int timeoutMs = 30000);
    /// The texts of all output events seen so far.
    const std::string& OutputText() const { return m_output; }
    /// The texts of the output events of category stdout: what the program sent.
    const std::string& ProgramOutput() const { return m_programOutput; }
    /// Waits up to timeoutMs for the adapter to end; returns true with its exit status.
    bool WaitExit(int timeoutMs, int& status);

private:
    json ReadMessage(int timeoutMs);
    void Write(const std::string& bytes);
    json Exchange(const char* from, const std::string& command, const json& arguments,
                  int timeoutMs);
    void Log(const char* from, const json& message);
    /// Runs the schema check over what was logged; adds a test failure for each violation.
    void CheckSchema();

    pid_t m_pid = -1;
    int m_toAdapter = -1;
    int m_fromAdapter = -1;
    int m_seq = 1;
    std::string m_buffer;
    std::deque<json> m_events;
    std::string m_output;
    std::string m_programOutput;
    std::string m_tmpDir;
    std::string m_log; // one JSON line per message, for the schema check
};

/// The number of the first line of the example sensor_log.c that holds text, -1 if none.
int SensorLogLineOf(const std::string& text);

} // namespace zandrel
