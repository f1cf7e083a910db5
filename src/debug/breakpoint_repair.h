#pragma once

#include "link/link_result.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zandrel {

class CProgramImage;
class DebugTarget;

/// Plants and lifts breakpoints through the target so that a lost reply byte never changes the
/// program: the monitor patches the code before it answers a planting and restores it before it
/// answers a lifting, so after a failure the board's code is read back and put right from the
/// program image. What could not be read back then is owed and checked at the next stop and
/// before the next run.
class CBreakpointRepair {
public:
    using Bytes = std::array<std::uint8_t, 3>;

    explicit CBreakpointRepair(DebugTarget& target) : m_target(&target) {}

    /// The target's SetBreakpoint. After a planting without its answer, a patch on the board is
    /// replaced by the image's bytes; saved bytes that are a patch left behind earlier are
    /// replaced by the image's too. image may be null (no program known on the board).
    LinkResult Plant(std::uint16_t address, const CProgramImage* image);
    /// The target's RemoveBreakpoint. A lifting without its answer whose bytes stand on the
    /// board nevertheless took effect: the slot goes and the result is 1.
    LinkResult Lift(int slot);
    /// After a continue or step at pc that failed without an answer: the link lifts a breakpoint
    /// around pc and plants it again, so it may be lifted on the board while the table holds it.
    /// Plants it anew then. Returns 1, or the link's failure.
    /// While the program may run, the check waits for the next stop.
    LinkResult Recheck(LinkResult failed, std::uint16_t pc, const CProgramImage* image,
                       bool programMayRun);
    /// Puts right what earlier repairs could not reach. Returns 1, or the link's failure (the
    /// rest stays owed).
    LinkResult Settle(const CProgramImage* image);
    /// Forgets what is owed (a download replaced the program).
    void Forget() { m_owed.clear(); }
    /// Returns the number of checks owed.
    std::size_t Owed() const { return m_owed.size(); }

    /// True when the 3 bytes are the monitor's patch: an LCALL into its EPROM below 8000h.
    static bool IsPatch(const Bytes& bytes);

private:
    enum class Debt {
        kPatch,   // a failed planting may have left the monitor's patch there
        kLifted,  // a failed lifting may have taken effect
        kPlanted, // the link's step out of it may have left it lifted
    };
    struct Owing {
        std::uint16_t m_address;
        Debt m_debt;
    };

    /// Reads the 3 bytes at address and writes the image's where the board has a patch.
    LinkResult Restore(std::uint16_t address, const CProgramImage& image);
    /// Reads back the breakpoint at address: where the board has its saved bytes, it is
    /// dropped from the table and, for kPlanted, planted anew. Returns 1 or the failure.
    LinkResult Verify(std::uint16_t address, Debt debt, const CProgramImage* image);
    int SlotAt(std::uint16_t address) const;
    void Owe(std::uint16_t address, Debt debt);
    /// Returns 1 with the 3 bytes at address as the board holds them, or the link's failure.
    LinkResult ReadBack(std::uint16_t address, Bytes& bytes);

    DebugTarget* m_target; // never null
    std::vector<Owing> m_owed;
};

} // namespace zandrel
