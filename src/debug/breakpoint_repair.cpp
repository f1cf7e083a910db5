/*
 * Keeps the breakpoint table and the board's code memory in agreement when the link gives no
 * answer, so that nobody knows whether a patch was written or taken back. Planting, lifting and
 * rechecking first try to settle the doubt by reading the three bytes at the address. If that
 * fails as well, the address is noted as a debt, and Settle works off these debts later. The
 * program image, where it covers the address, tells which bytes really belong to the program.
 */
#include "debug/breakpoint_repair.h"

#include "debug/debug_target.h"
#include "debug/program_image.h"

namespace zandrel {

namespace {

constexpr std::uint8_t kLcall = 0x12;
using link_code::kNoAnswer;

// ImageBytes relies on this: all three bytes that a patch covers must be in the image. A null
// image simply counts as not known.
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
    // An LCALL is the opcode followed by the high and low byte of its target, so this matches
    // calls below 8000h: 12 00 30 is taken for a patch, 12 80 30 is not.
    return bytes[0] == kLcall && bytes[1] < 0x80;
}

LinkResult CBreakpointRepair::Plant(std::uint16_t address, const CProgramImage* image) {
    const LinkResult r = m_target->SetBreakpoint(address);
    const bool known = ImageHolds(image, address);
    if (r >= 0) {
        // A result of 0 or more is the slot of the new breakpoint.
        const Bytes saved = m_target->BreakpointTable().Slot(r).m_saved;
        // A patch nobody knew of stood there: its bytes are not the program's.
        if (known && IsPatch(saved) && saved != ImageBytes(*image, address)) {
            m_target->ReplaceSavedBytes(r, ImageBytes(*image, address));
        }
        return r;
    }
    // Without an answer the patch may stand on the board although the call failed, so the
    // program's bytes are put back now or owed. The caller gets the failure either way.
    if (r == kNoAnswer && known && Restore(address, *image) < 0) {
        Owe(address, Debt::kPatch);
    }
    return r;
}

LinkResult CBreakpointRepair::Lift(int slot) {
    const LinkResult r = m_target->RemoveBreakpoint(slot);
    // Only a lost answer leaves doubt. The slot is checked before it is used to look up the
    // address.
    if (r != kNoAnswer || slot < 0 || slot >= m_target->BreakpointTable().Count()) {
        return r;
    }
    const auto address =
        static_cast<std::uint16_t>(m_target->BreakpointTable().Slot(slot).m_address);
    // The null image suffices, because Verify needs one only to plant again, which it does not do
    // for a lifted breakpoint.
    const LinkResult checked = Verify(address, Debt::kLifted, nullptr);
    if (checked < 0) {
        Owe(address, Debt::kLifted);
        return r;
    }
    // Verify drops the entry when the board holds the program's bytes again, so a missing entry
    // means that the lifting succeeded after all.
    return SlotAt(address) < 0 ? 1 : r;
}

LinkResult CBreakpointRepair::Recheck(LinkResult failed, std::uint16_t pc,
                                      const CProgramImage* image, bool programMayRun) {
    if (failed != kNoAnswer) {
        return 1; // the line answered: the link's own rules hold
    }
    const CBreakpointTable& table = m_target->BreakpointTable();
    for (int slot = table.Count() - 1; slot >= 0; --slot) {
        const auto address = static_cast<std::uint16_t>(table.Slot(slot).m_address);
        // Asks whether pc lies within the three patched bytes. The 16-bit subtraction wraps: for a
        // breakpoint at 8030h, pc 8032h gives 2 and matches, while 802Fh gives FFFFh and does not.
        if (static_cast<std::uint16_t>(pc - address) <= 2) {
            // The board's code cannot be read back while the program may be running, so the check
            // is put off as a debt.
            const LinkResult r = programMayRun ? kNoAnswer : Verify(address, Debt::kPlanted, image);
            if (r < 0) {
                Owe(address, Debt::kPlanted);
            }
            return r;
        }
    }
    return 1;
}

LinkResult CBreakpointRepair::Settle(const CProgramImage* image) {
    std::vector<Owing> owed;
    // Moved to a local list, because the calls below may add new debts to m_owed while this loop
    // runs.
    owed.swap(m_owed);
    LinkResult first = 1;
    for (const Owing& o : owed) {
        LinkResult r = 1;
        if (o.m_debt != Debt::kPatch) {
            r = Verify(o.m_address, o.m_debt, image);
        } else if (ImageHolds(image, o.m_address)) { // else the program there is not known
            r = Restore(o.m_address, *image);
        }
        if (r < 0) {
            Owe(o.m_address, o.m_debt);
            // Remembers the first failure but goes on, so one address without an answer does not
            // hold up the others.
            if (first > 0) {
                first = r;
            }
        }
    }
    return first;
}

LinkResult CBreakpointRepair::Verify(std::uint16_t address, Debt debt, const CProgramImage* image) {
    const int slot = SlotAt(address);
    if (slot < 0) {
        return 1; // gone from the table meanwhile
    }
    const Bytes saved = m_target->BreakpointTable().Slot(slot).m_saved;
    Bytes board{};
    const LinkResult r = ReadBack(address, board);
    // Different bytes mean that the patch is still there, which is no failure.
    if (r < 0 || board != saved) {
        return r < 0 ? r : 1; // still planted as the table says
    }
    // The board holds the program's bytes: the lifting took effect, though its answer was
    // lost. A table that kept it would let the program run past it unseen.
    m_target->DropBreakpoint(slot);
    // This breakpoint was meant to stay, so it is planted afresh; for a lifted one, dropping the
    // entry completes the job.
    if (debt == Debt::kPlanted) {
        return Plant(address, image) < 0 ? kNoAnswer : 1;
    }
    return 1;
}

int CBreakpointRepair::SlotAt(std::uint16_t address) const {
    const CBreakpointTable& table = m_target->BreakpointTable();
    for (int slot = table.Count() - 1; slot >= 0; --slot) {
        if (table.Address(slot) == address) {
            return slot;
        }
    }
    return -1;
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
        // Writes only the bytes that differ from the program's.
        if (board[i] != program[i] &&
            m_target->WriteBoardCode(static_cast<std::uint16_t>(address + i), program[i]) < 0) {
            return kNoAnswer;
        }
    }
    return 1;
}

// On a failure the bytes may be partly filled, so callers must look at the result before using
// them.
LinkResult CBreakpointRepair::ReadBack(std::uint16_t address, Bytes& bytes) {
    for (std::uint16_t i = 0; i < 3; ++i) {
        const LinkResult r =
            m_target->ReadBoardCode(static_cast<std::uint16_t>(address + i), bytes[i]);
        if (r < 0) {
            return r;
        }
    }
    return 1;
}

// The same address may be owed for different reasons, but only once for each, so repeated failures
// do not make the list grow.
void CBreakpointRepair::Owe(std::uint16_t address, Debt debt) {
    for (const Owing& o : m_owed) {
        if (o.m_address == address && o.m_debt == debt) {
            return;
        }
    }
    m_owed.push_back({address, debt});
}

} // namespace zandrel
