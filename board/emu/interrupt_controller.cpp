#include "emu/interrupt_controller.h"

#include "emu/emulator.h"

namespace zandrel {

namespace {

using u8 = std::uint8_t;

/// One interrupt source: where its request flags and its enable bit live, its priority group
/// (the IP bit, or the IP0/IP1 bit pair on the 80535), its vector, and which flag bits the
/// hardware clears when it vectors (edge-triggered INT0/INT1 are handled apart).
struct Source {
    u8 flagSfr;
    u8 flagMask;
    u8 enableSfr;
    u8 enableMask;
    u8 group;
    std::uint16_t vector;
    u8 clearMask;
};

// In the order the hardware polls them within one priority level.
constexpr Source k8051Sources[] = {
    {sfr::kTcon, 0x02, sfr::kIe, 0x01, 0, 0x0003, 0x00},  // INT0 (cleared when edge-triggered)
    {sfr::kTcon, 0x20, sfr::kIe, 0x02, 1, 0x000B, 0x20},  // timer 0
    {sfr::kTcon, 0x08, sfr::kIe, 0x04, 2, 0x0013, 0x00},  // INT1 (cleared when edge-triggered)
    {sfr::kTcon, 0x80, sfr::kIe, 0x08, 3, 0x001B, 0x80},  // timer 1
    {sfr::kScon, 0x03, sfr::kIe, 0x10, 4, 0x0023, 0x00},  // serial port: RI, TI
    {sfr::kT2con, 0xC0, sfr::kIe, 0x20, 5, 0x002B, 0x00}, // timer 2: TF2, EXF2 (8052)
};

constexpr Source k80535Sources[] = {
    {sfr::kTcon, 0x02, sfr::kIen0, 0x01, 0, 0x0003, 0x00},  // INT0
    {sfr::kIrcon, 0x01, sfr::kIen1, 0x01, 0, 0x0043, 0x00}, // A/D converter
    {sfr::kTcon, 0x20, sfr::kIen0, 0x02, 1, 0x000B, 0x20},  // timer 0
    {sfr::kIrcon, 0x02, sfr::kIen1, 0x02, 1, 0x004B, 0x02}, // INT2
    {sfr::kTcon, 0x08, sfr::kIen0, 0x04, 2, 0x0013, 0x00},  // INT1
    {sfr::kIrcon, 0x04, sfr::kIen1, 0x04, 2, 0x0053, 0x04}, // INT3
    {sfr::kTcon, 0x80, sfr::kIen0, 0x08, 3, 0x001B, 0x80},  // timer 1
    {sfr::kIrcon, 0x08, sfr::kIen1, 0x08, 3, 0x005B, 0x08}, // INT4
    {sfr::kScon, 0x03, sfr::kIen0, 0x10, 4, 0x0023, 0x00},  // serial port
    {sfr::kIrcon, 0x10, sfr::kIen1, 0x10, 4, 0x0063, 0x10}, // INT5
    {sfr::kIrcon, 0xC0, sfr::kIen0, 0x20, 5, 0x002B, 0x00}, // timer 2: TF2, EXF2
    {sfr::kIrcon, 0x20, sfr::kIen1, 0x20, 5, 0x006B, 0x20}, // INT6
};

struct SourceList {
    const Source* begin;
    int count;
};

SourceList SourcesOf(const ChipDescription& chip) {
    if (chip.m_80535Units) {
        return {k80535Sources, 12};
    }
    return {k8051Sources, chip.m_timer2 == Timer2Kind::kBaudGenerator ? 6 : 5};
}

int HighestLevel(u8 mask) {
    int level = -1;
    for (int i = 0; i < 4; ++i) {
        if (mask & (1u << i)) {
            level = i;
        }
    }
    return level;
}

} // namespace

void CInterruptController::Reset() {
    m_pending = false;
    m_hold = false;
    m_inService = 0;
    m_source = -1;
    m_eligible = 0;
}

void CInterruptController::Update(CEmulator& cpu) {
    Update(cpu, cpu.Cycles());
}

void CInterruptController::Update(CEmulator& cpu, std::uint64_t since) {
    Recompute(cpu, since);
    cpu.InterruptsChanged();
}

void CInterruptController::Recompute(CEmulator& cpu, std::uint64_t since) {
    const bool wasPending = m_pending;
    const int oldSource = m_source;
    m_pending = false;
    m_source = -1;
    if (!(cpu.RawSfr(sfr::kIe) & 0x80)) {
        return;
    }
    const SourceList list = SourcesOf(cpu.Features());
    const bool four = cpu.Features().m_80535Units;
    const u8 ip0 = cpu.RawSfr(four ? sfr::kIp0 : sfr::kIp);
    const u8 ip1 = four ? cpu.RawSfr(sfr::kIp1) : 0;
    int bestLevel = -1;
    for (int i = 0; i < list.count; ++i) {
        const Source& s = list.begin[i];
        if (!(cpu.RawSfr(s.flagSfr) & s.flagMask) || !(cpu.RawSfr(s.enableSfr) & s.enableMask)) {
            continue;
        }
        const int level = ((ip0 >> s.group) & 1) | (((ip1 >> s.group) & 1) << 1);
        if (level > bestLevel) {
            bestLevel = level;
            m_source = i;
        }
    }
    m_pending = m_source >= 0 && bestLevel > HighestLevel(m_inService);
    if (m_pending) {
        m_level = static_cast<u8>(bestLevel);
        if (!wasPending || m_source != oldSource) {
            m_eligible = since + 1;
        }
    }
}

std::uint16_t CInterruptController::Accept(CEmulator& cpu) {
    const Source& s = SourcesOf(cpu.Features()).begin[m_source];
    u8& flags = cpu.RawSfr(s.flagSfr);
    flags = static_cast<u8>(flags & ~s.clearMask);
    if (s.flagSfr == sfr::kTcon) {
        // Edge-triggered external requests are cleared on vectoring; level ones follow the pin.
        if (s.flagMask == 0x02 && (flags & 0x01)) {
            flags = static_cast<u8>(flags & ~0x02);
        } else if (s.flagMask == 0x08 && (flags & 0x04)) {
            flags = static_cast<u8>(flags & ~0x08);
        }
    }
    m_inService = static_cast<u8>(m_inService | (1u << m_level));
    const std::uint16_t vector = s.vector;
    Update(cpu);
    return vector;
}

void CInterruptController::Reti(CEmulator& cpu) {
    const int level = HighestLevel(m_inService);
    if (level >= 0) {
        m_inService = static_cast<u8>(m_inService & ~(1u << level));
    }
    Update(cpu);
}

} // namespace zandrel
