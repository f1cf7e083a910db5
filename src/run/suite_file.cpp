/*
 * Turns a suite text into a list of RunCase values, or into one German message for the first thing
 * wrong in it. ReadSuiteFile checks the file, loads it whole and hands text and folder to
 * ParseSuiteText, which works line by line: options go into the defaults until the first header,
 * then into the newest case. After an error, cases may hold what was parsed so far, so the
 * returned text has to be looked at first.
 */
#include "run/suite_file.h"

#include "run/run_options.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace zandrel {

namespace {

constexpr std::uintmax_t kMaxSuiteBytes = 4 * 1024 * 1024;

// The set includes '\r' because getline removes only '\n' and the file is read in binary: CRLF
// lines would otherwise keep it.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// With dir "suites", "a.hex" becomes "suites/a.hex". An empty path stays empty, as joining it
// would name the folder instead.
std::string Resolved(const std::string& dir, const std::string& path) {
    if (path.empty() || path[0] == '/' || dir.empty()) {
        return path;
    }
    return (std::filesystem::path(dir) / path).string();
}

} // namespace

std::string ParseSuiteText(const std::string& text, const std::string& name, const std::string& dir,
                           const RunCase& base, std::vector<RunCase>& cases) {
    cases.clear();
    RunCase defaults = base;
    std::vector<int> headerLines;
    std::set<std::string> names;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto at = [&](int lineNumber, const std::string& what) {
        return "Suite-Datei " + name + ", Zeile " + std::to_string(lineNumber) + ": " + what;
    };
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            continue;
        }
        if (line.front() == '[') {
            // The test for ']' has to come first: a lone "[" fails it, so size() - 2 does not
            // underflow.
            if (line.back() != ']' || Trim(line.substr(1, line.size() - 2)).empty()) {
                return at(number, "Ein Fall beginnt mit [Name]");
            }
            // Copies the defaults, which no longer change once a case exists; a case takes nothing
            // from the one before it.
            RunCase next = defaults;
            next.m_name = Trim(line.substr(1, line.size() - 2));
            if (!names.insert(next.m_name).second) {
                return at(number, "Den Fall \"" + next.m_name + "\" gibt es schon");
            }
            cases.push_back(next);
            headerLines.push_back(number);
            continue;
        }
        // Only the first '=' separates, so "a = b=c" gives the value "b=c".
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            return at(number, "Erwartet wird \"Name = Wert\" oder [Fall]");
        }
        const std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        if (!IsCaseOption(key)) {
            return at(number, "Unbekannte Angabe \"" + key + "\"");
        }
        if (key == "program" || key == "uart-in" || key == "stimuli") {
            value = Resolved(dir, value);
        }
        if (key == "name" && !cases.empty()) {
            return at(number, "Der Name eines Falls steht in seiner Kopfzeile [Name]");
        }
        RunCase& target = cases.empty() ? defaults : cases.back();
        if (std::string error = SetCaseOption(target, key, value); !error.empty()) {
            return at(number, error);
        }
    }
    if (cases.empty()) {
        return "Suite-Datei " + name + ": Kein Fall darin ([Name] beginnt einen)";
    }
    // Checked only now because program may come from the defaults or from any line of the case.
    // headerLines grows in step with cases, so index i finds the header to name.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].m_program.empty()) {
            return at(headerLines[i], "Dem Fall \"" + cases[i].m_name + "\" fehlt program = ...");
        }
    }
    return {};
}

std::string ReadSuiteFile(const std::string& path, const RunCase& base,
                          std::vector<RunCase>& cases) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return "Suite-Datei kann nicht geöffnet werden: " + path;
    }
    // If the size cannot be read, file_size returns the largest value and the file is refused
    // here.
    if (std::filesystem::file_size(path, ec) > kMaxSuiteBytes) {
        return "Suite-Datei ist zu groß: " + path;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "Suite-Datei kann nicht geöffnet werden: " + path;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const std::string dir = std::filesystem::path(path).parent_path().string();
    return ParseSuiteText(text.str(), path, dir, base, cases);
}

} // namespace zandrel
