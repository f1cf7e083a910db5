#include "tracer.h"

#include "emu/emulator.h"
#include "emu/sfr_address.h"
#include "mcs51/sfr_names.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

namespace {

// Timer counts are stored only when a timer event updates them, so their stored bytes do not
// say what the instruction did; they are left out of the changes.
bool IsTimerCount(std::uint8_t address) {
    switch (address) {
    case 0x8A: // TL0
    case 0x8B: // TL1
    case 0x8C: // TH0
    case 0x8D: // TH1
    case 0xCC: // TL2
    case 0xCD: // TH2
        return true;
    default:
        return false;
    }
}

constexpr char kHex[] = "0123456789ABCDEF";

void AppendHexDigits(std::string& text, unsigned value, int digits) {
    char buffer[4];
    for (int i = digits - 1; i >= 0; --i, value >>= 4) {
        buffer[i] = kHex[value & 0xF];
    }
    text.append(buffer, static_cast<std::size_t>(digits));
}

void AppendHex(std::string& text, const char* name, unsigned value, int digits) {
    text += ' ';
    text += name;
    text += '=';
    AppendHexDigits(text, value, digits);
}

/// The start of a line: the cycle right-aligned in 10 columns, two blanks, the PC, two blanks.
void AppendHead(std::string& text, std::uint64_t cycle, std::uint16_t pc) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + cycle % 10);
        cycle /= 10;
    } while (cycle != 0);
    text.assign(n < 10 ? static_cast<std::size_t>(10 - n) : 0, ' ');
    while (n > 0) {
        text += digits[--n];
    }
    text += "  ";
    AppendHexDigits(text, pc, 4);
    text += "  ";
}

void Pad(std::string& text, std::size_t column) {
    if (text.size() < column) {
        text.append(column - text.size(), ' ');
    }
}

/// Calls f with each offset below count at which a and b differ, in rising order (count a
/// multiple of 8).
template <std::size_t N, typename F>
void ForEachDifference(const std::array<std::uint8_t, N>& a, const std::array<std::uint8_t, N>& b,
                       std::size_t count, F f) {
    for (std::size_t i = 0; i < count; i += 8) {
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        for (std::uint64_t d = x ^ y; d != 0;) {
            const int byte = __builtin_ctzll(d) / 8;
            f(i + static_cast<std::size_t>(byte));
            d &= ~(std::uint64_t{0xFF} << (8 * byte));
        }
    }
}

/// True while the CPU waits without instructions: idle, power-down, the watchdog's reset.
bool Asleep(const CEmulator& emu) {
    return emu.Idle() || emu.PoweredDown() || emu.InWatchdogReset();
}

} // namespace

CTracer::~CTracer() {
    Close();
}

int CTracer::Open(const std::string& path, std::uint64_t limit, std::string& error) {
    Close();
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = "Spur-Datei „" + path + "“ ist keine gewöhnliche Datei";
        return -1;
    }
    // Without blocking, so a FIFO or a device put there meanwhile cannot hang the board.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        error = "Spur-Datei „" + path + "“ lässt sich nicht anlegen: " + std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        error = "Spur-Datei „" + path + "“ ist keine gewöhnliche Datei";
        return -1;
    }
    if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, O_WRONLY) != 0 || !(m_file = fdopen(fd, "w"))) {
        error = "Spur-Datei „" + path + "“ lässt sich nicht schreiben: " + std::strerror(errno);
        close(fd);
        return -1;
    }
    std::setvbuf(m_file, nullptr, _IOFBF, 1 << 16);
    std::fprintf(m_file, "# Zyklus  PC    Bytes     Befehl                 Änderungen\n");
    m_path = path;
    m_limit = limit;
    m_lines = 0;
    m_waiting = false;
    m_disassembly.assign(0x10000, Disassembly{});
    m_line.reserve(4096);
    return 0;
}

void CTracer::Close() {
    if (m_file && m_waiting) {
        WriteWait(m_waitLastCycle, m_waitLast); // as far as it went
    }
    m_waiting = false;
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void CTracer::Take(const CEmulator& emu, State& state) {
    state.sfr = emu.SfrBytes();
    state.iram = emu.IramBytes();
}

void CTracer::AppendInstruction(const CEmulator& emu, std::uint16_t pc, std::size_t textColumn) {
    const std::uint8_t bytes[3] = {emu.Code(pc), emu.Code(static_cast<std::uint16_t>(pc + 1)),
                                   emu.Code(static_cast<std::uint16_t>(pc + 2))};
    Disassembly& d = m_disassembly[pc];
    if (d.length == 0 || !std::equal(bytes, bytes + 3, d.bytes)) {
        std::string text;
        d.length = static_cast<std::uint8_t>(emu.Disassemble(pc, text));
        d.textLength = static_cast<std::uint8_t>(std::min(text.size(), sizeof d.text));
        std::memcpy(d.text, text.data(), d.textLength);
        std::copy(bytes, bytes + 3, d.bytes);
    }
    for (int i = 0; i < d.length; ++i) {
        if (i) {
            m_line += ' ';
        }
        AppendHexDigits(m_line, d.bytes[i], 2);
    }
    Pad(m_line, textColumn);
    m_line.append(d.text, d.textLength);
}

void CTracer::AppendChanges(const State& before, const State& after, const CEmulator* emu) {
    std::string& changes = m_line;
    const auto sfrAt = [](const State& s, std::uint8_t address) { return s.sfr[address - 0x80u]; };
    if (sfrAt(before, sfr::kAcc) != sfrAt(after, sfr::kAcc)) {
        AppendHex(changes, "A", sfrAt(after, sfr::kAcc), 2);
    }
    if (sfrAt(before, sfr::kB) != sfrAt(after, sfr::kB)) {
        AppendHex(changes, "B", sfrAt(after, sfr::kB), 2);
    }
    if (sfrAt(before, sfr::kSp) != sfrAt(after, sfr::kSp)) {
        AppendHex(changes, "SP", sfrAt(after, sfr::kSp), 2);
    }
    if (sfrAt(before, sfr::kDpl) != sfrAt(after, sfr::kDpl) ||
        sfrAt(before, sfr::kDph) != sfrAt(after, sfr::kDph)) {
        AppendHex(changes, "DPTR", (sfrAt(after, sfr::kDph) << 8) | sfrAt(after, sfr::kDpl), 4);
    }
    // PSW with its parity bit, which follows A.
    const auto psw = [&](const State& s) {
        return (sfrAt(s, sfr::kPsw) & 0xFEu) |
               static_cast<unsigned>(__builtin_parity(sfrAt(s, sfr::kAcc)));
    };
    if (psw(before) != psw(after)) {
        AppendHex(changes, "PSW", psw(after), 2);
    }
    const int bank = static_cast<int>(psw(after) & 0x18);
    ForEachDifference(before.iram, after.iram, static_cast<std::size_t>(m_iramSize),
                      [&](std::size_t i) {
                          const int a = static_cast<int>(i);
                          changes += ' ';
                          if (a >= bank && a < bank + 8) {
                              changes += 'R';
                              changes += static_cast<char>('0' + a - bank);
                          } else {
                              changes += '[';
                              AppendHexDigits(changes, static_cast<unsigned>(a), 2);
                              changes += "h]";
                          }
                          changes += '=';
                          AppendHexDigits(changes, after.iram[i], 2);
                      });
    ForEachDifference(before.sfr, after.sfr, 128, [&](std::size_t i) {
        const auto address = static_cast<std::uint8_t>(0x80 + i);
        if (address == sfr::kAcc || address == sfr::kB || address == sfr::kSp ||
            address == sfr::kDpl || address == sfr::kDph || address == sfr::kPsw ||
            IsTimerCount(address)) {
            return;
        }
        changes += ' ';
        if (const char* known = SfrName(m_chip, address)) {
            changes += known;
        } else {
            changes += "SFR";
            AppendHexDigits(changes, address, 2);
            changes += 'h';
        }
        changes += '=';
        AppendHexDigits(changes, after.sfr[i], 2);
    });
    if (emu == nullptr) {
        return;
    }
    // External data: each address written, with its first old byte, where the byte changed.
    for (std::size_t n = 0; n < m_xdataWrites.size(); ++n) {
        const CEmulator::XdataWrite& w = m_xdataWrites[n];
        bool first = true;
        for (std::size_t k = 0; k < n && first; ++k) {
            first = m_xdataWrites[k].address != w.address;
        }
        const std::uint8_t now = emu->Xdata(w.address);
        if (first && now != w.old) {
            changes += " X[";
            AppendHexDigits(changes, w.address, 4);
            changes += "h]=";
            AppendHexDigits(changes, now, 2);
        }
    }
    m_xdataWrites.clear();
}

void CTracer::EndLine() {
    m_line.erase(m_line.find_last_not_of(' ') + 1);
    m_line += '\n';
    fwrite_unlocked(m_line.data(), 1, m_line.size(), m_file); // the board's one thread
    if (++m_lines >= m_limit) {
        std::fprintf(m_file, "# Ende der Spur nach %llu Zeilen (--trace-limit)\n",
                     static_cast<unsigned long long>(m_lines));
        m_waiting = false;
        Close();
    }
}

void CTracer::Write(const CEmulator& emu, std::uint64_t cycle, std::uint16_t pc, bool instruction,
                    bool interrupt, const State& before) {
    State& after = m_states[m_current ^ 1];
    Take(emu, after);
    AppendHead(m_line, cycle, pc);
    const std::size_t textColumn = m_line.size() + 10;
    if (instruction) {
        AppendInstruction(emu, pc, textColumn);
    }
    if (interrupt) {
        Pad(m_line, textColumn);
        if (instruction) {
            m_line += "; ";
        }
        m_line += "Interrupt: LCALL ";
        AppendHexDigits(m_line, emu.Pc(), 4);
        m_line += 'h';
    }
    Pad(m_line, textColumn + 22);
    AppendChanges(before, after, &emu);
    m_current ^= 1; // what it left is what the next step starts from
    EndLine();
}

void CTracer::WriteWait(std::uint64_t cycle, const State& end) {
    m_waiting = false;
    char head[96];
    std::snprintf(head, sizeof head, "%10llu  %04X            %s %llu Zyklen",
                  static_cast<unsigned long long>(m_waitStart), m_waitPc, m_waitName,
                  static_cast<unsigned long long>(cycle - m_waitStart));
    m_line.assign(head);
    Pad(m_line, 50);
    AppendChanges(m_waitBefore, end, nullptr);
    EndLine();
}

bool CTracer::Step(CEmulator& emu) {
    const std::uint64_t cycle = emu.Cycles();
    const std::uint16_t pc = emu.Pc();
    const bool asleep = Asleep(emu);
    m_chip = emu.Chip();
    m_iramSize = emu.IramSize();
    if (asleep && !m_waiting) {
        m_waiting = true;
        m_waitStart = cycle;
        m_waitPc = pc;
        m_waitName = emu.Idle()          ? "Leerlauf:"
                     : emu.PoweredDown() ? "Stromsparbetrieb:"
                                         : "Watchdog-Reset:";
        Take(emu, m_waitBefore);
    }
    const int spent = emu.Step();
    if (spent == CEmulator::kStepReserved) {
        m_xdataWrites.clear();
        return false;
    }
    const State& before = m_states[m_current];
    if (asleep && Asleep(emu)) {
        Take(emu, m_states[m_current]); // one more cycle of the wait
        return true;
    }
    if (m_waiting) {
        WriteWait(cycle, before); // the wait ended as this step began
        if (!active()) {
            return true;
        }
    }
    const bool interrupt = emu.LastStepWasInterrupt();
    // A request already due when the step began is called without an instruction.
    Write(emu, cycle, pc, !(interrupt && spent == 2), interrupt, before);
    return true;
}

RunResult CTracer::Run(CEmulator& emu, CTracer* tracer, std::uint64_t maxCycles) {
    const std::uint64_t start = emu.Cycles();
    const std::uint64_t end = start + maxCycles;
    bool first = true;
    RunResult stopped{StopReason::kCycleLimit, 0};
    if (tracer && tracer->active()) {
        // Between two runs the outside may have changed inputs; from here on only the steps.
        Take(emu, tracer->m_states[tracer->m_current]);
        emu.SetXdataWriteLog(&tracer->m_xdataWrites);
    }
    while (tracer && tracer->active() && emu.Cycles() < end) {
        if (!first && emu.IsBreakpoint(emu.Pc())) {
            stopped.reason = StopReason::kBreakpoint;
            break;
        }
        first = false;
        // A wait passes in one go up to what ends it.
        if (tracer->m_waiting && Asleep(emu) && emu.SkipIdleLoop(end) > 0) {
            Take(emu, tracer->m_states[tracer->m_current]);
            continue;
        }
        if (!tracer->Step(emu)) {
            stopped.reason = StopReason::kReservedOpcode;
            break;
        }
    }
    emu.SetXdataWriteLog(nullptr);
    if (tracer) {
        tracer->NoteWait(emu);
    }
    if (stopped.reason != StopReason::kCycleLimit) {
        return {stopped.reason, emu.Cycles() - start};
    }
    if (emu.Cycles() >= end) {
        return {StopReason::kCycleLimit, emu.Cycles() - start};
    }
    if (!first && emu.IsBreakpoint(emu.Pc())) {
        return {StopReason::kBreakpoint, emu.Cycles() - start};
    }
    const RunResult rest = emu.Run(end - emu.Cycles());
    return {rest.reason, emu.Cycles() - start};
}

void CTracer::NoteWait(const CEmulator& emu) {
    if (m_waiting) {
        m_waitLastCycle = emu.Cycles();
        Take(emu, m_waitLast);
    }
}

} // namespace zandrel
