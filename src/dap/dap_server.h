#pragma once

#include "dap/dap_progress.h"
#include "dap/launch_arguments.h"
#include "debug/debug_engine.h"
#include "debug/line_stepper.h"
#include "debug/patch_safety.h"
#include "debug/stack_frame.h"
#include "debug/stop_event.h"
#include "debug/target_connection.h"
#include "debug/variable_node.h"
#include "files/sfr_entry.h"
#include "link/rx_notify_observer.h"
#include "link/target_registers.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zandrel {

/// The debug adapter's side of one conversation: takes each request, answers it and sends the
/// events. It owns the session: the link to the board, the board itself when it is virtual,
/// and what the client asked to be planted.
class CDapServer : private RxNotifyObserver {
public:
    /// send gets each outgoing message body; programDir is where zandrel-dap lies (COMn links,
    /// zandrel-board, the SFR files).
    CDapServer(std::function<void(const std::string&)> send, std::string programDir);
    ~CDapServer() override;
    CDapServer(const CDapServer&) = delete;
    CDapServer& operator=(const CDapServer&) = delete;

    /// Answers one message body as read from the channel.
    void HandleMessage(const std::string& body);
    /// Tells the client of a message the channel had to drop.
    void ReportBadFrame(const std::string& error);
    /// Looks for what the board sent unasked (a breakpoint report) and what the virtual board
    /// printed. Call when LinkFd() or BoardOutputFd() is readable, and now and then.
    void Poll();
    /// The end of the client's input: the session ends as on disconnect.
    void EndOfInput();

    /// The descriptor to watch for a breakpoint report, -1 while none is awaited.
    int LinkFd() const { return m_rxFd; }
    /// The virtual board's output, -1 without one.
    int BoardOutputFd() const;
    /// True while the program goes on by single steps: call Poll again at once, without
    /// waiting for a descriptor.
    bool Stepping() const { return m_engine && m_engine->IsStepping(); }
    /// True once disconnect has been answered.
    bool Finished() const { return m_finished; }

private:
    using json = nlohmann::json;
    /// A request handler: fills body, returns an empty text or the German error message.
    using Handler = std::string (CDapServer::*)(const json& arguments, json& body);

    void OnRxNotifyEnabled(int fd) override { m_rxFd = fd; }
    void OnRxNotifyDisabled() override { m_rxFd = -1; }

    void SendEvent(const std::string& event, json body = json::object());
    /// Sends the event now, even while a request is being answered (progress reports).
    void SendEventNow(const std::string& event, json body);
    void SendResponse(const json& request, bool success, const std::string& message, json body);
    void Output(const std::string& text, const char* category = "console");
    void SendStopped(const std::string& reason, const std::string& text = {},
                     const std::vector<int>& hitIds = {});

    // dap_server.cpp
    std::string OnInitialize(const json& arguments, json& body);
    std::string OnThreads(const json& arguments, json& body);
    std::string OnDisconnect(const json& arguments, json& body);
    std::string OnTerminate(const json& arguments, json& body);
    // dap_server_launch.cpp
    std::string OnLaunch(const json& arguments, json& body);
    std::string OnConfigurationDone(const json& arguments, json& body);
    std::string OpenBoard(const LaunchArguments& args);
    void EndSession(bool leaveRunning);
    // dap_server_history.cpp
    std::string OnStepBack(const json& arguments, json& body);
    std::string OnReverseContinue(const json& arguments, json& body);
    /// The engine's stop after a way back, for the client.
    std::string BackStopped(LinkResult result, const StopEvent& stop);
    // dap_server_coverage.cpp
    /// Counts from now on where the launch asked for coverage on the simulator.
    void StartCoverage();
    /// Writes the counts so far to the paths not empty; an empty text or the German error.
    std::string WriteCoverage(const std::string& lcov, const std::string& callgrind);
    /// The launch's lcov and callgrind files, once the program stands at the session's end.
    void WriteCoverageAtEnd();
    /// The custom request writeCoverage {lcov?, callgrind?}: the launch's paths when neither.
    std::string OnWriteCoverage(const json& arguments, json& body);
    // dap_server_machine.cpp: the custom requests saveMachine {path} and loadMachine {path}
    std::string OnSaveMachine(const json& arguments, json& body);
    std::string OnLoadMachine(const json& arguments, json& body);
    // dap_server_watch.cpp
    std::string OnDataBreakpointInfo(const json& arguments, json& body);
    std::string OnSetDataBreakpoints(const json& arguments, json& body);
    /// The stopped event of a data breakpoint's stop, naming each access.
    void DataStopped(const StopEvent& stop);
    /// Hands what the simulated program sent through its UART to the client (stdout).
    void PollConsole();
    // dap_server_run.cpp
    std::string OnContinue(const json& arguments, json& body);
    std::string OnPause(const json& arguments, json& body);
    std::string OnStepIn(const json& arguments, json& body);
    std::string OnNext(const json& arguments, json& body);
    std::string OnStepOut(const json& arguments, json& body);
    std::string OnSetInstructionBreakpoints(const json& arguments, json& body);
    std::string Step(CLineStepper::Kind kind, const json& arguments);
    void HandleStop(const StopEvent& stop);
    /// Tells the client of a board the engine found restarted: stopped at its start, or the
    /// session's end where the program is gone with it.
    void TellBoardReset();
    bool Running() const { return m_engine && m_engine->IsRunning(); }
    /// An empty text when the request names the one thread or none, else the error.
    static std::string CheckThread(const json& arguments);
    std::string RunFrom(std::uint16_t pc);
    std::string SyncBreakpoints();
    std::string NeedStopped() const;
    std::vector<int> HitIds(std::uint16_t pc) const;
    // dap_server_source.cpp
    /// What a breakpoint asks for beyond stopping, as the client gave it.
    struct BreakpointTexts {
        std::string condition;
        std::string hitCondition;
        std::string logMessage;
    };
    struct LineBreakpoint {
        int line;
        int id;
        int address; // -1: the line holds no code
        std::string refusal;
        BreakpointTexts texts;
    };
    struct FunctionBreakpoint {
        std::string name;
        int id;
        int address; // -1: no such function, or refusal says why not
        std::string refusal;
        BreakpointTexts texts;
    };
    /// Takes a requested breakpoint's condition, hit condition and log message into texts and
    /// gives them to the engine's breakpoint id at address. Returns an empty text or the
    /// German error of one that does not parse.
    std::string TakeCondition(const json& item, int id, std::uint16_t address,
                              BreakpointTexts& texts);
    /// Gives the engine every planted breakpoint's texts, and forgets those of the others.
    void GiveConditions();
    /// Writes the breakpoints' log messages and undecided conditions of the last arrivals.
    void OutputBreakpointNotes();
    static constexpr int kFirstNodeReference = 1000;
    static constexpr int kLocalsReference = 3;
    static constexpr int kCallerLocalsReference = 100; // + the frame's index, below 1000
    static int LocalsReference(int frame) {
        return frame == 0 ? kLocalsReference : kCallerLocalsReference + frame;
    }
    void LoadDebugInfo();
    std::string SourcePath(const std::string& file);
    json SourceOf(const std::string& file);
    /// The program's debug information as the engine read it; empty before launch.
    const CDebugInfo& Info() const;
    std::string OnSetBreakpoints(const json& arguments, json& body);
    std::string OnSetFunctionBreakpoints(const json& arguments, json& body);
    void AnswerPlanted(std::uint16_t address, json& answer) const;
    /// Where the program's breakpoints may stand; needs the engine.
    CPatchSafety PatchSafety() const;
    std::string OnStackTrace(const json& arguments, json& body);
    /// The call chain of this stop, built once per stop. Returns an empty text or the error.
    std::string Frames();
    /// Reads the request's frameId (absent: the stop's frame) and checks it against the chain.
    std::string CheckFrame(const json& arguments, int& frame);
    /// Lines and columns as the client counts them (initialize's linesStartAt1 and
    /// columnsStartAt1), and back.
    int LineFromClient(int line) const { return m_linesStartAt1 ? line : line + 1; }
    int LineToClient(int line) const { return m_linesStartAt1 || line == 0 ? line : line - 1; }
    int FirstColumn() const { return m_columnsStartAt1 ? 1 : 0; }
    json VariablesOf(const std::vector<VariableNode>& nodes);
    /// The reference of node's object in this stop, the one it had if it was listed before.
    int NodeReference(const VariableNode& node);
    bool SourceVariables(int reference, bool hex, std::vector<VariableNode>& nodes);
    std::string SetSourceVariable(int reference, const std::string& name, const std::string& text,
                                  json& body);
    /// frame is a checked index of m_frames, 0 for the stop's own.
    std::string OnSetExpression(const json& arguments, json& body);
    /// Where the memory view opens on a value: an array's or structure's first byte, a
    /// pointer's target; empty for other values and places without an address.
    std::string MemoryReferenceOf(const DebugValue& value) const;
    std::string EvaluateSource(const std::string& expression, bool hex, int frame, json& body);
    static bool WantsHex(const json& arguments);
    // dap_server_goto.cpp
    std::string OnBreakpointLocations(const json& arguments, json& body);
    std::string OnGotoTargets(const json& arguments, json& body);
    std::string OnGoto(const json& arguments, json& body);
    /// The text of a frame without a C line: its disassembly from the frame's PC, which the
    /// frame's source names by sourceReference (PC + 1).
    std::string OnSource(const json& arguments, json& body);
    static constexpr int kDisassemblySourceLines = 32;
    json DisassemblySourceOf(std::uint16_t pc) const;
    // dap_server_data.cpp
    std::string OnScopes(const json& arguments, json& body);
    std::string OnVariables(const json& arguments, json& body);
    std::string OnSetVariable(const json& arguments, json& body);
    std::string OnEvaluate(const json& arguments, json& body);
    std::string OnReadMemory(const json& arguments, json& body);
    std::string OnWriteMemory(const json& arguments, json& body);
    std::string OnDisassemble(const json& arguments, json& body);
    std::string LoadSfrNames();

    std::function<void(const std::string&)> m_send;
    std::string m_programDir;
    std::map<std::string, Handler> m_handlers;
    int m_seq = 1;
    bool m_holdEvents = false;
    std::vector<std::pair<std::string, json>> m_heldEvents;
    bool m_finished = false;
    bool m_quietError = false; // the failed request's error is not for a notification
    bool m_linesStartAt1 = true;
    bool m_columnsStartAt1 = true;
    CDapProgress m_progress{
        [this](const std::string& event, json body) { SendEventNow(event, std::move(body)); }};

    LaunchArguments m_args;
    CTargetConnection m_connection;
    int m_rxFd = -1;
    bool m_launched = false;
    bool m_configured = false;
    std::uint16_t m_pc = 0x8000;

    std::map<std::uint16_t, int> m_instructionBreakpoints; // address -> breakpoint id
    std::map<std::uint16_t, BreakpointTexts> m_instructionTexts;
    std::map<std::string, std::vector<LineBreakpoint>> m_lineBreakpoints; // by file name
    std::vector<FunctionBreakpoint> m_functionBreakpoints;
    std::map<std::uint16_t, std::string> m_plantErrors; // why an address is not planted
    int m_nextBreakpointId = 1;
    std::vector<int> m_dataBreakpointIds; // the engine's data breakpoints' ids, in its order
    std::unique_ptr<CDebugEngine> m_engine;
    bool m_lineStepping = false;       // the engine's line step of a request runs through a call
    std::vector<VariableNode> m_nodes; // expandable values of this stop, by reference
    std::vector<StackFrame> m_frames;  // the call chain of this stop, once read
    std::string m_framesNote;          // why the chain ends early
    bool m_framesRead = false;
    SfrTable m_sfrs{};
    bool m_sfrsLoaded = false;
};

} // namespace zandrel
