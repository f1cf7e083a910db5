// Source level: breakpoints by line and by function, the call stack, C variables, evaluate.
#include "dap/dap_server.h"

#include "dap/dap_text.h"
#include "debug/call_stack.h"
#include "debug/debug_result.h"
#include "debug/expression_evaluator.h"
#include "debug/line_breakpoint.h"
#include "debug/value_access.h"
#include "debug/variable_reader.h"
#include "files/number_text.h"
#include "link/target_link.h"

#include <filesystem>

namespace {
constexpr int kLocalsReference = 3;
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
    std::string note;
    m_source.Clear();
    m_source.Load(m_args.m_program, note);
    if (!note.empty()) {
        Output(note, "stderr");
    }
    for (const std::string& file : Info().SourceFiles()) {
        std::string path;
        std::string error;
        if (!m_source.Source(file, path, error)) {
            Output(error, "stderr");
        }
    }
}

std::string CDapServer::SourcePath(const std::string& file) {
    std::string path;
    std::string error;
    if (!m_source.Source(file, path, error)) {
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
    std::vector<int> lines;
    if (const auto list = arguments.find("breakpoints");
        list != arguments.end() && list->is_array()) {
        for (const auto& item : *list) {
            lines.push_back(item.value("line", 0));
        }
    } else if (const auto old = arguments.find("lines");
               old != arguments.end() && old->is_array()) {
        for (const auto& line : *old) {
            lines.push_back(line.is_number_integer() ? line.get<int>() : 0);
        }
    }
    std::vector<LineBreakpoint> wanted;
    for (const int line : lines) {
        LineBreakpoint bp{line, 0, -1, {}};
        for (const LineBreakpoint& old : m_lineBreakpoints[file]) {
            if (old.line == line) {
                bp.id = old.id;
            }
        }
        if (bp.id == 0) {
            bp.id = m_nextBreakpointId++;
        }
        std::uint16_t address = 0;
        if (CLineBreakpoint::Resolve(Info(), file, line, address, bp.refusal)) {
            bp.address = address;
        }
        wanted.push_back(bp);
    }
    m_lineBreakpoints[file] = wanted;
    std::string error = SyncBreakpoints();
    json breakpoints = json::array();
    for (const LineBreakpoint& bp : wanted) {
        json answer = {{"id", bp.id}, {"line", bp.line}, {"source", SourceOf(file)}};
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
            FunctionBreakpoint bp{item.value("name", std::string()), 0, -1};
            for (const FunctionBreakpoint& old : m_functionBreakpoints) {
                if (old.name == bp.name) {
                    bp.id = old.id;
                }
            }
            if (bp.id == 0) {
                bp.id = m_nextBreakpointId++;
            }
            if (const CdbFunction* f = Info().FindFunction(bp.name); f && f->hasStart) {
                bp.address = f->start;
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
            answer["message"] = "Unbekannte Funktion " + bp.name;
        } else {
            const auto address = static_cast<std::uint16_t>(bp.address);
            if (const CdbLine* line = Info().LineAt(address)) {
                answer["line"] = line->line;
                answer["source"] = SourceOf(line->file);
            }
            AnswerPlanted(address, answer);
        }
        breakpoints.push_back(std::move(answer));
    }
    body = {{"breakpoints", std::move(breakpoints)}};
    return error;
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

std::string CDapServer::OnStackTrace(const json&, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    std::vector<StackFrame> frames;
    std::string note;
    if (const LinkResult result = CCallStack::Build(Info(), *m_engine, frames, note); result < 0) {
        return DebugErrorText(result);
    }
    json list = json::array();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const StackFrame& f = frames[i];
        const CdbLine* line = f.line;
        std::string name = f.function ? f.function->name : HexWord(f.pc) + "h";
        if (!f.certain) {
            name += " (unsicher)";
        }
        json frame = {{"id", i},
                      {"name", name},
                      {"line", line ? line->line : 0},
                      {"column", line ? 1 : 0},
                      {"instructionPointerReference", AddressReference(f.pc)}};
        if (line) {
            frame["source"] = SourceOf(line->file);
        }
        list.push_back(std::move(frame));
    }
    if (!note.empty()) {
        list.push_back({{"id", frames.size()},
                        {"name", note},
                        {"line", 0},
                        {"column", 0},
                        {"presentationHint", "label"}});
    }
    body = {{"stackFrames", list}, {"totalFrames", list.size()}};
    return {};
}

nlohmann::json CDapServer::VariablesOf(const std::vector<VariableNode>& nodes) {
    json list = json::array();
    for (const VariableNode& node : nodes) {
        int reference = 0;
        if (node.expandable) {
            m_nodes.push_back(node);
            reference = kFirstNodeReference + static_cast<int>(m_nodes.size()) - 1;
        }
        json variable = {{"name", node.name},
                         {"value", node.value},
                         {"type", node.type},
                         {"evaluateName", node.expression},
                         {"variablesReference", reference}};
        if (!node.editable) {
            variable["presentationHint"] = {{"attributes", {"readOnly"}}};
        }
        list.push_back(std::move(variable));
    }
    return list;
}

bool CDapServer::SourceVariables(int reference, bool hex, std::vector<VariableNode>& nodes) {
    CValueAccess access(Info(), *m_engine);
    CVariableReader reader(access);
    if (reference == kLocalsReference) {
        nodes = reader.Locals(m_pc, hex);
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

std::string CDapServer::EvaluateSource(const std::string& expression, bool hex, json& body) {
    CValueAccess access(Info(), *m_engine);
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
    return {};
}

bool CDapServer::WantsHex(const json& arguments) {
    return HexFormat(arguments);
}
