// Data breakpoints: a variable or an address range becomes a watch of the engine's target.
#include "dap/dap_server.h"

#include "debug/data_watch_text.h"
#include "debug/debug_result.h"

#include <algorithm>
#include <optional>

namespace zandrel {

// Answers with a body whose dataId is null from the start, so a place that cannot be watched is
// still a normal reply: dataId stays null and the description gives the reason. The returned text
// is non-empty only when NeedStopped refuses the request.
std::string CDapServer::OnDataBreakpointInfo(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    const std::string name = arguments.value("name", std::string());
    body = {{"dataId", nullptr},
            {"accessTypes", {"read", "write", "readWrite"}},
            {"canPersist", false}};
    if (!m_engine->Capabilities().m_dataBreakpoints) {
        body["description"] = DebugErrorText(debug_code::kNoDataBreakpoints);
        return {};
    }
    // The name is tried as a watch id first; only text that does not parse as one goes to the
    // engine as an expression. A range written in the id's own form therefore never reaches
    // WatchOfExpression.
    std::optional<MemoryWatch> watch = ParseDataWatchId(name);
    if (!watch) {
        MemoryWatch named;
        const DebugResult r = m_engine->WatchOfExpression(name, named);
        if (!r.Ok()) {
            body["description"] = r.Text();
            return {};
        }
        watch = named;
    }
    body["dataId"] = DataWatchId(*watch);
    // A name that already spells out the place is not repeated; an expression is shown with its
    // place in brackets after it.
    body["description"] = ParseDataWatchId(name) ? DataWatchPlace(*watch)
                                                 : name + " (" + DataWatchPlace(*watch) + ")";
    return {};
}

std::string CDapServer::OnSetDataBreakpoints(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    const auto list = arguments.find("breakpoints");
    if (list == arguments.end() || !list->is_array()) {
        return "\"breakpoints\" fehlt";
    }
    // watches and ids grow in step, while answers gets one entry per requested item, including the
    // refused ones. If the second of three items is refused, answers has three entries and the
    // other two vectors have two.
    std::vector<MemoryWatch> watches;
    std::vector<int> ids;
    json answers = json::array();
    for (const auto& item : *list) {
        const std::string id = item.is_object() ? item.value("dataId", std::string()) : "";
        // A missing accessType counts as readWrite. An item that is not an object gets an empty id
        // and access and so ends in the refusal below.
        const std::string access = item.is_object() ? item.value("accessType", "readWrite") : "";
        std::optional<MemoryWatch> watch = ParseDataWatchId(id);
        const bool accessKnown = access == "read" || access == "write" || access == "readWrite";
        if (!watch || !accessKnown) {
            answers.push_back({{"verified", false},
                               {"message", !watch ? "Unbekannte dataId \"" + id + "\""
                                                  : "Unbekannter accessType \"" + access + "\""}});
            continue;
        }
        watch->access = access == "read"    ? WatchAccess::kRead
                        : access == "write" ? WatchAccess::kWrite
                                            : WatchAccess::kReadWrite;
        watches.push_back(*watch);
        ids.push_back(m_nextBreakpointId);
        answers.push_back({{"verified", true}, {"id", m_nextBreakpointId++}});
    }
    // The call is made even when no item was accepted, so an empty list reaches the engine as
    // well.
    const LinkResult r = m_engine->SetDataBreakpoints(watches);
    m_dataBreakpointIds = r > 0 ? ids : std::vector<int>();
    if (r < 0) {
        // After a failed call no accepted item may stay verified. Items refused earlier keep their
        // own message, and the ids already counted up are not reused.
        for (json& answer : answers) {
            if (answer["verified"].get<bool>()) {
                answer = {{"verified", false}, {"message", DebugErrorText(r)}};
            }
        }
    }
    body = {{"breakpoints", std::move(answers)}};
    return {};
}

// Turns the addresses hit into breakpoint ids by position: the id at index i belongs to the
// engine's watch at index i, which is why OnSetDataBreakpoints fills both lists together. The loop
// ends at the shorter list.
void CDapServer::DataStopped(const StopEvent& stop) {
    std::vector<int> hit;
    const std::vector<MemoryWatch>& watches = m_engine->DataBreakpoints();
    for (std::size_t i = 0; i < watches.size() && i < m_dataBreakpointIds.size(); ++i) {
        const bool touched =
            std::any_of(stop.m_dataHits.begin(), stop.m_dataHits.end(), [&](const WatchHit& h) {
                // Both ends of the range belong to the watch: with first 0x30 and last 0x31, a hit
                // at 0x31 counts and one at 0x32 does not. The kind of access is not compared
                // here.
                return h.space == watches[i].space && h.address >= watches[i].first &&
                       h.address <= watches[i].last;
            });
        if (touched) {
            hit.push_back(m_dataBreakpointIds[i]);
        }
    }
    std::string text;
    for (const WatchHit& h : stop.m_dataHits) {
        text += (text.empty() ? "" : "; ") + CDebugEngine::DataHitText(h);
    }
    Output(text);
    if (stop.m_reason == StopReason::kStep) {
        SendStopped("step", text); // a step that touched a watched address stays a step
        return;
    }
    SendStopped("data breakpoint", text, hit);
}

} // namespace zandrel
