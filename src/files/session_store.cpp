/*
 * Keeps the remembered sessions of several programs and converts them to and from a line-based
 * text file. A header line comes first; then a "program" line opens a session, and the records
 * after it belong to that program until the next such line. Fields are separated by tabs and
 * escaped, so writing and parsing must agree on field order and count. Loading replaces the list
 * in memory and also decides whether a later save may touch the file.
 */
#include "files/session_store.h"

#include "files/read_regular_file.h"
#include "files/replace_file.h"
#include "files/settings_store.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace zandrel {

namespace {

constexpr std::string_view kHeader = "Zandrel-Sitzungen 1";

// Leaves no raw tab or line break in a field, which lets the parser split at those characters
// before it undoes the escapes. The backslash is doubled so that a literal "\t" in a field is not
// read back as a tab.
std::string Escaped(std::string_view field) {
    std::string out;
    for (const char c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The inverse of Escaped. A backslash at the end or before an unknown letter gives nothing, which
// makes the whole text count as damaged.
std::optional<std::string> Unescaped(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        // Steps onto the character behind the backslash, so the loop's own increment then passes
        // both.
        if (++i == field.size()) {
            return std::nullopt;
        }
        switch (field[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Even an empty line yields one empty field, so callers may read the first field without a check.
// Two tabs in a row give an empty field between them, which is how a breakpoint without a
// condition is kept.
std::optional<std::vector<std::string>> Fields(std::string_view line) {
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        auto field = Unescaped(line.substr(0, tab));
        if (!field) {
            return std::nullopt;
        }
        fields.push_back(std::move(*field));
        if (tab == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(tab + 1);
    }
}

// The whole text must be the number, and both limits are included. In base 16 a "0x" prefix is
// refused, because from_chars stops at the x.
std::optional<long> Number(const std::string& text, long min, long max, int base = 10) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || ec != std::errc() || ptr != end || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

std::string Line(std::initializer_list<std::string_view> fields) {
    std::string line;
    for (const std::string_view f : fields) {
        line += Escaped(f);
        line += '\t';
    }
    // Replaces the tab behind the last field, so "watch" and "P1" become "watch", a tab, "P1" and
    // a line feed. At least one field is needed, or there would be no last character.
    line.back() = '\n';
    return line;
}

// Window places far outside any screen are no place this program wrote.
constexpr long kMaxCoordinate = 100000;

// Adds one parsed line to the session, or returns false without changing it. The field count is
// tested together with the kind, so the indexing that follows stays in range; a known kind with a
// wrong count ends in the final refusal.
bool TakeRecord(const std::vector<std::string>& f, ProgramSession& session) {
    const std::string& kind = f[0];
    if (kind == "window" && f.size() == 6) {
        const auto x = Number(f[2], -kMaxCoordinate, kMaxCoordinate);
        const auto y = Number(f[3], -kMaxCoordinate, kMaxCoordinate);
        const auto w = Number(f[4], 1, kMaxCoordinate);
        const auto h = Number(f[5], 1, kMaxCoordinate);
        if (f[1].empty() || !x || !y || !w || !h) {
            return false;
        }
        session.m_windows.push_back({f[1], static_cast<int>(*x), static_cast<int>(*y),
                                     static_cast<int>(*w), static_cast<int>(*h)});
        return true;
    }
    if (kind == "watch" && f.size() == 2 && !f[1].empty()) {
        session.m_watches.push_back(f[1]);
        return true;
    }
    if (kind == "data" && f.size() == 3) {
        session.m_dataBreakpoints.push_back({f[1], f[2]});
        return true;
    }
    SessionBreakpoint b;
    std::size_t at = 0;
    if (kind == "address" && f.size() == 5) {
        // The length limit matches the four digits Text writes; "00010" is refused although its
        // value would fit.
        const auto address = f[1].size() <= 4 ? Number(f[1], 0, 0xFFFF, 16) : std::nullopt;
        if (!address) {
            return false;
        }
        b.m_kind = SessionBreakpoint::Kind::kAddress;
        b.m_address = static_cast<std::uint16_t>(*address);
        at = 2;
    } else if (kind == "line" && f.size() == 6) {
        const auto line = Number(f[2], 1, 10000000);
        if (f[1].empty() || !line) {
            return false;
        }
        b.m_kind = SessionBreakpoint::Kind::kLine;
        b.m_file = f[1];
        b.m_line = static_cast<int>(*line);
        at = 3;
    } else if (kind == "function" && f.size() == 5 && !f[1].empty()) {
        b.m_kind = SessionBreakpoint::Kind::kFunction;
        b.m_function = f[1];
        at = 2;
    } else {
        return false;
    }
    b.m_condition = f[at];
    b.m_hitCondition = f[at + 1];
    b.m_logMessage = f[at + 2];
    session.m_breakpoints.push_back(std::move(b));
    return true;
}

} // namespace

// Builds the list in a local variable and moves it over only when the whole text has passed, so
// one bad line leaves the store empty rather than half filled.
bool CSessionStore::FromText(std::string_view text) {
    m_programs.clear();
    std::vector<std::pair<std::string, ProgramSession>> programs;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line feed is still accepted; find then returns npos and the rest
        // is consumed.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (first) {
            if (line != kHeader) {
                return false;
            }
            first = false;
            continue;
        }
        const auto fields = Fields(line);
        if (!fields) {
            return false;
        }
        // Opens a new session that receives the following records through programs.back(). A
        // record before the first program line is refused below.
        if ((*fields)[0] == "program" && fields->size() == 2 && !(*fields)[1].empty()) {
            programs.emplace_back((*fields)[1], ProgramSession{});
            continue;
        }
        if (programs.empty() || !TakeRecord(*fields, programs.back().second)) {
            return false;
        }
    }
    // first is still set when the text was empty, so an empty file counts as damaged, not as a
    // store without programs.
    if (first || programs.size() > kMaxPrograms) {
        return false;
    }
    m_programs = std::move(programs);
    return true;
}

// Writes programs in list order, which keeps the most recently put one in front after the next
// load. Field order here must match the indexes used in TakeRecord.
std::string CSessionStore::Text() const {
    std::string text = std::string(kHeader) + '\n';
    for (const auto& [program, session] : m_programs) {
        text += Line({"program", program});
        for (const WindowPlace& w : session.m_windows) {
            text += Line({"window", w.m_name, std::to_string(w.m_x), std::to_string(w.m_y),
                          std::to_string(w.m_width), std::to_string(w.m_height)});
        }
        for (const SessionBreakpoint& b : session.m_breakpoints) {
            switch (b.m_kind) {
            case SessionBreakpoint::Kind::kAddress: {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%04X", b.m_address);
                text += Line({"address", hex, b.m_condition, b.m_hitCondition, b.m_logMessage});
                break;
            }
            case SessionBreakpoint::Kind::kLine:
                text += Line({"line", b.m_file, std::to_string(b.m_line), b.m_condition,
                              b.m_hitCondition, b.m_logMessage});
                break;
            case SessionBreakpoint::Kind::kFunction:
                text += Line(
                    {"function", b.m_function, b.m_condition, b.m_hitCondition, b.m_logMessage});
                break;
            }
        }
        for (const std::string& w : session.m_watches) {
            text += Line({"watch", w});
        }
        for (const SessionDataBreakpoint& d : session.m_dataBreakpoints) {
            text += Line({"data", d.m_range, d.m_access});
        }
    }
    return text;
}

CSessionStore::LoadResult CSessionStore::Load(const std::string& path, const FileCalls& calls) {
    m_programs.clear();
    m_keepFile = false;
    std::string bytes;
    switch (ReadRegularFile(path, kMaxFileSize, bytes, calls)) {
    case ReadFileResult::kMissing:
        return LoadResult::kMissing;
    case ReadFileResult::kNotOurs:
        // Something is there that could not be read as a session file, so Save is barred from
        // replacing it until another Load clears the flag. A damaged file does not set it, and a
        // later Save may overwrite that one.
        m_keepFile = true;
        return LoadResult::kNotOurs;
    case ReadFileResult::kRead:
        break;
    }
    return FromText(bytes) ? LoadResult::kRead : LoadResult::kDamaged;
}

std::int16_t CSessionStore::Save(const std::string& path, const FileCalls& calls) const {
    if (m_keepFile) {
        return -1;
    }
    const std::string text = Text();
    return ReplaceRegularFile(path,
                              std::span<const std::uint8_t>(
                                  reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                              calls);
}

// The pointer leads into the list itself, so it must not be used after a later Put or load.
const ProgramSession* CSessionStore::Find(const std::string& program) const {
    for (const auto& [name, session] : m_programs) {
        if (name == program) {
            return &session;
        }
    }
    return nullptr;
}

void CSessionStore::Put(const std::string& program, ProgramSession session) {
    // Removing the old entry first keeps one entry for this name and lets the new one move to the
    // front.
    std::erase_if(m_programs, [&program](const auto& p) { return p.first == program; });
    m_programs.insert(m_programs.begin(), {program, std::move(session)});
    if (m_programs.size() > kMaxPrograms) {
        // The list runs from newest to oldest, so cutting its end drops the program put longest
        // ago.
        m_programs.resize(kMaxPrograms);
    }
}

std::string SessionPathBeside(const std::string& configPath) {
    std::string path = SettingsPathBeside(configPath);
    // Cuts the settings file name off again to keep just the directory part; this relies on the
    // path ending with that name.
    path.resize(path.size() - kSettingsFileName.size());
    return path + std::string(kSessionFileName);
}

} // namespace zandrel
