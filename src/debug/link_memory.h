#pragma once

#include "debug/target_memory.h"
#include "link/target_link.h"

#include <cstdint>
#include <map>
#include <optional>

class CTargetLink;

/// The stopped program's memory straight through the link, for a front end without the
/// debug engine: each byte and the SFR block cross the line once per stop (Forget starts the
/// next stop), and code reads show the program's own bytes where the monitor's breakpoint
/// patches stand.
class CLinkMemory : public TargetMemory {
public:
    /// pc is the front end's PC, read at every call.
    CLinkMemory(CTargetLink& link, const std::uint16_t& pc) : m_link(link), m_pc(pc) {}

    void Forget();

    LinkResult Read(MemorySpace space, std::uint16_t address, std::span<std::uint8_t> out) override;
    LinkResult Write(MemorySpace space, std::uint16_t address,
                     std::span<const std::uint8_t> bytes) override;
    LinkResult ReadSfr(std::uint8_t address, std::uint8_t& value) override;
    LinkResult WriteSfr(std::uint8_t address, std::uint8_t value) override;
    std::uint16_t Pc() const override { return m_pc; }

    /// Link round trips so far (for the tests of how few there are).
    int RoundTrips() const { return m_roundTrips; }

private:
    CTargetLink& m_link;
    const std::uint16_t& m_pc;
    std::map<std::uint32_t, std::uint8_t> m_bytes; // space << 16 | address
    std::optional<SfrBlock> m_sfrs;
    int m_roundTrips = 0;
};
