#include "s51_deviations.h"

#include <cstring>

namespace zandrel {

const char* const kS51SoftwareFlagRule =
    "a request flag is sampled in one machine cycle and polled in the next; an instruction "
    "sets it in its last cycle, so one more instruction runs before the call, as for a flag "
    "the hardware sets; s51 calls the vector directly after the setting instruction";

const char* S51Deviation(const Disagreement& d) {
    // s51 keeps a parity bit written into PSW, and leaves it stale after some loads of A
    // (MOVX A,@Ri among them).
    if (std::strcmp(d.what, "sfr") == 0 && d.address == 0xD0 && (d.s51 ^ d.ours) == 0x01 &&
        (d.ours & 1u) == static_cast<unsigned>(__builtin_parity(d.ourAcc))) {
        return "P (PSW.0) is set and cleared by hardware each instruction cycle to the parity "
               "of the accumulator; writing PSW does not change it";
    }
    // s51 reads code past FFFFh as 00h instead of wrapping.
    if ((d.opcode == 0x83 || d.opcode == 0x93) && d.movcSum > 0xFFFF &&
        std::strcmp(d.what, "sfr") == 0 && d.address == 0xE0 && d.s51 == 0) {
        return "MOVC forms the code address as a 16-bit sum of A and PC or DPTR; a carry out "
               "of bit 15 is lost, so the address wraps to 0000h";
    }
    // s51 stops timer 1 while timer 0 is in mode 3 and TR1 is clear.
    const auto freeWith = [](std::uint8_t tmod) {
        return (tmod & 0x03) == 0x03 && (tmod & 0x30) != 0x30 && !(tmod & 0x40);
    };
    const bool timer1Free = freeWith(d.tmod) || freeWith(d.tmodAfter);
    if (std::strcmp(d.what, "sfr") == 0 && (d.address == 0x8B || d.address == 0x8D) && timer1Free) {
        return "with timer 0 in mode 3, TH0 takes TR1 and TF1 over, and timer 1 counts whenever "
               "it is not in mode 3 itself (switching it into mode 3 stops it)";
    }
    return nullptr;
}

} // namespace zandrel
