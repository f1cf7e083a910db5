#pragma once

#include "link/link_result.h"

#include <cstdint>
#include <optional>

namespace zandrel {

/// What line steps need of a session besides its memory: one instruction, and a run to an
/// address that ends only in the frame it started from. The debug engine stands behind it in
/// a session, an emulator in tests.
class StepControl {
public:
    virtual ~StepControl() = default;
    /// Executes one instruction at pc. Returns 1 with newPc, or the link's failure.
    virtual LinkResult Step(std::uint16_t pc, std::uint16_t& newPc) = 0;
    /// Lets the program run from pc until it reaches target with SP not above maxSp (an
    /// arrival in a deeper frame runs on). Returns 1 when it runs; the stop comes later and is
    /// handed to CLineStepper::Resume. Where it got there by single steps instead, stoppedAt
    /// holds where they ended (the target, or a user breakpoint or the step limit before it).
    virtual LinkResult RunTo(std::uint16_t pc, std::uint16_t target, std::uint8_t maxSp,
                             std::optional<std::uint16_t>& stoppedAt) = 0;
};

} // namespace zandrel
