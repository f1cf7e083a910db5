#include "debug/breakpoint_repair.h"

#include "debug/debug_target.h"
#include "debug/program_image.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kLcall = 0x12;
using link_code::kNoAnswer;

bool ImageHolds(const CProgramImage* image, std::uint16_t address) {
    if (image == nullptr) {
        return false;
    }
    for (std::uint16_t i = 0; i < 3; ++i) {
        if (!image->Has(static_cast<std::uint16_t>(address + i))) {
            return false;
        }
    }
    return true;
}

CBreakpointRepair::Bytes ImageBytes(const CProgramImage& image, std::uint16_t address) {
    CBreakpointRepair::Bytes bytes{};
    for (std::uint16_t i = 0; i < 3; ++i) {
        bytes[i] = image.At(static_cast<std::uint16_t>(address + i));
    }
    return bytes;
}

} // namespace

bool CBreakpointRepair::IsPatch(const Bytes& bytes) {
    return bytes[0] == kLcall && bytes[1] < 0x80;
}

LinkResult CBreakpointRepair::Plant(std::uint16_t address, const CProgramImage* image) {
    const LinkResult r = m_target.SetBreakpoint(address);
    const bool known = ImageHolds(image, address);
    if (r >= 0) {
        const Bytes saved = m_target.BreakpointTable().Slot(r).m_saved;
        // A patch nobody knew of stood there: its bytes are not the program's.
        if (known && IsPatch(saved) && saved != ImageBytes(*image, address)) {
            m_target.ReplaceSavedBytes(r, ImageBytes(*image, address));
        }
        return r;
    }
    if (r == kNoAnswer && known && Restore(address, *image) < 0) {
        Owe(address);
    }
    return r;
}

LinkResult CBreakpointRepair::Lift(int slot) {
    const LinkResult r = m_target.RemoveBreakpoint(slot);
    if (r != kNoAnswer || slot < 0 || slot >= m_target.BreakpointTable().Count()) {
        return r;
    }
    const BreakpointSlot& entry = m_target.BreakpointTable().Slot(slot);
    Bytes board{};
    if (ReadBack(static_cast<std::uint16_t>(entry.m_address), board) < 0 ||
        board != entry.m_saved) {
        return r; // still planted, or not known: lifting again later is right either way
    }
    m_target.DropBreakpoint(slot);
    return 1;
}

LinkResult CBreakpointRepair::Recheck(LinkResult failed, std::uint16_t pc,
                                      const CProgramImage* image) {
    if (failed != kNoAnswer) {
        return 1; // the line answered: the link's own rules hold
    }
    const CBreakpointTable& table = m_target.BreakpointTable();
    for (int slot = table.Count() - 1; slot >= 0; --slot) {
        const BreakpointSlot entry = table.Slot(slot);
        const auto address = static_cast<std::uint16_t>(entry.m_address);
        if (static_cast<std::uint16_t>(pc - address) > 2) {
            continue;
        }
        Bytes board{};
        LinkResult r = ReadBack(address, board);
        if (r > 0 && board == entry.m_saved) {
            // Not planted: a table that says so would let the program run past it.
            m_target.DropBreakpoint(slot);
            r = Plant(address, image);
        }
        return r < 0 ? r : 1;
    }
    return 1;
}

LinkResult CBreakpointRepair::Settle(const CProgramImage* image) {
    std::vector<std::uint16_t> owed;
    owed.swap(m_owed);
    LinkResult first = 1;
    for (const std::uint16_t address : owed) {
        if (!ImageHolds(image, address)) {
            continue; // the program there is no longer known
        }
        const LinkResult r = Restore(address, *image);
        if (r < 0) {
            Owe(address);
            if (first > 0) {
                first = r;
            }
        }
    }
    return first;
}

LinkResult CBreakpointRepair::Restore(std::uint16_t address, const CProgramImage& image) {
    Bytes board{};
    if (ReadBack(address, board) < 0) {
        return kNoAnswer;
    }
    const Bytes program = ImageBytes(image, address);
    // Only the monitor's own patch is taken back: other bytes may be the program's own change.
    if (!IsPatch(board) || board == program) {
        return 1;
    }
    for (std::uint16_t i = 0; i < 3; ++i) {
        if (board[i] != program[i] &&
            m_target.WriteBoardCode(static_cast<std::uint16_t>(address + i), program[i]) < 0) {
            return kNoAnswer;
        }
    }
    return 1;
}

LinkResult CBreakpointRepair::ReadBack(std::uint16_t address, Bytes& bytes) {
    for (std::uint16_t i = 0; i < 3; ++i) {
        const LinkResult r =
            m_target.ReadBoardCode(static_cast<std::uint16_t>(address + i), bytes[i]);
        if (r < 0) {
            return r;
        }
    }
    return 1;
}

void CBreakpointRepair::Owe(std::uint16_t address) {
    if (std::find(m_owed.begin(), m_owed.end(), address) == m_owed.end()) {
        m_owed.push_back(address);
    }
}
