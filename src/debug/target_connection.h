#pragma once

#include "mcs51/chip_type.h"

#include "debug/debug_target.h"
#include "debug/virtual_board.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace zandrel {

class CSimTarget;
class CTargetLink;

/// Returns 1..4 for "COM1".."COM4" (any case), else 0.
int ComPortNumber(const std::string& port);

/// Which board a session works on.
struct TargetChoice {
    enum class Kind { kPort, kVirtualBoard, kSimulator };
    Kind m_kind = Kind::kPort;
    std::string m_port = "COM1"; ///< kPort: COM1..COM4 or a device path
    ChipType m_chip = ChipType::k8051;
    int m_baud = 2400;
    int m_baudIndex = 2;                  ///< the link's index of m_baud
    std::vector<std::string> m_boardArgs; ///< extra options for the virtual board
    std::size_t m_historyBytes = 0;       ///< kSimulator: the history's budget, 0 the default
};

/// The one place where a session's board is chosen and opened: a port through the link's COMn
/// rule (a device path through a private COM1 link to it), or a virtual board started for the
/// session in a directory of its own, or the simulator in this process. Owns what it opened and
/// closes it again.
class CTargetConnection {
public:
    CTargetConnection() = default;
    ~CTargetConnection();
    CTargetConnection(const CTargetConnection&) = delete;
    CTargetConnection& operator=(const CTargetConnection&) = delete;

    /// Opens choice; programDir holds zandrel-board and the COMn links. Returns an empty text
    /// when the monitor answered (notes then says where, in German), else the German message;
    /// noAnswer tells a board that did not answer from a choice that could not be opened.
    std::string Open(const TargetChoice& choice, const std::string& programDir,
                     std::vector<std::string>& notes, bool& noAnswer);
    /// Closes everything; a virtual board ends.
    void Close();

    bool IsOpen() const { return m_target != nullptr; }
    DebugTarget& Target() { return *m_target; }
    /// The simulator when the session runs on it, else null.
    CSimTarget* Simulator() { return m_simulator; }
    /// The virtual board's output descriptor, -1 without one.
    int BoardOutputFd() const { return m_board.OutputFd(); }
    /// The lines the virtual board printed since the last call.
    std::vector<std::string> TakeBoardLines() { return m_board.TakeOutputLines(); }
    /// True when the session's virtual board has ended by itself.
    bool BoardEnded() { return m_virtual && !m_board.IsRunning(); }

private:
    CVirtualBoard m_board;
    std::string m_portDir; ///< the private COM1 link's directory, removed on Close
    std::unique_ptr<CTargetLink> m_link;
    std::unique_ptr<DebugTarget> m_target;
    bool m_virtual = false;
    CSimTarget* m_simulator = nullptr; ///< m_target, when it is the simulator
};

} // namespace zandrel
