// Running and stopping: continue, pause, steps, breakpoints, and the board's reports.
#include "dap/dap_server.h"

#include "dap/dap_text.h"
#include "link/fehler.h"
#include "link/target_link.h"

namespace {
std::string LinkText(LinkResult code) {
    return std::string(LinkErrorText(code));
}
} // namespace

std::string CDapServer::NeedStopped() const {
    if (!m_launched || !m_link) {
        return "Keine Sitzung: zuerst launch";
    }
    if (m_running) {
        return "Das Programm läuft: zuerst anhalten";
    }
    return {};
}

std::string CDapServer::RunFrom(std::uint16_t pc) {
    if (const LinkResult result = m_link->Continue(this, pc); result < 0) {
        return LinkText(result);
    }
    m_running = true;
    return {};
}

std::string CDapServer::OnContinue(const json&, json& body) {
    body = {{"allThreadsContinued", true}};
    if (m_launched && m_running) {
        return {};
    }
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    return RunFrom(m_pc);
}

std::string CDapServer::OnPause(const json&, json&) {
    if (!m_launched || !m_link) {
        return "Keine Sitzung: zuerst launch";
    }
    if (!m_running) {
        SendStopped("pause");
        return {};
    }
    std::uint16_t pc = m_pc;
    if (const LinkResult result = m_link->Stop(pc); result < 0) {
        return LinkText(result);
    }
    m_pc = pc;
    m_running = false;
    if (m_link->StopMetBreakpoint()) {
        SendStopped("breakpoint", "Programm an Breakpoint angehalten", HitIds(pc));
    } else {
        SendStopped("pause", "Programm angehalten");
    }
    return {};
}

std::string CDapServer::OnStepIn(const json&, json&) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    std::uint16_t pc = m_pc;
    if (const LinkResult result = m_link->SingleStep(pc); result < 0) {
        return LinkText(result);
    }
    m_pc = pc;
    SendStopped("step");
    return {};
}

std::string CDapServer::OnNext(const json& arguments, json& body) {
    return OnStepIn(arguments, body);
}

std::string CDapServer::OnStepOut(const json& arguments, json& body) {
    return OnStepIn(arguments, body);
}

std::string CDapServer::OnSetInstructionBreakpoints(const json& arguments, json& body) {
    const auto list = arguments.find("breakpoints");
    if (list == arguments.end() || !list->is_array()) {
        return "\"breakpoints\" fehlt";
    }
    std::map<std::uint16_t, int> wanted;
    std::vector<std::pair<std::string, int>> answers; // reference, address or -1
    for (const auto& item : *list) {
        const auto ref = item.find("instructionReference");
        long long address = -1;
        std::string text = ref != item.end() && ref->is_string() ? ref->get<std::string>() : "";
        if (ParseNumber(text, address) && address >= 0 && address <= 0xFFFF) {
            if (const auto offset = item.find("offset");
                offset != item.end() && offset->is_number_integer()) {
                address += offset->get<long long>();
            }
        } else {
            address = -1;
        }
        if (address < 0 || address > 0xFFFF) {
            answers.emplace_back(text, -1);
            continue;
        }
        const auto a = static_cast<std::uint16_t>(address);
        const auto old = m_instructionBreakpoints.find(a);
        wanted[a] = old != m_instructionBreakpoints.end() ? old->second : m_nextBreakpointId++;
        answers.emplace_back(text, static_cast<int>(address));
    }
    m_instructionBreakpoints = wanted;
    std::string error = SyncBreakpoints();
    json breakpoints = json::array();
    for (const auto& [text, address] : answers) {
        if (address < 0) {
            breakpoints.push_back({{"verified", false},
                                   {"message", "Keine Codeadresse: " + text},
                                   {"reason", "failed"}});
            continue;
        }
        const auto a = static_cast<std::uint16_t>(address);
        json bp = {{"id", wanted[a]},
                   {"instructionReference", AddressReference(a)},
                   {"verified", m_plantErrors.find(a) == m_plantErrors.end()}};
        if (const auto e = m_plantErrors.find(a); e != m_plantErrors.end()) {
            bp["message"] = e->second;
            bp["reason"] = "failed";
        }
        breakpoints.push_back(std::move(bp));
    }
    body = {{"breakpoints", std::move(breakpoints)}};
    return error;
}

std::string CDapServer::SyncBreakpoints() {
    m_plantErrors.clear();
    std::set<std::uint16_t> wanted;
    for (const auto& [address, id] : m_instructionBreakpoints) {
        wanted.insert(address);
    }
    for (const auto& [file, list] : m_lineBreakpoints) {
        for (const LineBreakpoint& bp : list) {
            if (bp.address >= 0) {
                wanted.insert(static_cast<std::uint16_t>(bp.address));
            }
        }
    }
    for (const FunctionBreakpoint& bp : m_functionBreakpoints) {
        if (bp.address >= 0) {
            wanted.insert(static_cast<std::uint16_t>(bp.address));
        }
    }
    if (!m_launched || !m_link) {
        return {}; // planted at launch
    }
    // The monitor plants only while the program is stopped.
    const bool wasRunning = m_running;
    if (wasRunning) {
        std::uint16_t pc = m_pc;
        if (const LinkResult result = m_link->Stop(pc); result < 0) {
            return LinkText(result);
        }
        m_pc = pc;
        m_running = false;
    }
    std::string error;
    for (int i = m_link->GetBreakpointCount() - 1; i >= 0; --i) {
        if (!wanted.contains(m_link->GetBreakpointAddress(i))) {
            if (const LinkResult result = m_link->RemoveBreakpoint(i); result < 0) {
                error = LinkText(result);
            }
        }
    }
    // Two patches must not overlap: each takes 3 code bytes.
    std::set<std::uint16_t> planted;
    for (int i = 0; i < m_link->GetBreakpointCount(); ++i) {
        planted.insert(m_link->GetBreakpointAddress(i));
    }
    for (const std::uint16_t address : wanted) {
        if (planted.contains(address)) {
            continue;
        }
        bool overlaps = false;
        for (const std::uint16_t other : planted) {
            if (static_cast<std::uint16_t>(address - other) <= 2 ||
                static_cast<std::uint16_t>(other - address) <= 2) {
                m_plantErrors[address] =
                    "Liegt in den 3 Bytes des Breakpoints bei " + HexWord(other) + "h";
                overlaps = true;
                break;
            }
        }
        if (overlaps) {
            continue;
        }
        const LinkResult result = m_link->SetBreakpoint(address);
        if (result < 0) {
            m_plantErrors[address] = LinkText(result);
            continue;
        }
        planted.insert(address);
    }
    if (wasRunning && error.empty()) {
        error = RunFrom(m_pc);
    }
    return error;
}

void CDapServer::Poll() {
    for (const std::string& line : m_board.TakeOutputLines()) {
        Output(line);
    }
    if (m_launched && m_args.m_virtualBoard && !m_board.IsRunning()) {
        Output("Die virtuelle Platine hat sich beendet", "stderr");
        EndSession(false);
        SendEvent("terminated");
        return;
    }
    if (!m_running || !m_link || m_rxFd < 0) {
        return;
    }
    std::uint16_t pc = m_pc;
    if (m_link->ReadBreakReport(pc) != 1) {
        return;
    }
    m_pc = pc;
    m_running = false;
    Output("Programm an Breakpoint angehalten");
    SendStopped("breakpoint", "Programm an Breakpoint angehalten", HitIds(pc));
}

std::vector<int> CDapServer::HitIds(std::uint16_t pc) const {
    std::vector<int> hit;
    if (const auto it = m_instructionBreakpoints.find(pc); it != m_instructionBreakpoints.end()) {
        hit.push_back(it->second);
    }
    for (const auto& [file, list] : m_lineBreakpoints) {
        for (const LineBreakpoint& bp : list) {
            if (bp.address == pc) {
                hit.push_back(bp.id);
            }
        }
    }
    for (const FunctionBreakpoint& bp : m_functionBreakpoints) {
        if (bp.address == pc) {
            hit.push_back(bp.id);
        }
    }
    return hit;
}
