#pragma once

#include <cstdint>

namespace zandrel {

class CProgramImage;

/// The checks before a step out: are the two bytes at SP-1 and SP a return address at all.
namespace return_address {

/// True when a return address can lie at SP-1 and SP: the stack starts above register bank 0
/// (SP 07h after reset), so below 09h nothing has been pushed.
bool StackHoldsOne(std::uint8_t sp);

/// True when a call or an interrupt can return to address: into the program, that is into
/// the image where one is known (program may be null), else into the code RAM from 8000h.
bool IsInProgram(std::uint16_t address, const CProgramImage* program);

} // namespace return_address

} // namespace zandrel
