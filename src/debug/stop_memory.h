#pragma once

#include "debug/stop_state.h"
#include "debug/target_memory.h"

namespace zandrel {

/// A past stop's memories as far as that stop read them: what it did not read is not known,
/// and so is nothing written. Reading it costs no line time.
class CStopMemory : public TargetMemory {
public:
    /// stop must outlive the memory.
    explicit CStopMemory(const StopState& stop) : m_stop(stop) {}

    /// Returns 1, or -26 at the first byte the stop did not read.
    LinkResult Read(MemorySpace space, std::uint16_t address, std::span<std::uint8_t> out) override;
    /// Returns -26: a past stop is not changed.
    LinkResult Write(MemorySpace space, std::uint16_t address,
                     std::span<const std::uint8_t> bytes) override;
    LinkResult ReadSfr(std::uint8_t address, std::uint8_t& value) override;
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) override;
    std::uint16_t Pc() const override { return m_stop.m_pc; }

private:
    const StopState& m_stop;
};

} // namespace zandrel
