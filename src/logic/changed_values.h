#pragma once

#include "link/target_registers.h"
#include "logic/status_layout.h"

#include <bitset>
#include <optional>

namespace zandrel {

/// The register window's cells whose value differs from the previous stop (A to R7; the PC is
/// not a register of the set). Nothing is marked when the previous stop's values are unknown.
std::bitset<kRegisterFieldCount> ChangedRegisterFields(const std::optional<TargetRegisters>& before,
                                                       const TargetRegisters& now);

} // namespace zandrel
