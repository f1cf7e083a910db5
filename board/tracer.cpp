#include "tracer.h"

#include "emu/emulator.h"
#include "emu/sfr_address.h"
#include "mcs51/sfr_names.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void AppendHex(std::string& text, const char* name, unsigned value, int digits) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, " %s=%0*X", name, digits, value);
    text += buffer;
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
    return 0;
}

void CTracer::Close() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void CTracer::Take(const CEmulator& emu, State& state) {
    for (int a = 0; a < 128; ++a) {
        state.sfr[static_cast<std::size_t>(a)] = emu.storedSfr(static_cast<std::uint8_t>(0x80 + a));
    }
    for (int a = 0; a < 256; ++a) {
        state.iram[static_cast<std::size_t>(a)] = emu.iram(static_cast<std::uint8_t>(a));
    }
}

void CTracer::Write(const CEmulator& emu, std::uint64_t cycle, std::uint16_t pc, bool instruction,
                    bool interrupt, const State& before) {
    State after;
    Take(emu, after);
    std::string bytes;
    std::string text;
    if (instruction) {
        const int length = emu.disassemble(pc, text);
        for (int i = 0; i < length; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%s%02X", i ? " " : "",
                          emu.code(static_cast<std::uint16_t>(pc + i)));
            bytes += hex;
        }
    }
    if (interrupt) {
        char call[40];
        std::snprintf(call, sizeof call, "%sInterrupt: LCALL %04Xh", instruction ? "; " : "",
                      emu.pc());
        text += call;
    }

    std::string changes;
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
        AppendHex(changes, "DPTR", emu.dptr(), 4);
    }
    // PSW with its parity bit, which follows A.
    const auto parityOf = [](std::uint8_t a) { return static_cast<unsigned>(__builtin_parity(a)); };
    const unsigned pswBefore =
        (sfrAt(before, sfr::kPsw) & 0xFEu) | parityOf(sfrAt(before, sfr::kAcc));
    if (pswBefore != emu.psw()) {
        AppendHex(changes, "PSW", emu.psw(), 2);
    }
    const int bank = emu.psw() & 0x18;
    for (int a = 0; a < 256; ++a) {
        const auto i = static_cast<std::size_t>(a);
        if (before.iram[i] == after.iram[i]) {
            continue;
        }
        char name[8];
        if (a >= bank && a < bank + 8) {
            std::snprintf(name, sizeof name, "R%d", a - bank);
        } else {
            std::snprintf(name, sizeof name, "[%02Xh]", a);
        }
        AppendHex(changes, name, after.iram[i], 2);
    }
    for (int a = 0x80; a < 0x100; ++a) {
        const auto address = static_cast<std::uint8_t>(a);
        if (address == sfr::kAcc || address == sfr::kB || address == sfr::kSp ||
            address == sfr::kDpl || address == sfr::kDph || address == sfr::kPsw ||
            IsTimerCount(address) || sfrAt(before, address) == sfrAt(after, address)) {
            continue;
        }
        const char* known = SfrName(emu.chip(), address);
        char name[16];
        std::snprintf(name, sizeof name, "%s", known ? known : "");
        if (!known) {
            std::snprintf(name, sizeof name, "SFR%02Xh", a);
        }
        AppendHex(changes, name, sfrAt(after, address), 2);
    }
    char line[160];
    std::snprintf(line, sizeof line, "%10llu  %04X  %-8s  %-22s",
                  static_cast<unsigned long long>(cycle), pc, bytes.c_str(), text.c_str());
    std::string out = line + changes;
    out.erase(out.find_last_not_of(' ') + 1);
    out += '\n';
    std::fputs(out.c_str(), m_file);
    if (++m_lines >= m_limit) {
        std::fprintf(m_file, "# Ende der Spur nach %llu Zeilen (--trace-limit)\n",
                     static_cast<unsigned long long>(m_lines));
        Close();
    }
}

RunResult CTracer::Run(CEmulator& emu, CTracer* tracer, std::uint64_t maxCycles) {
    const std::uint64_t start = emu.cycles();
    const std::uint64_t end = start + maxCycles;
    bool first = true;
    while (tracer && tracer->active() && emu.cycles() < end) {
        if (!first && emu.isBreakpoint(emu.pc())) {
            return {StopReason::kBreakpoint, emu.cycles() - start};
        }
        first = false;
        const std::uint64_t cycle = emu.cycles();
        const std::uint16_t pc = emu.pc();
        Take(emu, tracer->m_before);
        const int spent = emu.step();
        if (spent == CEmulator::kStepReserved) {
            return {StopReason::kReservedOpcode, emu.cycles() - start};
        }
        const bool interrupt = emu.lastStepWasInterrupt();
        // A request already due when the step began is called without an instruction.
        tracer->Write(emu, cycle, pc, !(interrupt && spent == 2), interrupt, tracer->m_before);
    }
    if (emu.cycles() >= end) {
        return {StopReason::kCycleLimit, emu.cycles() - start};
    }
    if (!first && emu.isBreakpoint(emu.pc())) {
        return {StopReason::kBreakpoint, emu.cycles() - start};
    }
    const RunResult rest = emu.run(end - emu.cycles());
    return {rest.reason, emu.cycles() - start};
}
