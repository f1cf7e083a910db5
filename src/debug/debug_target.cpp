#include "debug/debug_target.h"

#include "debug/debug_result.h"

LinkResult DebugTarget::StepBack(std::uint16_t&) {
    return debug_code::kNotSupported;
}

LinkResult DebugTarget::ReadCycles(std::uint64_t&) {
    return debug_code::kNotSupported;
}
