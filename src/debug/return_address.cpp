/*
 * Two plausibility checks for a return address, one on the stack pointer, one on the address
 * itself.
 */
#include "debug/return_address.h"

#include "debug/program_image.h"

namespace zandrel {

namespace return_address {

namespace {
constexpr std::uint8_t kFirstPushedByte = 0x08;
constexpr std::uint16_t kCodeRamStart = 0x8000;
} // namespace

bool StackHoldsOne(std::uint8_t sp) {
    // A first call fills 08h and 09h, so SP = 09h passes and 08h fails.
    return sp >= kFirstPushedByte + 1;
}

bool IsInProgram(std::uint16_t address, const CProgramImage* program) {
    return program != nullptr ? program->Has(address) : address >= kCodeRamStart;
}

} // namespace return_address

} // namespace zandrel
