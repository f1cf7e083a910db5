// Data breakpoints: a variable or an address range becomes a watch of the engine's target.
#include "dap/dap_server.h"

#include "debug/debug_result.h"
#include "debug/expression_evaluator.h"
#include "debug/value_access.h"
#include "files/number_text.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace zandrel {

namespace {

struct SpaceName {
    const char* name;
    WatchSpace space;
    int digits;
};
constexpr SpaceName kSpaces[] = {{"IDATA", WatchSpace::kIram, 2},
                                 {"SFR", WatchSpace::kSfr, 2},
                                 {"XDATA", WatchSpace::kXdata, 4},
                                 {"CODE", WatchSpace::kCode, 4}};

const SpaceName& NameOf(WatchSpace space) {
    return *std::find_if(std::begin(kSpaces), std::end(kSpaces),
                         [space](const SpaceName& s) { return s.space == space; });
}

/// "XDATA:0010-0013" for a range, "IDATA:30" for one byte.
std::string DataId(const MemoryWatch& w) {
    const SpaceName& s = NameOf(w.space);
    std::string id = std::string(s.name) + ":" + HexText(w.first, s.digits);
    if (w.last != w.first) {
        id += "-" + HexText(w.last, s.digits);
    }
    return id;
}

/// One hex address, with or without a trailing h or a leading 0x.
std::optional<std::uint16_t> Address(std::string text) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.erase(0, 2);
    } else if (!text.empty() && (text.back() == 'h' || text.back() == 'H')) {
        text.pop_back();
    }
    if (text.empty() || text.size() > 4 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c); })) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(std::stoul(text, nullptr, 16));
}

/// Reads "SPACE:first" or "SPACE:first-last"; the range is checked by the target.
std::optional<MemoryWatch> ParseDataId(const std::string& id) {
    const std::size_t colon = id.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    std::string space = id.substr(0, colon);
    std::transform(space.begin(), space.end(), space.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const auto s = std::find_if(std::begin(kSpaces), std::end(kSpaces),
                                [&space](const SpaceName& n) { return space == n.name; });
    if (s == std::end(kSpaces)) {
        return std::nullopt;
    }
    const std::string range = id.substr(colon + 1);
    const std::size_t dash = range.find('-');
    const auto first = Address(range.substr(0, dash));
    const auto last = dash == std::string::npos ? first : Address(range.substr(dash + 1));
    if (!first || !last || *last < *first) {
        return std::nullopt;
    }
    return MemoryWatch{s->space, *first, *last, WatchAccess::kReadWrite};
}

/// The bytes of a value as one range, or nothing where they are not one.
std::optional<MemoryWatch> WatchOf(const ValuePlace& place) {
    if (place.kind == ValuePlace::Kind::Bit) {
        // A bit is watched through the byte that holds it.
        const std::uint8_t bit = place.bitAddress;
        return bit < 0x80
                   ? MemoryWatch{WatchSpace::kIram, static_cast<std::uint16_t>(0x20 + bit / 8),
                                 static_cast<std::uint16_t>(0x20 + bit / 8)}
                   : MemoryWatch{WatchSpace::kSfr, static_cast<std::uint16_t>(bit & 0xF8),
                                 static_cast<std::uint16_t>(bit & 0xF8)};
    }
    if (place.kind != ValuePlace::Kind::Bytes || place.bytes.empty()) {
        return std::nullopt;
    }
    std::uint16_t first = 0xFFFF;
    std::uint16_t last = 0;
    for (const ValuePlace::Byte& b : place.bytes) {
        if (b.space != place.bytes[0].space) {
            return std::nullopt;
        }
        first = std::min(first, b.address);
        last = std::max(last, b.address);
    }
    if (last - first + 1u != place.bytes.size()) {
        return std::nullopt;
    }
    static constexpr WatchSpace kOf[] = {WatchSpace::kIram, WatchSpace::kXdata, WatchSpace::kCode,
                                         WatchSpace::kSfr};
    return MemoryWatch{kOf[static_cast<int>(place.bytes[0].space)], first, last};
}

} // namespace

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
    std::optional<MemoryWatch> watch = ParseDataId(name);
    std::string why;
    if (!watch) {
        const CValueAccess access(Info(), *m_engine);
        CExpressionEvaluator evaluator(access);
        DebugValue value;
        if (evaluator.Evaluate(name, value, why)) {
            watch = WatchOf(value.place);
            if (!watch) {
                why = "\"" + name + "\" liegt nicht in einem Stück im Speicher";
            }
        }
    }
    if (!watch) {
        body["description"] = why;
        return {};
    }
    const SpaceName& s = NameOf(watch->space);
    std::string where = std::string(s.name) + " " + HexText(watch->first, s.digits) + "h";
    if (watch->last != watch->first) {
        where += "-" + HexText(watch->last, s.digits) + "h";
    }
    body["dataId"] = DataId(*watch);
    body["description"] = ParseDataId(name) ? where : name + " (" + where + ")";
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
    std::vector<MemoryWatch> watches;
    std::vector<int> ids;
    json answers = json::array();
    for (const auto& item : *list) {
        const std::string id = item.is_object() ? item.value("dataId", std::string()) : "";
        const std::string access = item.is_object() ? item.value("accessType", "readWrite") : "";
        std::optional<MemoryWatch> watch = ParseDataId(id);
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
    const LinkResult r = m_engine->SetDataBreakpoints(watches);
    m_dataBreakpointIds = r > 0 ? ids : std::vector<int>();
    if (r < 0) {
        for (json& answer : answers) {
            if (answer["verified"].get<bool>()) {
                answer = {{"verified", false}, {"message", DebugErrorText(r)}};
            }
        }
    }
    body = {{"breakpoints", std::move(answers)}};
    return {};
}

void CDapServer::DataStopped(const StopEvent& stop) {
    std::vector<int> hit;
    const std::vector<MemoryWatch>& watches = m_engine->DataBreakpoints();
    for (std::size_t i = 0; i < watches.size() && i < m_dataBreakpointIds.size(); ++i) {
        const bool touched =
            std::any_of(stop.m_dataHits.begin(), stop.m_dataHits.end(), [&](const WatchHit& h) {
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
    SendStopped("data breakpoint", text, hit);
}

} // namespace zandrel
