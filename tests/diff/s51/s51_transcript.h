#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

/// The console output of one s51 batch run, cut into the output of each command.
/// s51 echoes every command it reads from its command file, which marks where the
/// output of the next command begins.
class S51Transcript {
public:
    S51Transcript(const std::vector<std::string>& commands, const std::string& output);

    /// Returns true when every command's echo was found in the output.
    bool Complete() const { return m_complete; }
    /// Output lines of command index (without its echo); empty when none.
    const std::vector<std::string>& Lines(size_t index) const;

    /// Bytes stop - start + 1 of a "dump" command; returns false when the output is short or
    /// malformed. Understands both plain hex lines and s51's one-line-per-named-SFR form.
    bool Dump(size_t index, unsigned start, unsigned stop, std::vector<uint8_t>& bytes) const;
    /// Values of the SFRs a "get sfr" command printed, one per line, by address; the addresses
    /// not printed keep -1.
    void NamedValues(size_t index, int (&values)[256]) const;
    /// Program counter and clock ticks of a "step" command.
    bool Step(size_t index, unsigned& pc, unsigned long& ticks) const;
    /// Program counter where a "run" command stopped.
    bool StopAddress(size_t index, unsigned& pc) const;
    /// Clock ticks since reset from a "state" command.
    bool TotalClocks(size_t index, unsigned long long& clocks) const;

private:
    std::vector<std::vector<std::string>> m_blocks;
    bool m_complete = false;
};

} // namespace zandrel
