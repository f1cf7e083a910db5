#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace zandrel {

class CEmulator;

class CStateReader;
class CStateWriter;

/// The 80535's 8-bit A/D converter: a write to DAPR starts a conversion of the channel ADCON
/// selects; BSY is set while it runs, and after 13 machine cycles ADDAT holds the result, BSY
/// clears and IADC rises. With ADM set it converts again and again. DAPR sets the internal
/// reference voltages in sixteenths of the 5 V range (0 = full range).
class CAdConverter {
public:
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
    static constexpr std::uint64_t kConversionCycles = 13;

    void Reset() { m_doneCycle = kNever; }

    /// A write to DAPR.
    void Start(CEmulator& cpu);
    std::uint64_t NextEvent() const { return m_doneCycle; }
    /// Ends a conversion whose time has come.
    void Service(CEmulator& cpu, std::uint64_t now);

    /// Voltage at analog input `channel` (0 to 7) as a fraction of the 5 V range, 0 to 255.
    void SetInput(int channel, std::uint8_t level);
    std::uint8_t Input(int channel) const;

    /// The result for an input level with DAPR's internal references.
    static std::uint8_t Convert(std::uint8_t level, std::uint8_t dapr);

    /// Writes or reads back the state (emulator_state.cpp); load returns false when the
    /// buffer holds no valid state of this part.
    void Save(CStateWriter& out) const;
    bool Load(CStateReader& in);

private:
    std::array<std::uint8_t, 8> m_inputs{};
    std::uint64_t m_doneCycle = kNever;
};

} // namespace zandrel
