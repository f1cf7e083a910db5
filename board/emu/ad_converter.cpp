#include "emu/ad_converter.h"

#include "emu/emulator.h"

#include <algorithm>
#include <cmath>

namespace zandrel {

namespace {
constexpr std::uint8_t kBsy = 0x10;
constexpr std::uint8_t kAdm = 0x08;
constexpr std::uint8_t kIadc = 0x01;
} // namespace

void CAdConverter::Start(CEmulator& cpu) {
    cpu.RawSfr(sfr::kAdcon) |= kBsy;
    m_doneCycle = cpu.Cycles() + kConversionCycles;
}

void CAdConverter::Service(CEmulator& cpu, std::uint64_t now) {
    if (m_doneCycle > now) {
        return;
    }
    std::uint8_t& adcon = cpu.RawSfr(sfr::kAdcon);
    cpu.RawSfr(sfr::kAddat) = Convert(m_inputs[adcon & 7], cpu.RawSfr(sfr::kDapr));
    cpu.RawSfr(sfr::kIrcon) |= kIadc;
    if (adcon & kAdm) {
        m_doneCycle += kConversionCycles;
    } else {
        adcon = static_cast<std::uint8_t>(adcon & ~kBsy);
        m_doneCycle = kNever;
    }
}

void CAdConverter::SetInput(int channel, std::uint8_t level) {
    if (channel >= 0 && channel < 8) {
        m_inputs[static_cast<std::size_t>(channel)] = level;
    }
}

std::uint8_t CAdConverter::Input(int channel) const {
    return channel >= 0 && channel < 8 ? m_inputs[static_cast<std::size_t>(channel)] : 0;
}

std::uint8_t CAdConverter::Convert(std::uint8_t level, std::uint8_t dapr) {
    // Internal ground and reference in sixteenths of the range; a reference nibble of 0 is 16.
    const int ground = (dapr & 0x0F) * 16;
    const int ref = ((dapr >> 4) == 0 ? 16 : (dapr >> 4)) * 16;
    if (ref <= ground) {
        return level >= ground ? 0xFF : 0x00;
    }
    const double scaled = (level * 256.0 / 255.0 - ground) * 255.0 / (ref - ground);
    return static_cast<std::uint8_t>(std::clamp(std::lround(scaled), 0L, 255L));
}

} // namespace zandrel
