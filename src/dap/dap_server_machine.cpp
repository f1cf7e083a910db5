// The simulator's whole machine to a file and back: the custom requests saveMachine and
// loadMachine, each with the file's path.
#include "dap/dap_server.h"

#include "debug/debug_result.h"

namespace zandrel {

namespace {

/// The request's path, or an empty text with error set.
std::string PathOf(const nlohmann::json& arguments, std::string& error) {
    const auto it = arguments.find("path");
    if (it == arguments.end() || !it->is_string() || it->get<std::string>().empty()) {
        error = "\xE2\x80\x9Epath\xE2\x80\x9C fehlt: der Pfad der Zustandsdatei";
        return {};
    }
    return it->get<std::string>();
}

} // namespace

std::string CDapServer::OnSaveMachine(const json& arguments, json&) {
    std::string error;
    const std::string path = PathOf(arguments, error);
    if (path.empty()) {
        return error;
    }
    if (error = NeedStopped(); !error.empty()) {
        return error;
    }
    const LinkResult r = m_engine->SaveMachine(path);
    return r < 0 ? DebugErrorText(r) : std::string();
}

std::string CDapServer::OnLoadMachine(const json& arguments, json&) {
    std::string error;
    const std::string path = PathOf(arguments, error);
    if (path.empty()) {
        return error;
    }
    if (error = NeedStopped(); !error.empty()) {
        return error;
    }
    StopEvent stop;
    if (const LinkResult r = m_engine->LoadMachine(path, stop); r < 0) {
        return DebugErrorText(r);
    }
    m_pc = stop.m_pc;
    SendStopped("goto", "Maschinenzustand geladen: " + path);
    return {};
}

} // namespace zandrel
