// The simulator's coverage and profile: counted from launch where asked, written at the
// session's end to the launch's paths and on demand by the custom request writeCoverage.
#include "dap/dap_server.h"

#include "debug/profile_report.h"
#include "debug/sim_target.h"

#include <filesystem>

namespace zandrel {

namespace {

// lcov's test names take letters, digits and the underscore.
std::string TestNameOf(const std::string& program) {
    // Only the file's stem counts: "out/blinky-2.ihx" gives "blinky-2", and the loop below makes
    // it "blinky_2". A byte outside the plain set becomes one underscore, so the length stays the
    // same.
    std::string name = std::filesystem::path(program).stem().string();
    for (char& c : name) {
        const bool plain =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        c = plain ? c : '_';
    }
    // The stem is empty when the path names no file, so a fixed name stands in for it.
    return name.empty() ? std::string("zandrel") : name;
}

} // namespace

// A target that is no simulator, or a launch without coverage, passes through here unchanged and
// without an error.
void CDapServer::StartCoverage() {
    CSimTarget* sim = m_connection.Simulator();
    if (sim != nullptr && m_args.m_coverage) {
        SetProfiling(*sim, true);
    }
}

// Shared by the session's end and the custom request. An empty result means success, other text is
// the message to show.
std::string CDapServer::WriteCoverage(const std::string& lcov, const std::string& callgrind) {
    CSimTarget* sim = m_connection.Simulator();
    if (sim == nullptr || !m_engine) {
        return "Keine Sitzung im Simulator";
    }
    return WriteProfileFiles(*sim, m_engine->Source(), m_engine->Symbols(), lcov, callgrind,
                             TestNameOf(m_args.m_program));
}

void CDapServer::WriteCoverageAtEnd() {
    // An attached session or a launch without either path leaves nothing to write, which is no
    // error.
    if (!m_launched || (m_args.m_lcov.empty() && m_args.m_callgrind.empty())) {
        return;
    }
    // No request waits for an answer here, so the error goes to the client as output.
    if (std::string error = WriteCoverage(m_args.m_lcov, m_args.m_callgrind); !error.empty()) {
        Output(error, "stderr");
        return;
    }
    for (const std::string* path : {&m_args.m_lcov, &m_args.m_callgrind}) {
        if (!path->empty()) {
            Output("Abdeckung geschrieben: " + *path);
        }
    }
}

std::string CDapServer::OnWriteCoverage(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    if (!m_args.m_coverage) {
        // The literals break before "callgrind" and "coverage" because a hex escape takes in hex
        // digits that follow it, and c is one.
        return "Die Abdeckung wird nicht gezählt: launch mit \xE2\x80\x9E"
               "coverage\xE2\x80\x9C: true, \xE2\x80\x9Elcov\xE2\x80\x9C oder "
               "\xE2\x80\x9E"
               "callgrind\xE2\x80\x9C im Simulator";
    }
    // The request's paths, else the launch's.
    std::string paths[] = {m_args.m_lcov, m_args.m_callgrind};
    // The keys stand in the same order as the paths above, since one index serves both.
    const char* keys[] = {"lcov", "callgrind"};
    bool given = false;
    for (int i = 0; i < 2; ++i) {
        const auto it = arguments.find(keys[i]);
        // An explicit null counts as not given, while an empty string is refused below.
        if (it == arguments.end() || it->is_null()) {
            continue;
        }
        if (!it->is_string() || it->get<std::string>().empty()) {
            return std::string("\xE2\x80\x9E") + keys[i] +
                   "\xE2\x80\x9C muss der Pfad einer Datei sein";
        }
        // The first path in the request drops both of the launch's. A request with only "lcov"
        // therefore leaves the launch's callgrind file alone.
        if (!given) {
            paths[0].clear();
            paths[1].clear();
            given = true;
        }
        paths[i] = it->get<std::string>();
    }
    if (paths[0].empty() && paths[1].empty()) {
        return "Kein Pfad: \xE2\x80\x9Elcov\xE2\x80\x9C oder \xE2\x80\x9E"
               "callgrind\xE2\x80\x9C angeben";
    }
    if (std::string error = WriteCoverage(paths[0], paths[1]); !error.empty()) {
        return error;
    }
    for (int i = 0; i < 2; ++i) {
        if (!paths[i].empty()) {
            body[keys[i]] = paths[i];
        }
    }
    return {};
}

} // namespace zandrel
