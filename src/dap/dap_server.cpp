#include "dap/dap_server.h"

#include "dap/dap_arguments.h"
#include "link/target_link.h"

namespace zandrel {

namespace {
constexpr int kThreadId = 1;
// Far more than any request of the protocol nests.
constexpr int kMaxJsonDepth = 64;
} // namespace

CDapServer::CDapServer(std::function<void(const std::string&)> send, std::string programDir)
    : m_send(std::move(send)), m_programDir(std::move(programDir)) {
    m_handlers = {
        {"initialize", &CDapServer::OnInitialize},
        {"launch", &CDapServer::OnLaunch},
        {"configurationDone", &CDapServer::OnConfigurationDone},
        {"threads", &CDapServer::OnThreads},
        {"setBreakpoints", &CDapServer::OnSetBreakpoints},
        {"setFunctionBreakpoints", &CDapServer::OnSetFunctionBreakpoints},
        {"setInstructionBreakpoints", &CDapServer::OnSetInstructionBreakpoints},
        {"continue", &CDapServer::OnContinue},
        {"pause", &CDapServer::OnPause},
        {"stepIn", &CDapServer::OnStepIn},
        {"next", &CDapServer::OnNext},
        {"stepOut", &CDapServer::OnStepOut},
        {"stepBack", &CDapServer::OnStepBack},
        {"reverseContinue", &CDapServer::OnReverseContinue},
        {"dataBreakpointInfo", &CDapServer::OnDataBreakpointInfo},
        {"setDataBreakpoints", &CDapServer::OnSetDataBreakpoints},
        {"writeCoverage", &CDapServer::OnWriteCoverage},
        {"saveMachine", &CDapServer::OnSaveMachine},
        {"loadMachine", &CDapServer::OnLoadMachine},
        {"stackTrace", &CDapServer::OnStackTrace},
        {"scopes", &CDapServer::OnScopes},
        {"variables", &CDapServer::OnVariables},
        {"setVariable", &CDapServer::OnSetVariable},
        {"evaluate", &CDapServer::OnEvaluate},
        {"breakpointLocations", &CDapServer::OnBreakpointLocations},
        {"gotoTargets", &CDapServer::OnGotoTargets},
        {"goto", &CDapServer::OnGoto},
        {"setExpression", &CDapServer::OnSetExpression},
        {"readMemory", &CDapServer::OnReadMemory},
        {"writeMemory", &CDapServer::OnWriteMemory},
        {"disassemble", &CDapServer::OnDisassemble},
        {"source", &CDapServer::OnSource},
        {"terminate", &CDapServer::OnTerminate},
        {"disconnect", &CDapServer::OnDisconnect},
    };
}

CDapServer::~CDapServer() {
    EndSession(false);
}

void CDapServer::HandleMessage(const std::string& body) {
    m_quietError = false;
    bool tooDeep = false;
    json request = ParseMessage(body, kMaxJsonDepth, tooDeep);
    // What cannot be answered as a response (no seq or command to answer) is told as an
    // output event, and the conversation goes on.
    if (request.is_discarded() || !request.is_object()) {
        ReportBadFrame("Nachricht ist kein gültiges JSON-Objekt verworfen");
        return;
    }
    const auto type = request.find("type");
    if (type != request.end() && type->is_string() && (*type == "response" || *type == "event")) {
        // Responses to reverse requests and events from the client need no answer.
        return;
    }
    const auto seq = request.find("seq");
    const auto command = request.find("command");
    if (type == request.end() || !type->is_string() || *type != "request" || seq == request.end() ||
        !seq->is_number_integer() || command == request.end() || !command->is_string()) {
        ReportBadFrame("Nachricht ist keine Anfrage (\"type\": \"request\", \"seq\" oder "
                       "\"command\" fehlt) verworfen");
        return;
    }
    if (tooDeep) {
        SendResponse(request, false,
                     "Anfrage zu tief verschachtelt (mehr als " + std::to_string(kMaxJsonDepth) +
                         " Ebenen)",
                     nullptr);
        return;
    }
    const auto handler = m_handlers.find(command->get<std::string>());
    if (handler == m_handlers.end()) {
        SendResponse(request, false,
                     "Unbekannter Befehl \xE2\x80\x9E" + command->get<std::string>() +
                         "\xE2\x80\x9C",
                     nullptr);
        return;
    }
    json arguments = json::object();
    if (const auto a = request.find("arguments"); a != request.end() && !a->is_null()) {
        if (!a->is_object()) {
            SendResponse(request, false, "\"arguments\" muss ein Objekt sein", nullptr);
            return;
        }
        arguments = *a;
    }
    json responseBody = json::object();
    std::string error;
    // Events a request causes follow its response, as clients expect.
    m_holdEvents = true;
    try {
        error = (this->*(handler->second))(arguments, responseBody);
    } catch (const json::exception&) {
        // A field of the wrong type deep inside the arguments.
        error =
            "Ungültige Argumente für \xE2\x80\x9E" + command->get<std::string>() + "\xE2\x80\x9C";
    }
    TellBoardReset();
    m_progress.SetStepping(Stepping());
    m_holdEvents = false;
    SendResponse(request, error.empty(), error, error.empty() ? responseBody : nullptr);
    if (command->get<std::string>() == "launch" && error.empty()) {
        m_heldEvents.push_back({"initialized", json::object()});
    }
    auto held = std::move(m_heldEvents);
    m_heldEvents.clear();
    for (auto& [event, eventBody] : held) {
        SendEvent(event, std::move(eventBody));
    }
}

void CDapServer::ReportBadFrame(const std::string& error) {
    Output(error, "important");
}

void CDapServer::SendEvent(const std::string& event, json body) {
    if (m_holdEvents) {
        m_heldEvents.emplace_back(event, std::move(body));
        return;
    }
    SendEventNow(event, std::move(body));
}

void CDapServer::SendEventNow(const std::string& event, json body) {
    json message = {{"seq", m_seq++}, {"type", "event"}, {"event", event}};
    if (!body.is_null()) {
        message["body"] = std::move(body);
    }
    m_send(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void CDapServer::SendResponse(const json& request, bool success, const std::string& message,
                              json body) {
    json response = {{"seq", m_seq++}, {"type", "response"}, {"success", success}};
    const auto seq = request.find("seq");
    response["request_seq"] = seq != request.end() && seq->is_number_integer() ? *seq : json(0);
    const auto command = request.find("command");
    response["command"] = command != request.end() && command->is_string() ? *command : json("");
    if (!success) {
        response["message"] = message;
        body = {{"error", {{"id", 1}, {"format", message}, {"showUser", !m_quietError}}}};
    }
    if (!body.is_null()) {
        response["body"] = std::move(body);
    }
    m_send(response.dump(-1, ' ', false, json::error_handler_t::replace));
}

void CDapServer::Output(const std::string& text, const char* category) {
    SendEvent("output", {{"category", category}, {"output", text + "\n"}});
}

void CDapServer::SendStopped(const std::string& reason, const std::string& text,
                             const std::vector<int>& hitIds) {
    // What the client was shown of the last stop is stale now.
    m_nodes.clear();
    m_frames.clear();
    m_framesNote.clear();
    m_framesRead = false;
    json body = {{"reason", reason}, {"threadId", kThreadId}, {"allThreadsStopped", true}};
    if (!text.empty()) {
        body["description"] = text;
    }
    if (!hitIds.empty()) {
        body["hitBreakpointIds"] = hitIds;
    }
    SendEvent("stopped", std::move(body));
}

std::string CDapServer::OnInitialize(const json& arguments, json& body) {
    m_linesStartAt1 = arguments.value("linesStartAt1", true);
    m_columnsStartAt1 = arguments.value("columnsStartAt1", true);
    const auto progress = arguments.find("supportsProgressReporting");
    m_progress.SetEnabled(progress != arguments.end() && progress->is_boolean() &&
                          progress->get<bool>());
    // Only what is answered for real; everything else stays off.
    body = {
        {"supportsConfigurationDoneRequest", true},
        {"supportsFunctionBreakpoints", true},
        {"supportsInstructionBreakpoints", true},
        {"supportsSetVariable", true},
        {"supportsSetExpression", true},
        {"supportsBreakpointLocationsRequest", true},
        {"supportsGotoTargetsRequest", true},
        {"supportsReadMemoryRequest", true},
        {"supportsWriteMemoryRequest", true},
        {"supportsDisassembleRequest", true},
        {"supportsSteppingGranularity", true},
        {"supportsTerminateRequest", true},
        {"supportsValueFormattingOptions", true},
        {"supportTerminateDebuggee", true},
        {"supportSuspendDebuggee", true},
        {"supportsEvaluateForHovers", true},
        {"supportsConditionalBreakpoints", true},
        {"supportsHitConditionalBreakpoints", true},
        {"supportsLogPoints", true},
        {"supportsRestartRequest", false},
        {"supportsStepBack", false},
    };
    return {};
}

std::string CDapServer::CheckThread(const json& arguments) {
    int thread = kThreadId;
    if (std::string error = IntegerArgument(arguments, "threadId", 0, INT32_MAX, thread);
        !error.empty()) {
        return error;
    }
    return thread == kThreadId ? std::string() : "Unbekannter Thread " + std::to_string(thread);
}

std::string CDapServer::OnThreads(const json&, json& body) {
    body = {{"threads", json::array({{{"id", kThreadId}, {"name", "8051"}}})}};
    return {};
}

std::string CDapServer::OnTerminate(const json&, json&) {
    EndSession(false);
    SendEvent("terminated");
    return {};
}

std::string CDapServer::OnDisconnect(const json& arguments, json&) {
    // The board is left stopped unless the client asks for the program to go on running:
    // suspendDebuggee false, or (without it) terminateDebuggee false.
    bool leaveRunning = false;
    const auto suspend = arguments.find("suspendDebuggee");
    const auto terminate = arguments.find("terminateDebuggee");
    if (suspend != arguments.end() && suspend->is_boolean()) {
        leaveRunning = !suspend->get<bool>();
    } else if (terminate != arguments.end() && terminate->is_boolean()) {
        leaveRunning = !terminate->get<bool>();
    }
    if (terminate != arguments.end() && terminate->is_boolean() && terminate->get<bool>()) {
        leaveRunning = false;
    }
    EndSession(leaveRunning);
    m_finished = true;
    return {};
}

void CDapServer::EndOfInput() {
    EndSession(false);
    m_finished = true;
}

int CDapServer::BoardOutputFd() const {
    return m_connection.BoardOutputFd();
}

} // namespace zandrel
