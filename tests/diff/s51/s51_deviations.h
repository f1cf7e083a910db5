#pragma once

#include <cstdint>

namespace zandrel {

/// One value on which s51 and our emulator disagree after an instruction or a program.
struct Disagreement {
    std::uint8_t opcode = 0; ///< the instruction (0 for whole programs)
    const char* what = "";   ///< "PC", "cycles", "iram", "sfr", "xram"
    unsigned address = 0;
    unsigned s51 = 0;
    unsigned ours = 0;
    std::uint8_t ourAcc = 0; ///< our accumulator afterwards
    /// For MOVC A,@A+PC and MOVC A,@A+DPTR: the sum before it is cut to 16 bits.
    std::uint32_t movcSum = 0;
    /// TMOD before the instruction ran.
    std::uint8_t tmod = 0;
    /// TMOD after the instruction ran (an instruction may itself switch the timer modes).
    std::uint8_t tmodAfter = 0;
};

/// Where s51 departs from the MCS-51 user's manual and our emulator follows the manual: returns
/// the manual's rule for the disagreement, or nullptr when it is not a known s51 deviation.
const char* S51Deviation(const Disagreement& d);

/// Where s51 takes an interrupt whose request flag an instruction set (SETB TF0, a write to
/// TCON): directly after that instruction, one instruction earlier than the manual's rule.
extern const char* const kS51SoftwareFlagRule;

} // namespace zandrel
