// Where a source's lines can take a breakpoint, the program set to go on at a line, and the
// disassembly a frame without a C line shows as its source.
#include "dap/dap_server.h"

#include "dap/dap_arguments.h"
#include "dap/dap_text.h"
#include "debug/debug_result.h"
#include "debug/disassembly.h"
#include "debug/patch_safety.h"

#include <filesystem>

namespace zandrel {

namespace {
// The most lines one request looks at: a client that asks for a whole file gets its lines,
// one that asks for 2^31 gets an error instead of a long loop.
constexpr int kMaxLines = 100000;

// Keeps the file name alone, so "src/main.c" becomes "main.c" and the directories of client and
// debug information need not agree. The path is preferred to the name, and an empty result means
// no usable source.
std::string FileOf(const nlohmann::json& arguments) {
    const auto source = arguments.find("source");
    if (source == arguments.end() || !source->is_object()) {
        return {};
    }
    return std::filesystem::path(source->value("path", source->value("name", std::string())))
        .filename()
        .string();
}
} // namespace

std::string CDapServer::OnBreakpointLocations(const json& arguments, json& body) {
    const std::string file = FileOf(arguments);
    if (file.empty()) {
        return "\"source\" fehlt";
    }
    int line = 0;
    // The upper limit leaves room for line + kMaxLines in the next check, which would otherwise
    // overflow an int.
    if (std::string error = IntegerArgument(arguments, "line", 0, INT32_MAX - kMaxLines, line);
        !error.empty()) {
        return error;
    }
    // Without an "endLine" the range is the one line. The lower limit below refuses an end before
    // the start.
    int endLine = line;
    if (std::string error = IntegerArgument(arguments, "endLine", line, line + kMaxLines, endLine);
        !error.empty()) {
        return error;
    }
    json locations = json::array();
    // With a session, CPatchSafety decides whether a breakpoint can go on the line. Without one,
    // it is enough that the debug information has code for it.
    std::optional<CPatchSafety> safety;
    if (m_engine) {
        safety.emplace(PatchSafety());
    }
    // The loop runs in the file's own line numbers, and each hit is turned back into the client's
    // counting.
    for (int l = LineFromClient(line); l <= LineFromClient(endLine); ++l) {
        std::uint16_t address = 0;
        std::string why;
        const bool fits = safety ? safety->LineAddress(file, l, address, why)
                                 : !Info().AddressesOfLine(file, l).empty();
        // A line that does not fit is left out, and the reason in why is not reported.
        if (fits) {
            locations.push_back({{"line", LineToClient(l)}});
        }
    }
    body = {{"breakpoints", std::move(locations)}};
    return {};
}

std::string CDapServer::OnGotoTargets(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    const std::string file = FileOf(arguments);
    int line = 0;
    if (std::string error = IntegerArgument(arguments, "line", 0, INT32_MAX - 1, line);
        !error.empty()) {
        return error;
    }
    json targets = json::array();
    const auto addresses = Info().AddressesOfLine(file, LineFromClient(line));
    // A line without code gives an empty list, not an error.
    if (!addresses.empty()) {
        // The target's id is the address the program goes on at: the line's first one.
        const std::uint16_t address = addresses.front();
        // OnGoto gets this id back and uses it as the address. The label shows the file's line
        // number, while "line" repeats the client's own.
        targets.push_back({{"id", address},
                           {"label", file + ":" + std::to_string(LineFromClient(line))},
                           {"line", line},
                           {"instructionPointerReference", AddressReference(address)}});
    }
    body = {{"targets", std::move(targets)}};
    return {};
}

std::string CDapServer::OnGoto(const json& arguments, json&) {
    if (std::string error = CheckThread(arguments); !error.empty()) {
        return error;
    }
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    // Starts at -1 because 0 is a valid address, so a missing "targetId" can be told from a jump
    // to 0.
    int target = -1;
    if (std::string error = IntegerArgument(arguments, "targetId", 0, 0xFFFF, target);
        !error.empty() || target < 0) {
        return error.empty() ? "\"targetId\" fehlt" : error;
    }
    const auto address = static_cast<std::uint16_t>(target);
    // The id comes from the client, so it is checked again. Any start of a line is accepted, not
    // only the target offered last.
    if (!Info().IsLineStart(address)) {
        return "Kein Sprungziel: " + AddressReference(address);
    }
    // The program goes on there; what was read at the old PC is stale.
    m_pc = address;
    m_engine->NoteStop(StopReason::kPause, m_pc);
    // The program does not run here. The stopped event makes the client fetch stack and variables
    // again for the new place.
    SendStopped("goto");
    return {};
}

// The reference is the address plus one, since 0 means no reference in the protocol. Address 0
// becomes 1 and FFFFh becomes 0x10000, which is the upper limit in OnSource. OnSource takes the
// one off again.
nlohmann::json CDapServer::DisassemblySourceOf(std::uint16_t pc) const {
    return {{"name", HexWord(pc) + "h (Disassemblierung)"},
            {"sourceReference", pc + 1},
            {"presentationHint", "deemphasize"},
            {"origin", "Disassemblierung"}};
}

std::string CDapServer::OnSource(const json& arguments, json& body) {
    long long reference = 0;
    const auto source = arguments.find("source");
    // The reference may stand inside "source" or directly in the arguments. The object wins if
    // there is one.
    const json& where = source != arguments.end() && source->is_object() ? *source : arguments;
    if (std::string error = IntegerArgument(where, "sourceReference", 0LL, 0x10000LL, reference);
        !error.empty()) {
        return error;
    }
    if (reference == 0) {
        return "Keine Quelle: der Text steht in der Datei";
    }
    if (!m_engine) {
        return "Keine Sitzung: zuerst launch";
    }
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    // A failure partway still shows the lines read so far. Only an empty listing turns it into an
    // error.
    std::vector<DisasmLine> lines;
    if (const LinkResult result =
            Disassemble(*m_engine, m_args.m_chip, static_cast<std::uint16_t>(reference - 1),
                        kDisassemblySourceLines, lines);
        result < 0 && lines.empty()) {
        return DebugErrorText(result);
    }
    std::string text;
    for (const DisasmLine& line : lines) {
        // Pads the bytes to nine columns so that the text lines up: five characters get four
        // spaces. The size is tested first because 9 minus a larger unsigned size would wrap to a
        // huge number.
        text += HexWord(line.m_address) + "h  " + line.m_bytes +
                std::string(line.m_bytes.size() < 9 ? 9 - line.m_bytes.size() : 0, ' ') + "  " +
                (line.m_label.empty() ? std::string() : line.m_label + ": ") + line.m_text + "\n";
    }
    body = {{"content", text}, {"mimeType", "text/x-asm"}};
    return {};
}

} // namespace zandrel
