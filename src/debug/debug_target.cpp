/*
 * Default answers for the operations a back end may leave out. Most refuse with kNotSupported and
 * leave their output parameters untouched, while the board code access and StopAfterReport pass on
 * to the plain virtual operations, so a back end that overrides those gets matching behaviour
 * here.
 */
#include "debug/debug_target.h"

#include "debug/debug_result.h"

namespace zandrel {

LinkResult DebugTarget::StepBack(std::uint16_t&) {
    return debug_code::kNotSupported;
}

LinkResult DebugTarget::ReverseContinue(std::uint16_t&) {
    return debug_code::kNotSupported;
}

LinkResult DebugTarget::StepBackLine(const std::function<long(std::uint16_t)>&, std::uint16_t&) {
    return debug_code::kNotSupported;
}

std::string DebugTarget::TakeProgramOutput() {
    return {};
}

LinkResult DebugTarget::StopAfterReport(std::uint16_t& pc) {
    return Stop(pc);
}

LinkResult DebugTarget::SaveMachine(const std::string&) {
    return debug_code::kNotSupported;
}

LinkResult DebugTarget::LoadMachine(const std::string&, std::uint16_t&) {
    return debug_code::kNotSupported;
}

LinkResult DebugTarget::ReadCycleCounts(CycleCounts&) {
    return debug_code::kNotSupported;
}

LinkResult DebugTarget::ResetStopwatch() {
    return debug_code::kNotSupported;
}

LinkResult DebugTarget::SendProgramInput(std::string_view) {
    return debug_code::kNotSupported;
}

LinkResult DebugTarget::SetDataWatches(std::span<const MemoryWatch>) {
    return debug_code::kNotSupported;
}

// Matches the default SetDataWatches, which accepts no watch that could be hit.
std::vector<WatchHit> DebugTarget::DataHits() const {
    return {};
}

LinkResult DebugTarget::ReadBoardCode(std::uint16_t address, std::uint8_t& value) {
    return ReadMemory(MemorySpace::Program, address, value);
}

LinkResult DebugTarget::WriteBoardCode(std::uint16_t address, std::uint8_t value) {
    // Goes through external data because WriteMemory refuses the program space; the code RAM must
    // be writable that way.
    return WriteMemory(MemorySpace::ExternalData, address, value);
}

bool DebugTarget::DropBreakpoint(int) {
    // No table is touched, so each index counts as bad.
    return false;
}

void DebugTarget::ReplaceSavedBytes(int, const std::array<std::uint8_t, 3>&) {}

} // namespace zandrel
