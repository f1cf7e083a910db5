#pragma once

#include "debug/target_memory.h"
#include "link/target_link.h"

#include <cstdint>
#include <optional>

/// The stopped program's memories for the source-level reading of one stop: the adapter's
/// session stands behind it. The SFR block is read once per stop.
class CDapTarget : public TargetMemory {
public:
    CDapTarget(CTargetLink& link, const std::uint16_t& pc) : m_link(link), m_pc(pc) {}

    LinkResult Read(MemorySpace space, std::uint16_t address, std::span<std::uint8_t> out) override;
    LinkResult Write(MemorySpace space, std::uint16_t address,
                     std::span<const std::uint8_t> bytes) override;
    LinkResult ReadSfr(std::uint8_t address, std::uint8_t& value) override;
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) override;
    std::uint16_t Pc() const override { return m_pc; }

    /// Forgets what was read: the program ran, or something was written behind its back.
    void NewStop() { m_sfrs.reset(); }

private:
    CTargetLink& m_link;
    const std::uint16_t& m_pc;
    std::optional<SfrBlock> m_sfrs;
};
