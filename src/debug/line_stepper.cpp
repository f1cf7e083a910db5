#include "debug/line_stepper.h"

#include "debug/call_stack.h"

#include <array>
#include <vector>

namespace zandrel {

namespace {

constexpr std::uint8_t kSp = 0x81;
constexpr std::uint8_t kLcall = 0x12;

// The target and length of a call at pc, or length 0 for any other instruction.
int CallAt(TargetMemory& memory, std::uint16_t pc, std::uint16_t& target) {
    std::array<std::uint8_t, 3> b{};
    if (memory.Read(MemorySpace::Program, pc, b) != 1) {
        return -1;
    }
    if (b[0] == kLcall) {
        target = static_cast<std::uint16_t>(b[1] << 8 | b[2]);
        return 3;
    }
    if ((b[0] & 0x1F) == 0x11) {
        target = static_cast<std::uint16_t>(((pc + 2) & 0xF800) | ((b[0] & 0xE0) << 3) | b[1]);
        return 2;
    }
    return 0;
}

} // namespace

CLineStepper::Outcome CLineStepper::Fail(std::string message, LinkResult result) {
    m_active = false;
    m_error = std::move(message);
    m_linkError = result;
    return Outcome::Failed;
}

LinkResult CLineStepper::ReadSp(std::uint8_t& sp) {
    return m_memory.ReadSfr(kSp, sp);
}

bool CLineStepper::Done(std::uint16_t pc) const {
    const CdbFunction* f = m_info.FunctionAt(pc);
    if (f != nullptr && f != m_startFunction) {
        return true; // returned into the caller: its line shows where the call came from
    }
    if (!m_info.IsLineStart(pc)) {
        return false;
    }
    const CdbLine* line = m_info.LineAt(pc);
    if (line == nullptr) {
        return false;
    }
    // Another line, or the same line entered again from its start (a loop on one line).
    return line->line != m_startLine || line->file != m_startFile || pc <= m_startPc;
}

// A function's first line record is its header, where the parameters are moved into place;
// a step into stops at its first statement instead, as the user would read it.
bool CLineStepper::EnteredPrologue(std::uint16_t pc) {
    const CdbFunction* f = m_info.FunctionAt(pc);
    const CdbLine* line = m_info.LineAt(pc);
    if (f == nullptr || line == nullptr || pc != f->start || f == m_startFunction) {
        return false;
    }
    bool later = false;
    for (const CdbLine& l : m_info.cLines) {
        if (!f->Contains(l.address)) {
            continue;
        }
        if (l.line < line->line) {
            return false; // pc's line is a statement already
        }
        later = later || (l.address > pc && l.line != line->line);
    }
    if (!later) {
        return false;
    }
    m_startFunction = f;
    m_startLine = line->line;
    m_startFile = line->file;
    m_startPc = pc;
    return true;
}

CLineStepper::Outcome CLineStepper::Begin(Kind kind, std::uint16_t& pc) {
    m_active = true;
    m_kind = kind;
    m_steps = 0;
    m_sliceLeft = m_sliceSteps;
    m_error.clear();
    m_linkError = 1;
    m_startPc = pc;
    m_startFunction = m_info.FunctionAt(pc);
    const CdbLine* line = m_info.LineAt(pc);
    m_startLine = line != nullptr ? line->line : 0;
    m_startFile = line != nullptr ? line->file : std::string();
    LinkResult r = ReadSp(m_startSp);
    if (r != 1) {
        return Fail("SP nicht lesbar", r);
    }
    if (kind == Kind::Out) {
        std::vector<StackFrame> frames;
        std::string note;
        r = CCallStack::Build(m_info, m_memory, frames, note);
        if (r != 1) {
            return Fail("Stapel nicht lesbar", r);
        }
        if (frames.size() < 2) {
            return Fail(m_startFunction != nullptr && m_startFunction->name == "main"
                            ? "main hat keinen Aufrufer."
                            : "Rücksprungadresse nicht sicher erkennbar.",
                        0);
        }
        // After the return the SP stands below the slot of the return address.
        std::optional<std::uint16_t> at;
        r = m_control.RunTo(pc, frames[1].pc, static_cast<std::uint8_t>(frames[1].returnSlot - 2),
                            at);
        return Ran(r, at, pc);
    }
    if (line == nullptr) {
        // No line information here: one instruction (a call run through on step over).
        std::uint16_t target = 0;
        const int call = CallAt(m_memory, pc, target);
        if (call > 0 && kind == Kind::Over) {
            std::optional<std::uint16_t> at;
            r = m_control.RunTo(pc, static_cast<std::uint16_t>(pc + call), m_startSp, at);
            if (r == 1 && at) {
                m_active = false;
            }
            return Ran(r, at, pc);
        }
        r = m_control.Step(pc, pc);
        m_active = false;
        return r == 1 ? Outcome::Stopped : Fail("Einzelschritt fehlgeschlagen", r);
    }
    return Advance(pc);
}

CLineStepper::Outcome CLineStepper::Ran(LinkResult result, std::optional<std::uint16_t> at,
                                        std::uint16_t& pc) {
    if (result != 1) {
        return Fail("Ausführung fehlgeschlagen", result);
    }
    if (!at) {
        return Outcome::Running;
    }
    // Got there by single steps: the step goes on from there at once.
    pc = *at;
    return Resume(pc);
}

CLineStepper::Outcome CLineStepper::Resume(std::uint16_t& pc) {
    if (!m_active) {
        return Outcome::Stopped;
    }
    m_sliceLeft = m_sliceSteps;
    if (m_kind == Kind::Out || Done(pc)) {
        m_active = false;
        return Outcome::Stopped;
    }
    return Advance(pc);
}

CLineStepper::Outcome CLineStepper::Continue(std::uint16_t& pc) {
    if (!m_active) {
        return Outcome::Stopped;
    }
    m_sliceLeft = m_sliceSteps;
    return Advance(pc);
}

CLineStepper::Outcome CLineStepper::Advance(std::uint16_t& pc) {
    while (m_steps < kMaxSteps) {
        if (m_sliceSteps > 0 && m_sliceLeft-- == 0) {
            return Outcome::Stepping;
        }
        std::uint16_t target = 0;
        const int call = CallAt(m_memory, pc, target);
        if (call < 0) {
            return Fail("Programmspeicher nicht lesbar", -1);
        }
        // Into enters a call whose target has line information, and runs through the rest.
        const bool withLines =
            call > 0 && (m_info.FunctionAt(target) != nullptr || m_info.IsLineStart(target));
        if (call > 0 && (m_kind == Kind::Over || !withLines)) {
            std::uint8_t sp = 0;
            const LinkResult r = ReadSp(sp);
            if (r != 1) {
                return Fail("SP nicht lesbar", r);
            }
            std::optional<std::uint16_t> at;
            const LinkResult run =
                m_control.RunTo(pc, static_cast<std::uint16_t>(pc + call), sp, at);
            return Ran(run, at, pc);
        }
        ++m_steps;
        const LinkResult r = m_control.Step(pc, pc);
        if (r != 1) {
            return Fail("Einzelschritt fehlgeschlagen", r);
        }
        if (Done(pc)) {
            if (EnteredPrologue(pc)) {
                continue;
            }
            m_active = false;
            return Outcome::Stopped;
        }
    }
    m_active = false;
    m_error = "Zeilenschritt nach " + std::to_string(kMaxSteps) + " Befehlen angehalten.";
    return Outcome::Stopped;
}

} // namespace zandrel
