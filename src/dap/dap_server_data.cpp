// What the stopped program holds: stack, scopes, variables, memory.
#include "dap/dap_server.h"

#include "dap/dap_arguments.h"
#include "dap/dap_text.h"
#include "debug/debug_result.h"
#include "debug/disassembly.h"
#include "files/number_text.h"
#include "files/sfr_file.h"
#include "link/target_link.h"
#include "mcs51/chip_type.h"

#include <algorithm>

namespace zandrel {

namespace {
// These references are fixed. OnVariables answers the registers and the SFRs itself and hands
// other numbers, the globals among them, to SourceVariables.
constexpr int kRegistersReference = 1;
constexpr int kSfrReference = 2;
constexpr int kGlobalsReference = 4;
// A client asks for what it shows; more than this per request would hold the line for long.
constexpr long long kMaxReadBytes = 1024;
// Limits the bytes OnDisassemble fetches while it steps backwards. The sum is tested before each
// step, so the last step may go a little past it.
constexpr std::size_t kMaxDisassembleFetch = 256;

std::string LinkText(LinkResult code) {
    return DebugErrorText(code);
}

std::string Hex(unsigned value, int digits) {
    return "0x" + HexText(value, digits);
}

// The size is also the first address past the space. Internal RAM depends on the chip, the other
// spaces count as 64 KiB.
long long SpaceSize(MemorySpace space, ChipType chip) {
    if (space == MemorySpace::InternalData) {
        return Describe(chip).m_internalRam;
    }
    return 0x10000;
}

// The register set in the order the register window shows it; PC is the session's own.
struct RegisterRow {
    const char* name;
    int digits;
};
// RegisterValue must know each name in this table, because it takes a name it does not recognise
// for one of R0 to R7.
constexpr RegisterRow kRegisterRows[] = {{"PC", 4},  {"A", 2},  {"B", 2},  {"SP", 2}, {"DPTR", 4},
                                         {"PSW", 2}, {"R0", 2}, {"R1", 2}, {"R2", 2}, {"R3", 2},
                                         {"R4", 2},  {"R5", 2}, {"R6", 2}, {"R7", 2}};

// The PC comes as an argument because the session keeps it in m_pc, apart from the registers read
// from the target.
unsigned RegisterValue(const TargetRegisters& r, std::uint16_t pc, const std::string& name) {
    if (name == "PC") {
        return pc;
    }
    if (name == "A" || name == "ACC") {
        return r.m_a;
    }
    if (name == "B") {
        return r.m_b;
    }
    if (name == "SP") {
        return r.m_sp;
    }
    if (name == "DPTR") {
        return r.m_dptr;
    }
    if (name == "PSW") {
        return r.m_psw;
    }
    // What is left must be R0 to R7: "R5" gives index 5. The name is not checked here, so pass
    // only names from kRegisterRows.
    return r.m_r[static_cast<std::size_t>(name[1] - '0')];
}

// Returns false for a name that is no register.
bool SetRegister(TargetRegisters& r, const std::string& name, unsigned value) {
    // The casts below cut the value to the register's width without a word, so the caller checks
    // the range first, as OnSetVariable does. PC is not among the names and gives false.
    if (name == "A" || name == "ACC") {
        r.m_a = static_cast<std::uint8_t>(value);
    } else if (name == "B") {
        r.m_b = static_cast<std::uint8_t>(value);
    } else if (name == "SP") {
        r.m_sp = static_cast<std::uint8_t>(value);
    } else if (name == "DPTR") {
        r.m_dptr = static_cast<std::uint16_t>(value);
    } else if (name == "PSW") {
        r.m_psw = static_cast<std::uint8_t>(value);
    } else if (name.size() == 2 && name[0] == 'R' && name[1] >= '0' && name[1] <= '7') {
        r.m_r[static_cast<std::size_t>(name[1] - '0')] = static_cast<std::uint8_t>(value);
    } else {
        return false;
    }
    return true;
}

// Tries the name on a scratch set, so SetRegister holds the one list of names that can be written.
// PC is added by hand since SetRegister refuses it.
bool IsRegisterName(const std::string& name) {
    TargetRegisters scratch;
    return name == "PC" || SetRegister(scratch, name, 0);
}

// Changes ASCII letters only and does not depend on the locale. OnEvaluate uses it on both sides
// of its comparison.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}
} // namespace

std::string CDapServer::OnScopes(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    // OnEvaluate lets a missing frame pass, but the scopes belong to one frame, so here it must be
    // given.
    if (arguments.find("frameId") == arguments.end()) {
        return "\"frameId\" fehlt";
    }
    int frame = 0;
    if (std::string error = CheckFrame(arguments, frame); !error.empty()) {
        return error;
    }
    json scopes = json::array();
    // Without debug information there are no source variables to list, and the client gets the
    // registers and perhaps the SFRs alone.
    if (!Info().Empty()) {
        // A caller's frame shows its locals in memory; those in registers or on the stack
        // are the callee's by now and say so.
        scopes.push_back({{"name", "Lokale Variablen"},
                          {"presentationHint", "locals"},
                          {"variablesReference", LocalsReference(frame)},
                          {"expensive", false}});
        scopes.push_back({{"name", "Globale Variablen"},
                          {"variablesReference", kGlobalsReference},
                          {"expensive", false}});
    }
    scopes.push_back(
        {{"name", "Register"},
         {"presentationHint", "registers"},
         {"variablesReference", kRegistersReference},
         {"namedVariables", std::size(kRegisterRows) + (m_engine->Capabilities().m_cycles ? 1 : 0)},
         {"expensive", false}});
    // Marked expensive so that a client does not open it unasked: showing the list reads the whole
    // SFR block from the target.
    if (m_sfrsLoaded) {
        scopes.push_back(
            {{"name", "SFR"}, {"variablesReference", kSfrReference}, {"expensive", true}});
    }
    body = {{"scopes", std::move(scopes)}};
    return {};
}

std::string CDapServer::OnVariables(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    int reference = 0;
    int start = 0;
    int count = 0;
    // The three numbers are read alike, and one that is not given keeps its zero. A count of zero
    // then means everything from start on.
    for (const auto& [name, value] :
         {std::pair<const char*, int*>{"variablesReference", &reference},
          {"start", &start},
          {"count", &count}}) {
        if (std::string error = IntegerArgument(arguments, name, 0, INT32_MAX, *value);
            !error.empty()) {
            return error;
        }
    }
    const bool hex = WantsHex(arguments);
    json variables = json::array();
    if (reference == kRegistersReference) {
        TargetRegisters registers;
        // Link results below zero are errors. Zero and above are not, which is why this file tests
        // for "< 0" throughout.
        if (const LinkResult result = m_engine->ReadRegisters(registers); result < 0) {
            return LinkText(result);
        }
        // The registers are read once for all rows, so the values belong together. Only the PC
        // comes from the session.
        for (const RegisterRow& row : kRegisterRows) {
            variables.push_back(
                {{"name", row.name},
                 {"value", Hex(RegisterValue(registers, m_pc, row.name), row.digits)},
                 {"evaluateName", row.name},
                 {"variablesReference", 0}});
        }
        // A target that counts machine cycles shows them since the reset and what the last
        // run or step took, in decimal.
        if (CycleCounts cycles; m_engine->ReadCycleCounts(cycles) == 1) {
            variables.push_back({{"name", "Zyklen"},
                                 {"value", std::to_string(cycles.m_sinceReset)},
                                 {"variablesReference", 0}});
            variables.push_back({{"name", "Zyklen seit Halt"},
                                 {"value", std::to_string(cycles.m_sinceStop)},
                                 {"variablesReference", 0}});
        }
    } else if (reference == kSfrReference && m_sfrsLoaded) {
        SfrBlock block{};
        if (const LinkResult result = m_engine->ReadSfrs(block); result < 0) {
            return LinkText(result);
        }
        // The block goes into m_sfrs, so the session's table holds the values last shown.
        // OnSetVariable keeps that table up to date after a write.
        TakeSfrBlock(m_sfrs, block);
        for (const SfrEntry& entry : m_sfrs) {
            // The first entry without a name ends the table.
            if (entry.m_name.empty()) {
                break;
            }
            variables.push_back({{"name", entry.m_name},
                                 {"value", Hex(entry.m_value, 2)},
                                 {"variablesReference", 0}});
        }
    } else {
        std::vector<VariableNode> nodes;
        // Locals, globals and the children of expanded variables come this way. So does the SFR
        // reference when no SFR file is loaded, and a reference nobody knows ends in the error.
        if (!SourceVariables(reference, hex, nodes)) {
            return "Unbekannte Variablenliste " + std::to_string(reference);
        }
        // The nodes are cut before VariablesOf turns them into JSON. With 10 nodes, start 4 and
        // count 3, from is 4 and to is 7, so nodes 4, 5 and 6 remain. A start past the end gives
        // an empty page.
        if (start > 0 || count > 0) {
            // Only the page asked for gets references of its own.
            const auto from = std::min(nodes.size(), static_cast<std::size_t>(start));
            const auto to = count > 0
                                ? std::min(nodes.size(), from + static_cast<std::size_t>(count))
                                : nodes.size();
            nodes = std::vector<VariableNode>(nodes.begin() + static_cast<std::ptrdiff_t>(from),
                                              nodes.begin() + static_cast<std::ptrdiff_t>(to));
            // The page is already cut. Without this reset the common paging below would skip start
            // entries a second time.
            start = 0;
            count = 0;
        }
        variables = VariablesOf(nodes);
    }
    // Only registers and SFRs still have a page to cut here. Their rows have no children, so
    // building all of them first costs no references. For the registers, start 2 and count 3 give
    // B, SP and DPTR.
    if (start > 0 || count > 0) {
        json page = json::array();
        for (std::size_t i = static_cast<std::size_t>(start);
             i < variables.size() && (count == 0 || page.size() < static_cast<std::size_t>(count));
             ++i) {
            page.push_back(variables[i]);
        }
        variables = std::move(page);
    }
    body = {{"variables", std::move(variables)}};
    return {};
}

std::string CDapServer::OnSetVariable(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    int reference = 0;
    if (std::string error =
            IntegerArgument(arguments, "variablesReference", 0, INT32_MAX, reference);
        !error.empty()) {
        return error;
    }
    const std::string name = arguments.value("name", std::string());
    const std::string text = arguments.value("value", std::string());
    // Source variables get the text unparsed, since what it may hold depends on the variable.
    // Registers and SFRs take plain numbers only.
    if (reference != kRegistersReference && reference != kSfrReference) {
        return SetSourceVariable(reference, name, text, body);
    }
    long long value = 0;
    if (!ParseNumber(text, value)) {
        return "Kein Zahlenwert: " + text;
    }
    if (reference == kRegistersReference && IsRegisterName(name)) {
        // PC and DPTR hold 16 bits, the others 8: 0x100 is accepted for DPTR and refused for A.
        // The test must come before the casts, which would cut the value silently.
        const bool wide = name == "PC" || name == "DPTR";
        if (value < 0 || value > (wide ? 0xFFFF : 0xFF)) {
            return "Wert außerhalb des Bereichs von " + name + ": " + text;
        }
        if (name == "PC") {
            // The program goes on from there; what was read at the old PC is stale.
            m_pc = static_cast<std::uint16_t>(value);
            // The session's PC and the stop noted in the engine must move together. OnGoto does
            // the same pair of steps.
            m_engine->NoteStop(StopReason::kPause, m_pc);
            // Variable references handed out before this point no longer lead to a node.
            m_nodes.clear();
        } else {
            // Registers are written as a whole set, so the current ones are read first. Otherwise
            // a change to A would overwrite the rest with whatever the fresh structure holds.
            TargetRegisters registers;
            if (const LinkResult result = m_engine->ReadRegisters(registers); result < 0) {
                return LinkText(result);
            }
            SetRegister(registers, name, static_cast<unsigned>(value));
            if (const LinkResult result = m_engine->WriteRegisters(registers); result < 0) {
                return LinkText(result);
            }
        }
        // The client shows this text in place of what was typed, so it has the form OnVariables
        // uses: the value 18 comes back as 0x12 for A and as 0x0012 for DPTR.
        body = {{"value", Hex(static_cast<unsigned>(value), wide ? 4 : 2)}};
        return {};
    }
    if (reference == kSfrReference && m_sfrsLoaded) {
        for (SfrEntry& entry : m_sfrs) {
            // An empty name in the request must not match an unused entry, hence the separate
            // test.
            if (entry.m_name.empty() || entry.m_name != name) {
                continue;
            }
            if (value < 0 || value > 0xFF) {
                return "Wert außerhalb des Bereichs von " + name + ": " + text;
            }
            const auto byte = static_cast<std::uint8_t>(value);
            // The target is written first. If that fails, m_sfrs keeps the old value and does not
            // show one the target never took.
            if (const LinkResult result = m_engine->WriteSfr(entry.m_address, byte); result < 0) {
                return LinkText(result);
            }
            entry.m_value = byte;
            body = {{"value", Hex(byte, 2)}};
            return {};
        }
    }
    // Reached for a name that is no register, for an SFR the table lacks, and for the SFR
    // reference when no table is loaded.
    return "Unbekannte Variable " + name;
}

std::string CDapServer::OnEvaluate(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    const std::string expression = arguments.value("expression", std::string());
    const std::string context = arguments.value("context", std::string());
    // A watch or hover that fails shows its error in place, not as a notification per stop.
    m_quietError = context == "watch" || context == "hover";
    int frame = 0;
    if (std::string error = CheckFrame(arguments, frame); !error.empty()) {
        return error;
    }
    const bool hex = WantsHex(arguments);
    // The program's own symbols come first, so a variable named like an SFR wins. The error is
    // kept, because it is also the answer when the SFR table has no match either.
    const std::string error = EvaluateSource(expression, hex, frame, body);
    if (error.empty() || !m_sfrsLoaded) {
        return error;
    }
    // The controller's SFR file names SFRs that a program without debug information lacks.
    const std::string name = Upper(expression);
    for (const SfrEntry& entry : m_sfrs) {
        if (entry.m_name.empty()) {
            break;
        }
        std::uint8_t value = 0;
        // The names are compared without regard to case, so "p1" finds "P1". Direct addresses
        // below 80h are RAM on this architecture, so entries there are passed over.
        if (Upper(entry.m_name) == name && entry.m_address >= 0x80) {
            // Reads this one SFR from the target instead of taking m_value, which may date from an
            // earlier stop.
            if (const LinkResult result = m_engine->ReadSfr(entry.m_address, value); result < 0) {
                return LinkText(result);
            }
            // With the value 31 the result is 0x1F in hex and 31 otherwise.
            body = {{"result", hex ? Hex(value, 2) : std::to_string(value)},
                    {"variablesReference", 0}};
            return {};
        }
    }
    return error;
}

std::string CDapServer::OnReadMemory(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    const std::string reference = arguments.value("memoryReference", std::string());
    MemorySpace space{};
    long long address = 0;
    // Takes the reference apart into space and address. The offset comes separately and is added
    // below, so the range can only be judged after the sum.
    if (!ParseMemoryReference(reference, space, address)) {
        return "Unbekannte Speicherreferenz " + reference + " (code, xdata oder idata)";
    }
    long long offset = 0;
    long long count = 0;
    if (std::string error = IntegerArgument(arguments, "offset", -0x10000LL, 0x10000LL, offset);
        !error.empty()) {
        return error;
    }
    if (std::string error = IntegerArgument(arguments, "count", 0LL, 0x10000LL, count);
        !error.empty()) {
        return error;
    }
    address += offset;
    const long long size = SpaceSize(space, m_args.m_chip);
    // An address outside the space is no error: the client is told that all bytes it asked for are
    // unreadable. A negative sum, such as 0x10 with offset -0x20, is reported as address 0.
    if (address < 0 || address >= size || count < 0) {
        body = {{"address", Hex(static_cast<unsigned>(std::max(address, 0LL)), 4)},
                {"unreadableBytes", std::max(count, 0LL)}};
        return {};
    }
    // The smallest of three limits wins: the request, the rest of the space and the limit per
    // request. In a 256-byte space, 0x20 bytes from 0xF0 become 16.
    std::vector<std::uint8_t> bytes(
        static_cast<std::size_t>(std::min({count, size - address, kMaxReadBytes})));
    const auto at = static_cast<std::uint16_t>(address);
    // Code comes as the program has it: from the downloaded image, never the monitor's patch.
    const LinkResult result = space == MemorySpace::Program ? m_engine->ReadCode(at, bytes)
                                                            : m_engine->ReadData(space, at, bytes);
    if (result < 0) {
        return LinkText(result);
    }
    body = {{"address", Hex(static_cast<unsigned>(address), 4)},
            {"data", Base64Encode(std::string(bytes.begin(), bytes.end()))}};
    // Counts only what lies past the end of the space. In the same example that is 0xF0 + 0x20 -
    // 0x100, again 16.
    if (address + count > size) {
        body["unreadableBytes"] = address + count - size;
    }
    return {};
}

std::string CDapServer::OnWriteMemory(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    const std::string reference = arguments.value("memoryReference", std::string());
    MemorySpace space{};
    long long address = 0;
    if (!ParseMemoryReference(reference, space, address)) {
        return "Unbekannte Speicherreferenz " + reference + " (code, xdata oder idata)";
    }
    // Refused before the data are looked at, so a write to code memory never reaches the engine.
    if (space == MemorySpace::Program) {
        return "Der Programmspeicher ist nur lesbar";
    }
    long long offset = 0;
    if (std::string error = IntegerArgument(arguments, "offset", -0x10000LL, 0x10000LL, offset);
        !error.empty()) {
        return error;
    }
    address += offset;
    std::string data;
    if (!Base64Decode(arguments.value("data", std::string()), data)) {
        return "Die Daten sind kein Base64";
    }
    const long long size = SpaceSize(space, m_args.m_chip);
    // Unlike a read, a write is not cut short: it fits as a whole or nothing is written. In a
    // 256-byte space, two bytes at 0xFE pass and three are refused.
    if (address < 0 || address + static_cast<long long>(data.size()) > size) {
        return "Adresse außerhalb des Speichers";
    }
    // WriteData takes bytes, while the decoder delivers a string.
    const std::vector<std::uint8_t> bytes(data.begin(), data.end());
    if (const LinkResult result =
            m_engine->WriteData(space, static_cast<std::uint16_t>(address), bytes);
        result < 0) {
        return LinkText(result);
    }
    body = {{"bytesWritten", data.size()}};
    // Tells the client that views of this memory are out of date. Reference and offset go back as
    // they came in, not as the computed address, so the client can match them to its own.
    SendEvent("memory",
              {{"memoryReference", reference}, {"offset", offset}, {"count", data.size()}});
    return {};
}

std::string CDapServer::OnDisassemble(const json& arguments, json& body) {
    if (std::string error = NeedStopped(); !error.empty()) {
        return error;
    }
    const std::string reference = arguments.value("memoryReference", std::string());
    long long base = 0;
    MemorySpace space = MemorySpace::Program;
    // A plain number is taken as a code address. Otherwise the text must be a memory reference,
    // and only one into code memory will do.
    if (!ParseNumber(reference, base) &&
        (!ParseMemoryReference(reference, space, base) || space != MemorySpace::Program)) {
        return "Keine Codeadresse: " + reference;
    }
    long long offset = 0;
    long long count = 0;
    long long skip = 0;
    // No more than a code space's worth each way: the work per request stays bounded.
    if (std::string error = IntegerArgument(arguments, "offset", -0x10000LL, 0x10000LL, offset);
        !error.empty()) {
        return error;
    }
    if (std::string error = IntegerArgument(arguments, "instructionCount", 0LL, 0x10000LL, count);
        !error.empty()) {
        return error;
    }
    if (std::string error =
            IntegerArgument(arguments, "instructionOffset", -0x10000LL, 0x10000LL, skip);
        !error.empty()) {
        return error;
    }
    // The sum may leave the code space on either side and is therefore clamped before it becomes a
    // 16-bit address: 0x10 with offset -0x20 starts at 0.
    base += offset;
    // Capped before anything uses it, so the placeholders and the decoded instructions together
    // stay within 4096 entries.
    count = std::min(count, 4096LL);
    // Instructions before the address: each step back finds the one that ends there.
    std::uint16_t start = static_cast<std::uint16_t>(std::clamp(base, 0LL, 0xFFFFLL));
    // Asked for before address 0, or further back than one request may read over the line
    // (the monitor's EPROM comes byte by byte): shown as invalid.
    long long missing = 0;
    // Adds up the bytes to fetch over all backward steps, so that the limit holds for the request
    // and not for each step.
    std::size_t fetched = 0;
    // Counts a negative skip up to zero, one instruction per round. From address 3 with skip -3
    // and a three-byte instruction at 0, the first step reaches 0 and leaves skip at -2. The loop
    // then ends with two instructions missing.
    for (; skip < 0; ++skip) {
        if (start == 0 || fetched > kMaxDisassembleFetch) {
            missing = -skip;
            break;
        }
        // An MCS-51 instruction has at most three bytes, so a step back looks no further than
        // that. Near the start there are fewer: from address 2 only the two bytes at 0 and 1
        // count.
        fetched += m_engine->CodeBytesToFetch(
            static_cast<std::uint16_t>(start >= 3 ? start - 3 : 0), start >= 3 ? 3 : start);
        start = PreviousInstruction(*m_engine, start);
    }
    // After an early break skip is still negative, and what is left of it already stands in
    // missing. Only a positive skip goes on from here.
    skip = std::max(skip, 0LL);
    const ChipType chip = m_args.m_chip;
    std::vector<DisasmLine> lines;
    // Instructions differ in length, so the way forward can only be found by decoding the ones to
    // be skipped.
    if (skip > 0) {
        if (const LinkResult result = Disassemble(*m_engine, chip, start,
                                                  static_cast<int>(std::min(skip, 4096LL)), lines);
            result < 0) {
            return LinkText(result);
        }
        // Goes on right after the last skipped instruction: one at 0x0100 with two bytes gives
        // 0x0102. If nothing was decoded, the address stays.
        start = lines.empty()
                    ? start
                    : static_cast<std::uint16_t>(lines.back().m_address + lines.back().m_length);
        // Only the end address was needed. The same vector takes the instructions that are really
        // shown.
        lines.clear();
    }
    json instructions = json::array();
    // The placeholders must come first, because the client goes by position in the list. With
    // count 4 and missing 2, two of them precede two decoded instructions.
    for (long long i = 0; i < missing && instructions.size() < static_cast<std::size_t>(count);
         ++i) {
        instructions.push_back(
            {{"address", "0x0000"}, {"instruction", "??"}, {"presentationHint", "invalid"}});
    }
    // The loop above stops at count, so this cannot go negative. At zero the placeholders fill the
    // answer and the target is not read.
    const int wanted = static_cast<int>(count) - static_cast<int>(instructions.size());
    if (wanted > 0) {
        if (const LinkResult result = Disassemble(*m_engine, chip, start, wanted, lines);
            result < 0) {
            return LinkText(result);
        }
    }
    for (const DisasmLine& line : lines) {
        json instruction = {{"address", AddressReference(line.m_address)},
                            {"instructionBytes", line.m_bytes},
                            {"instruction", line.m_text}};
        if (!line.m_label.empty()) {
            instruction["symbol"] = line.m_label;
        }
        // Only the first instruction of a source line carries the location, so the client does not
        // show the line again for each instruction that belongs to it.
        if (Info().IsLineStart(line.m_address)) {
            if (const CdbLine* source = Info().LineAt(line.m_address)) {
                instruction["location"] = SourceOf(source->file);
                instruction["line"] = LineToClient(source->line);
            }
        }
        instructions.push_back(std::move(instruction));
    }
    // Past FFFFh there is nothing; the client still gets as many as it asked for.
    while (instructions.size() < static_cast<std::size_t>(count)) {
        instructions.push_back(
            {{"address", "0xFFFF"}, {"instruction", "??"}, {"presentationHint", "invalid"}});
    }
    body = {{"instructions", std::move(instructions)}};
    return {};
}

} // namespace zandrel
