#pragma once

#include "debug/debug_info.h"
#include "debug/step_control.h"
#include "debug/target_memory.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zandrel {

/// Steps by C lines: into (instructions until the PC is at the start of another line, entering
/// calls of functions with line information and running through the others), over (every call
/// runs through, also recursive ones, since the run ends only in the starting frame) and out
/// (to the caller, at the return address). Runs through calls let the program go; the stop
/// they end in is handed back through Resume.
class CLineStepper {
public:
    enum class Kind { Into, Over, Out };
    enum class Outcome {
        Stopped,  // done, at pc
        Running,  // a run through a call goes on; hand its stop to Resume
        Stepping, // the slice of single steps is used up; call Continue for the next
        Failed,   // the link failed, or no line step is possible here (error holds why)
    };
    /// Instructions one line step executes one by one at most before it gives up.
    static constexpr int kMaxSteps = 20000;

    CLineStepper(const CDebugInfo& info, TargetMemory& memory, StepControl& control)
        : m_info(info), m_memory(memory), m_control(control) {}

    /// Makes each of Begin, Resume and Continue return Stepping after steps single steps, so
    /// that a caller's loop can hear of other things between slices; 0 (the default): no
    /// slices, a call goes on until the step ends or runs.
    void SetSliceSteps(int steps) { m_sliceSteps = steps; }

    /// Starts a line step at the stop's PC. pc holds the new PC when it returns Stopped.
    Outcome Begin(Kind kind, std::uint16_t& pc);
    /// Goes on after the run ended at pc (the frame's own arrival, not a user breakpoint).
    Outcome Resume(std::uint16_t& pc);
    /// Goes on with the single steps after Stepping, from pc.
    Outcome Continue(std::uint16_t& pc);
    /// Forgets a step that a user breakpoint or Stop ended.
    void Cancel() { m_active = false; }

    bool Active() const { return m_active; }
    const std::string& Error() const { return m_error; }
    LinkResult LinkError() const { return m_linkError; }

private:
    Outcome Advance(std::uint16_t& pc);
    /// After a run through a call: Running, or, where it got there at once (at), as Resume.
    Outcome Ran(LinkResult result, std::optional<std::uint16_t> at, std::uint16_t& pc);
    bool Done(std::uint16_t pc) const;
    bool EnteredPrologue(std::uint16_t pc);
    Outcome Fail(std::string message, LinkResult result);
    LinkResult ReadSp(std::uint8_t& sp);

    const CDebugInfo& m_info;
    TargetMemory& m_memory;
    StepControl& m_control;

    bool m_active = false;
    Kind m_kind = Kind::Into;
    int m_startLine = 0;
    std::string m_startFile;
    std::uint16_t m_startPc = 0;
    const CdbFunction* m_startFunction = nullptr;
    std::uint8_t m_startSp = 0;
    int m_steps = 0;
    int m_sliceSteps = 0;
    int m_sliceLeft = 0;
    std::string m_error;
    LinkResult m_linkError = 1;
};

} // namespace zandrel
