#pragma once

#include "support/fake_serial_channel.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zandrel {

/// A monitor on the fake line that runs a program given as the path its PC takes: a list of
/// visits (PC and SP at each instruction, in execution order). A continue runs along the path
/// until a visit lands on a planted patch and reports it; a single step moves one visit on.
/// Breakpoints really patch its code memory, so a reader that shows the patch is caught; it
/// takes download records too. Like the monitor, it drops a command whose next byte does not
/// come within 100 ms (of the fake clock). What a real monitor would not accept it notes as a
/// complaint.
class FakeMonitor {
public:
    struct Visit {
        std::uint16_t m_pc;
        std::uint8_t m_sp;
    };
    static constexpr std::uint8_t kPatch[3] = {0x12, 0x07, 0x20}; // LCALL to the break entry

    explicit FakeMonitor(FakeSerialChannel& line);
    ~FakeMonitor();

    /// The program's path; the program stands at its first visit.
    void SetPath(std::vector<Visit> path);
    /// Puts bytes into code memory (and into the RAM seen as external data from 8000h).
    void LoadCode(std::uint16_t address, const std::vector<std::uint8_t>& bytes);
    std::array<std::uint8_t, 0x10000>& Code() { return m_code; }
    std::array<std::uint8_t, 256>& Iram() { return m_iram; }
    /// The nth (0-based) command with this byte from now on gets no answer at all.
    void FailNth(std::uint8_t command, int nth);
    /// The nth (0-based) byte the monitor sends from now on is lost on the line.
    void LoseReplyByte(int nth);
    /// From the nth (0-based) byte the monitor sends on, every one is lost (the line is cut).
    void CutReplies(int nth);
    /// The nth (0-based) byte the PC sends from now on never reaches the monitor.
    void LoseSentByte(int nth);
    /// Ends the losses of LoseReplyByte, CutReplies and LoseSentByte.
    void HealLine();
    /// Returns the number of bytes the PC has sent to the monitor (lost ones included).
    int SentBytes() const { return m_sentBytes; }
    /// Returns the number of bytes the monitor has sent (lost ones included).
    int ReplyBytes() const { return m_replyBytes; }
    /// Returns how often the command byte came.
    int Count(std::uint8_t command) const;
    /// Returns the number of patches in code memory.
    int Patches() const { return static_cast<int>(m_patches.size()); }
    bool Running() const { return m_running; }
    /// The reset button: the monitor starts anew, hears every command and knows no patch (the
    /// code under them stays as it was).
    void PressReset() {
        m_running = false;
        m_patches.clear();
    }
    std::uint16_t Pc() const { return m_path.empty() ? 0 : m_path[m_at].m_pc; }
    /// Returns what went against the monitor's rules (a step on a patch, a continue elsewhere
    /// than the program stands), empty when all was well.
    const std::vector<std::string>& Complaints() const { return m_complaints; }

private:
    void OnByte(std::uint8_t b);
    void Execute();
    void RunOn();
    void Reply(std::vector<int> bytes);
    std::size_t ArgumentCount() const;

    FakeSerialChannel& m_line;
    std::vector<Visit> m_path;
    std::size_t m_at = 0;
    bool m_running = false;
    std::array<std::uint8_t, 0x10000> m_code{};
    std::array<std::uint8_t, 256> m_iram{};
    std::map<std::uint16_t, std::array<std::uint8_t, 3>> m_patches;
    std::vector<std::uint8_t> m_command;
    std::map<std::uint8_t, int> m_counts;
    std::map<std::uint8_t, int> m_failAt;
    std::vector<std::string> m_complaints;
    int m_replyBytes = 0;
    int m_loseAt = -1;
    int m_cutAt = -1;
    int m_sentBytes = 0;
    int m_loseSentAt = -1;
    std::uint64_t m_lastByteMs = 0;
};

} // namespace zandrel
