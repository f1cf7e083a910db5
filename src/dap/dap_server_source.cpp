// Source level: breakpoints by line and by function, the call stack, C variables, evaluate.
#include "dap/dap_server.h"

#include "dap/dap_arguments.h"
#include "dap/dap_text.h"
#include "debug/breakpoint_condition.h"
#include "debug/call_stack.h"
#include "debug/debug_result.h"
#include "debug/expression_evaluator.h"
#include "debug/line_breakpoint.h"
#include "debug/patch_safety.h"
#include "debug/value_access.h"
#include "debug/variable_reader.h"
#include "files/number_text.h"
#include "link/target_link.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace zandrel {

namespace {
constexpr int kGlobalsReference = 4;

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

bool HexFormat(const nlohmann::json& arguments) {
    const auto format = arguments.find("format");
    return format != arguments.end() && format->is_object() && format->value("hex", false);
}
} // namespace

void CDapServer::LoadDebugInfo() {
    // The engine read the debug file with the program; the sources are read here once each.
    if (!m_engine->SourceNote().empty()) {
        Output(m_engine->SourceNote(), "stderr");
    }
    for (const std::string& file : Info().SourceFiles()) {
        std::string path;
        std::string error;
        if (!m_engine->Source().Source(file, path, error)) {
            Output(error, "stderr");
        }
    }
}

std::string CDapServer::SourcePath(const std::string& file) {
    std::string path;
    std::string error;
    if (!m_engine || !m_engine->Source().Source(file, path, error)) {
        return {};
    }
    std::error_code ec;
    return std::filesystem::absolute(path, ec).lexically_normal().string();
}

nlohmann::json CDapServer::SourceOf(const std::string& file) {
    json source = {{"name", file}};
    if (const std::string path = SourcePath(file); !path.empty()) {
        source["path"] = path;
    }
    return source;
}

std::string CDapServer::OnSetBreakpoints(const json& arguments, json& body) {
    const auto source = arguments.find("source");
    if (source == arguments.end() || !source->is_object()) {
        return "\"source\" fehlt";
    }
    const std::string path = source->value("path", source->value("name", std::string()));
    const std::string file = FileName(path);
    std::vector<std::pair<int, json>> requested; // line, the request's breakpoint
    if (const auto list = arguments.find("breakpoints");
        list != arguments.end() && list->is_array()) {
        for (const auto& item : *list) {
            int line = 0;
            if (!item.is_object()) {
                return "\"breakpoints\" muss Objekte enthalten";
            }
            if (std::string error = IntegerArgument(item, "line", 0, INT32_MAX - 1, line);
                !error.empty()) {
                return error;
            }
            requested.emplace_back(LineFromClient(line), item);
        }
    } else if (const auto old = arguments.find("lines");
               old != arguments.end() && old->is_array()) {
        for (const auto& line : *old) {
            int number = 0;
            if (std::string error =
                    IntegerArgument(json{{"line", line}}, "line", 0, INT32_MAX - 1, number);
                !error.empty()) {
                return error;
            }
            requested.emplace_back(LineFromClient(number), json::object());
        }
    }
    std::vector<LineBreakpoint> wanted;
    std::optional<CPatchSafety> safety;
    if (m_engine) {
        safety.emplace(PatchSafety());
    }
    for (const auto& [line, item] : requested) {
        LineBreakpoint bp{line, 0, -1, {}, {}};
        for (const LineBreakpoint& old : m_lineBreakpoints[file]) {
            if (old.line == line) {
                bp.id = old.id; // the engine keeps its hits so far
            }
        }
        if (bp.id == 0) {
            bp.id = m_nextBreakpointId++;
        }
        std::uint16_t address = 0;
        const bool resolved =
            safety ? safety->LineAddress(file, line, address, bp.refusal)
                   : CLineBreakpoint::Resolve(Info(), file, line, address, bp.refusal);
        if (resolved) {
            bp.refusal = TakeCondition(item, bp.id, address, bp.texts);
            bp.address = bp.refusal.empty() ? address : -1;
        }
        wanted.push_back(bp);
    }
    m_lineBreakpoints[file] = wanted;
    std::string error = SyncBreakpoints();
    json breakpoints = json::array();
    for (const LineBreakpoint& bp : wanted) {
        json answer = {{"id", bp.id}, {"line", LineToClient(bp.line)}, {"source", SourceOf(file)}};
        if (bp.address < 0) {
            answer["verified"] = false;
            answer["reason"] = "failed";
            answer["message"] =
                Info().Empty() ? std::string("Keine Debug-Informationen zum Programm") : bp.refusal;
        } else {
            AnswerPlanted(static_cast<std::uint16_t>(bp.address), answer);
        }
        breakpoints.push_back(std::move(answer));
    }
    body = {{"breakpoints", std::move(breakpoints)}};
    return error;
}

std::string CDapServer::OnSetFunctionBreakpoints(const json& arguments, json& body) {
    std::vector<FunctionBreakpoint> wanted;
    if (const auto list = arguments.find("breakpoints");
        list != arguments.end() && list->is_array()) {
        for (const auto& item : *list) {
            FunctionBreakpoint bp{item.value("name", std::string()), 0, -1, {}, {}};
            for (const FunctionBreakpoint& old : m_functionBreakpoints) {
                if (old.name == bp.name) {
                    bp.id = old.id;
                }
            }
            if (bp.id == 0) {
                bp.id = m_nextBreakpointId++;
            }
            if (const CdbFunction* f = Info().FindFunction(bp.name); f && f->hasStart) {
                bp.refusal = m_engine ? PatchSafety().Check(f->start) : std::string();
                if (bp.refusal.empty()) {
                    bp.refusal = TakeCondition(item, bp.id, f->start, bp.texts);
                }
                if (bp.refusal.empty()) {
                    bp.address = f->start;
                }
            }
            wanted.push_back(bp);
        }
    }
    m_functionBreakpoints = wanted;
    std::string error = SyncBreakpoints();
    json breakpoints = json::array();
    for (const FunctionBreakpoint& bp : wanted) {
        json answer = {{"id", bp.id}};
        if (bp.address < 0) {
            answer["verified"] = false;
            answer["reason"] = "failed";
            answer["message"] = bp.refusal.empty() ? "Unbekannte Funktion " + bp.name : bp.refusal;
        } else {
            const auto address = static_cast<std::uint16_t>(bp.address);
            if (const CdbLine* line = Info().LineAt(address)) {
                answer["line"] = LineToClient(line->line);
                answer["source"] = SourceOf(line->file);
            }
            AnswerPlanted(address, answer);
        }
        breakpoints.push_back(std::move(answer));
    }
    body = {{"breakpoints", std::move(breakpoints)}};
    return error;
}

std::string CDapServer::TakeCondition(const json& item, int id, std::uint16_t address,
                                      BreakpointTexts& texts) {
    if (item.is_object()) {
        texts = {item.value("condition", std::string()), item.value("hitCondition", std::string()),
                 item.value("logMessage", std::string())};
    }
    if (!m_engine) {
        // Before launch only the form is checked; the launch gives them to the engine.
        return CBreakpointCondition().Set(Info(), address, texts.condition, texts.hitCondition,
                                          texts.logMessage);
    }
    return m_engine->SetNumberedBreakpoint(id, address, texts.condition, texts.hitCondition,
                                           texts.logMessage);
}

void CDapServer::GiveConditions() {
    std::vector<int> ids;
    const auto give = [this, &ids](int id, int address, const BreakpointTexts& texts) {
        if (address < 0) {
            return;
        }
        const std::string error =
            m_engine->SetNumberedBreakpoint(id, static_cast<std::uint16_t>(address),
                                            texts.condition, texts.hitCondition, texts.logMessage);
        if (error.empty()) {
            ids.push_back(id);
        } else {
            Output(error, "stderr"); // checked before launch without the program's names
        }
    };
    for (const auto& [address, id] : m_instructionBreakpoints) {
        const auto texts = m_instructionTexts.find(address);
        give(id, address, texts != m_instructionTexts.end() ? texts->second : BreakpointTexts{});
    }
    for (const auto& [file, list] : m_lineBreakpoints) {
        for (const LineBreakpoint& bp : list) {
            give(bp.id, bp.address, bp.texts);
        }
    }
    for (const FunctionBreakpoint& bp : m_functionBreakpoints) {
        give(bp.id, bp.address, bp.texts);
    }
    m_engine->KeepNumberedBreakpoints(ids);
}

void CDapServer::OutputBreakpointNotes() {
    if (!m_engine) {
        return;
    }
    for (const BreakpointNote& note : m_engine->TakeBreakpointNoteList()) {
        Output(note.m_text, note.m_error ? "stderr" : "console");
    }
}

const CDebugInfo& CDapServer::Info() const {
    static const CDebugInfo kNone;
    return m_engine ? m_engine->Source().Info() : kNone;
}

CPatchSafety CDapServer::PatchSafety() const {
    return m_engine->PatchSafety();
}

void CDapServer::AnswerPlanted(std::uint16_t address, json& answer) const {
    answer["instructionReference"] = AddressReference(address);
    const auto failed = m_plantErrors.find(address);
    answer["verified"] = failed == m_plantErrors.end();
    if (failed != m_plantErrors.end()) {
        answer["reason"] = "failed";
        answer["message"] = failed->second;
    }
}

std::string CDapServer::Frames() {
    if (m_framesRead) {
        return {};
    }
    m_frames.clear();
    m_framesNote.clear();
    if (const LinkResult result = CCallStack::Build(Info(), *m_engine, m_frames, m_framesNote);
        result < 0) {
        m_frames.clear();
        return DebugErrorText(result);
    }
    m_framesRead = true;
    return {};
}

std::string CDapServer::CheckFrame(const json& arguments, int& frame) {
    frame = 0;
    if (std::string error = IntegerArgument(arguments, "frameId", 0, INT32_MAX, frame);
        !error.empty()) {
        return error;
    }
    if (frame == 0) {
        return {};
    }
    if (std::string error = Frames(); !error.empty()) {
        return error;
    }
    if (static_cast<std::size_t>(frame) >= m_frames.size()) {
        return "Unbekannter Rahmen " + std::to_string(frame);
    }
    return {};
}

std::string CDapServer::OnStackTrace(const json& arguments, json& body) {
    if (std::string error = CheckThread(arguments); !error.empty()) {
        return error;
    }
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    int startFrame = 0;
    int levels = 0;
    if (std::string error = IntegerArgument(arguments, "startFrame", 0, INT32_MAX, startFrame);
        !error.empty()) {
        return error;
    }
    if (std::string error = IntegerArgument(arguments, "levels", 0, INT32_MAX, levels);
        !error.empty()) {
        return error;
    }
    if (std::string error = Frames(); !error.empty()) {
        return error;
    }
    json list = json::array();
    for (std::size_t i = 0; i < m_frames.size(); ++i) {
        const StackFrame& f = m_frames[i];
        const CdbLine* line = f.line;
        std::string name = f.function ? f.function->name : HexWord(f.pc) + "h";
        if (!f.certain) {
            name += " (unsicher)";
        }
        // Without a C line the frame's source is its disassembly, from its PC on.
        json frame = {{"id", i},
                      {"name", name},
                      {"line", LineToClient(line ? line->line : 1)},
                      {"column", FirstColumn()},
                      {"instructionPointerReference", AddressReference(f.pc)},
                      {"source", line ? SourceOf(line->file) : DisassemblySourceOf(f.pc)}};
        list.push_back(std::move(frame));
    }
    if (!m_framesNote.empty()) {
        list.push_back({{"id", m_frames.size()},
                        {"name", m_framesNote},
                        {"line", 0},
                        {"column", 0},
                        {"presentationHint", "label"}});
    }
    const std::size_t total = list.size();
    json page = json::array();
    for (std::size_t i = static_cast<std::size_t>(startFrame);
         i < total && (levels == 0 || page.size() < static_cast<std::size_t>(levels)); ++i) {
        page.push_back(list[i]);
    }
    body = {{"stackFrames", std::move(page)}, {"totalFrames", total}};
    return {};
}

int CDapServer::NodeReference(const VariableNode& node) {
    // The same object asked for again within one stop keeps its reference, so refreshing a
    // view does not grow the list.
    const auto samePlace = [](const ValuePlace& a, const ValuePlace& b) {
        return a.kind == b.kind && a.bitAddress == b.bitAddress && a.constant == b.constant &&
               std::equal(a.bytes.begin(), a.bytes.end(), b.bytes.begin(), b.bytes.end(),
                          [](const ValuePlace::Byte& x, const ValuePlace::Byte& y) {
                              return x.space == y.space && x.address == y.address;
                          });
    };
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        const VariableNode& known = m_nodes[i];
        if (known.expression == node.expression && known.type == node.type &&
            samePlace(known.object.place, node.object.place)) {
            return kFirstNodeReference + static_cast<int>(i);
        }
    }
    m_nodes.push_back(node);
    return kFirstNodeReference + static_cast<int>(m_nodes.size()) - 1;
}

nlohmann::json CDapServer::VariablesOf(const std::vector<VariableNode>& nodes) {
    json list = json::array();
    for (const VariableNode& node : nodes) {
        int reference = 0;
        if (node.expandable) {
            reference = NodeReference(node);
        }
        json variable = {{"name", node.name},
                         {"value", node.value},
                         {"type", node.type},
                         {"evaluateName", node.expression},
                         {"variablesReference", reference}};
        if (!node.editable) {
            variable["presentationHint"] = {{"attributes", {"readOnly"}}};
        }
        if (std::string memory = MemoryReferenceOf(node.object); !memory.empty()) {
            variable["memoryReference"] = std::move(memory);
        }
        list.push_back(std::move(variable));
    }
    return list;
}

std::string CDapServer::MemoryReferenceOf(const DebugValue& value) const {
    DebugValue object = value;
    if (value.type.IsPointer()) {
        const CValueAccess access(Info(), *m_engine);
        std::string why;
        if (!access.Deref(value, object, why)) {
            return {};
        }
    } else if (!value.type.IsArray() && !value.type.IsStruct()) {
        return {};
    }
    const ValuePlace& place = object.place;
    if (place.kind != ValuePlace::Kind::Bytes || place.bytes.empty()) {
        return {};
    }
    const ValuePlace::Byte first = place.bytes.front();
    switch (first.space) {
    case ValuePlace::Space::Data:
        return MemoryReferenceText(MemorySpace::InternalData, first.address);
    case ValuePlace::Space::Xdata:
        return MemoryReferenceText(MemorySpace::ExternalData, first.address);
    case ValuePlace::Space::Code:
        return MemoryReferenceText(MemorySpace::Program, first.address);
    case ValuePlace::Space::Sfr:
        break;
    }
    return {};
}

bool CDapServer::SourceVariables(int reference, bool hex, std::vector<VariableNode>& nodes) {
    CValueAccess access(Info(), *m_engine);
    CVariableReader reader(access);
    if (reference == kLocalsReference) {
        nodes = reader.Locals(m_pc, hex);
    } else if (reference > kCallerLocalsReference && reference < kFirstNodeReference) {
        const auto frame = static_cast<std::size_t>(reference - kCallerLocalsReference);
        if (!Frames().empty() || frame >= m_frames.size()) {
            return false;
        }
        const CValueAccess callerAccess(Info(), *m_engine, m_frames[frame].pc);
        nodes = CVariableReader(callerAccess).Locals(m_frames[frame].pc, hex);
    } else if (reference == kGlobalsReference) {
        nodes = reader.Globals(hex);
    } else if (reference >= kFirstNodeReference &&
               reference - kFirstNodeReference < static_cast<int>(m_nodes.size())) {
        const VariableNode parent =
            m_nodes[static_cast<std::size_t>(reference - kFirstNodeReference)];
        nodes = reader.Children(parent, hex);
    } else {
        return false;
    }
    return true;
}

std::string CDapServer::SetSourceVariable(int reference, const std::string& name,
                                          const std::string& text, json& body) {
    std::vector<VariableNode> nodes;
    if (!SourceVariables(reference, false, nodes)) {
        return "Unbekannte Variablenliste " + std::to_string(reference);
    }
    CValueAccess access(Info(), *m_engine);
    CVariableReader reader(access);
    for (const VariableNode& node : nodes) {
        if (node.name != name) {
            continue;
        }
        std::string error;
        const LinkResult result = reader.SetValue(node.object, text, error);
        if (result < 0) {
            return DebugErrorText(result);
        }
        if (result == 0) {
            return error;
        }
        body = {{"value", reader.Node(node.name, node.expression, node.object, false).value}};
        return {};
    }
    return "Unbekannte Variable " + name;
}

std::string CDapServer::EvaluateSource(const std::string& expression, bool hex, int frame,
                                       json& body) {
    const CValueAccess access =
        frame > 0 ? CValueAccess(Info(), *m_engine, m_frames[static_cast<std::size_t>(frame)].pc)
                  : CValueAccess(Info(), *m_engine);
    CExpressionEvaluator evaluator(access);
    DebugValue value;
    std::string error;
    if (!evaluator.Evaluate(expression, value, error)) {
        return error;
    }
    CVariableReader reader(access);
    const VariableNode node = reader.Node(expression, expression, value, hex);
    json list = VariablesOf({node});
    body = {{"result", node.value},
            {"type", node.type},
            {"variablesReference", list[0]["variablesReference"]}};
    if (list[0].contains("memoryReference")) {
        body["memoryReference"] = list[0]["memoryReference"];
    }
    return {};
}

std::string CDapServer::OnSetExpression(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    int frame = 0;
    if (std::string error = CheckFrame(arguments, frame); !error.empty()) {
        return error;
    }
    const std::string expression = arguments.value("expression", std::string());
    std::string text = arguments.value("value", std::string());
    const CValueAccess access =
        frame > 0 ? CValueAccess(Info(), *m_engine, m_frames[static_cast<std::size_t>(frame)].pc)
                  : CValueAccess(Info(), *m_engine);
    const CExpressionEvaluator evaluator(access);
    DebugValue target;
    std::string error;
    if (!evaluator.Evaluate(expression, target, error)) {
        return error;
    }
    const CVariableReader reader(access);
    if (!reader.Node(expression, expression, target, false).editable) {
        return "\xE2\x80\x9E" + expression + "\xE2\x80\x9C kann nicht geändert werden";
    }
    // The new value may be an expression of its own (passes + 1); its result is written.
    DebugValue value;
    std::string valueError;
    if (evaluator.Evaluate(text, value, valueError) &&
        value.place.kind == ValuePlace::Kind::Constant) {
        text = reader.ValueText(value, false);
        text = text.substr(0, text.find(' ')); // a char's letter after the number
    }
    const LinkResult result = reader.SetValue(target, text, error);
    if (result < 0) {
        return DebugErrorText(result);
    }
    if (result == 0) {
        return error;
    }
    m_nodes.clear();
    const VariableNode node = reader.Node(expression, expression, target, WantsHex(arguments));
    json list = VariablesOf({node});
    body = {{"value", node.value},
            {"type", node.type},
            {"variablesReference", list[0]["variablesReference"]}};
    return {};
}

bool CDapServer::WantsHex(const json& arguments) {
    return HexFormat(arguments);
}

} // namespace zandrel
