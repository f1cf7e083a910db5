#include "debug/variable_reader.h"

#include "debug/value_format.h"

namespace zandrel {

namespace {

// Arrays and structures up to this size show their values in the collapsed line.
constexpr int kSummaryBytes = 16;

std::string ChildExpression(const std::string& parent, const std::string& child) {
    const bool simple = parent.find_first_of("*.-[") == std::string::npos;
    const std::string p = simple ? parent : "(" + parent + ")";
    if (child == "*") {
        return "*" + p;
    }
    if (!child.empty() && child.front() == '[') {
        return p + child;
    }
    return p + "." + child;
}

} // namespace

std::string CVariableReader::Summary(const DebugValue& value, bool hex, int depth) const {
    if (value.place.kind == ValuePlace::Kind::Unknown) {
        return "<" + value.place.why + ">";
    }
    if (value.type.IsScalar()) {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (m_access.Read(value, bytes, error) != 1) {
            return "<" + error + ">";
        }
        std::string text = CValueFormat::Text(value.type, bytes, hex);
        if (value.type.IsPointer() && depth == 0) {
            DebugValue target;
            if (m_access.Deref(value, target, error) && target.type.IsScalar() &&
                !target.type.IsPointer()) {
                text += " -> " + Summary(target, hex, depth + 1);
            }
        }
        return text;
    }
    if (value.type.size > kSummaryBytes || depth > 1) {
        return value.type.IsArray() ? "[" + std::to_string(value.type.dcl.front().count) + "]"
                                    : "{...}";
    }
    std::string text = "{";
    bool first = true;
    for (const auto& [name, child] : m_access.Children(value)) {
        if (!first) {
            text += ", ";
        }
        first = false;
        if (value.type.IsStruct()) {
            text += name + "=";
        }
        text += Summary(child, hex, depth + 1);
    }
    return text + "}";
}

std::string CVariableReader::ValueText(const DebugValue& value, bool hex) const {
    return Summary(value, hex, 0);
}

VariableNode CVariableReader::Node(std::string name, std::string expression,
                                   const DebugValue& value, bool hex) const {
    VariableNode n;
    n.name = std::move(name);
    n.expression = std::move(expression);
    n.type = value.type.Text();
    n.value = ValueText(value, hex);
    n.expandable = m_access.HasChildren(value) && value.place.kind != ValuePlace::Kind::Unknown;
    n.editable = value.type.IsScalar() && (value.place.kind == ValuePlace::Kind::Bytes ||
                                           value.place.kind == ValuePlace::Kind::Bit);
    if (n.editable && value.place.kind == ValuePlace::Kind::Bytes) {
        for (const ValuePlace::Byte& b : value.place.bytes) {
            n.editable = n.editable && b.space != ValuePlace::Space::Code;
        }
    }
    n.object = value;
    return n;
}

std::vector<VariableNode> CVariableReader::Locals(std::uint16_t pc, bool hex) const {
    std::vector<VariableNode> out;
    for (const CdbSymbol* s : m_access.Info().LocalsAt(pc)) {
        out.push_back(Node(s->name, s->name, m_access.FromSymbol(*s), hex));
    }
    return out;
}

std::vector<VariableNode> CVariableReader::Globals(bool hex) const {
    std::vector<VariableNode> out;
    for (const CdbSymbol* s : m_access.Info().Globals()) {
        out.push_back(Node(s->name, s->name, m_access.FromSymbol(*s), hex));
    }
    return out;
}

std::vector<VariableNode> CVariableReader::Children(const VariableNode& node, bool hex) const {
    std::vector<VariableNode> out;
    for (const auto& [name, child] : m_access.Children(node.object)) {
        out.push_back(Node(name, ChildExpression(node.expression, name), child, hex));
    }
    return out;
}

LinkResult CVariableReader::SetValue(const DebugValue& value, std::string_view text,
                                     std::string& error) const {
    std::vector<std::uint8_t> bytes;
    if (!CValueFormat::Parse(value.type, text, bytes, error)) {
        return 0;
    }
    if (value.place.kind == ValuePlace::Kind::Bit && (bytes.size() != 1 || bytes[0] > 1)) {
        error = "Ein Bit ist 0 oder 1.";
        return 0;
    }
    return m_access.Write(value, bytes, error);
}

} // namespace zandrel
