// The "&Watch" menu: the SFR window and the memory dialog, and the requests they send.
#include "frame/main_frame.h"

#include "debug/debug_engine.h"

#include "dialogs/memory_dlg.h"
#include "files/sfr_file.h"
#include "frame/memory_views.h"
#include "link/target_link.h"
#include "ui/command_ids.h"
#include "ui/error_box.h"
#include "ui/message_boxes.h"
#include "ui/window_messages.h"
#include "views/sfr_wnd.h"

#include <QMdiArea>
#include <bitset>

#include <new>

namespace zandrel {

std::int16_t CMainFrame::LoadSfrFile(std::string path, SfrTable& table, std::int16_t& lineNumber) {
    return zandrel::LoadSfrFile(std::move(path), table, lineNumber);
}

void CMainFrame::OnSfrWindow() {
    const std::string fileName(Describe(m_chip).m_sfrFile);
    std::int16_t lineNumber = 0;
    const SfrLoadResult loaded = LoadSfrFile(m_programDir + fileName, m_sfrTable, lineNumber);
    if (loaded < 0) {
        ShowMessageBox(this, QString::fromStdString(SfrLoadErrorText(loaded, fileName, lineNumber)),
                       QStringLiteral("Fehler"), BoxIcon::Stop);
        return;
    }

    // An open window stays as it is, scroll position included.
    if (m_sfrWndOpen == 0) {
        auto* window = new (std::nothrow) CSfrWnd;
        if (window == nullptr) {
            ShowError(this, link_code::kOutOfMemory);
            return;
        }
        m_sfrWnd = window;
        connect(window, &CSfrWnd::SfrChanged, this, [this] { SendMessage(WM_SFR_CHANGED); });
        if (!window->Create(m_sfrTable, m_sfrWndRect, m_mdiArea)) {
            delete window;
            return;
        }
        m_sfrWndOpen = 1;
        connect(window, &CSfrWnd::Closed, this, [this] { m_sfrWndOpen = 0; });
    }
    RefreshSfrView();
}

void CMainFrame::RefreshSfrView() {
    if (m_sfrWndOpen == 0) {
        return;
    }
    SfrBlock block{};
    const LinkResult r = m_engine->FetchSfrBlock(block);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    TakeSfrBlock(m_sfrTable, block);
    std::bitset<256> changed;
    if (const auto& before = m_engine->Previous().m_sfrs) {
        for (std::size_t i = 0; i < block.size(); ++i) {
            changed[0x80 + i] = (*before)[i] != block[i];
        }
    }
    m_sfrWnd->SetChangedAddresses(changed);
    m_sfrWnd->Refresh(m_sfrTable);
}

void CMainFrame::ReopenSfrWindow() {
    if (m_sfrWndOpen == 0) {
        return;
    }
    // Destroyed through the client area at once; the window clears its open flag itself.
    CSfrWnd* window = m_sfrWnd;
    m_mdiArea->removeSubWindow(window);
    delete window;
    OnSfrWindow();
}

void CMainFrame::OnSfrChanged() {
    if (m_sfrWndOpen == 0) {
        return;
    }
    std::uint8_t value = 0;
    const std::int16_t index = m_sfrWnd->GetEditedEntry(value);
    if (index < 0 || static_cast<std::size_t>(index) >= m_sfrTable.size()) {
        return;
    }
    SfrEntry& entry = m_sfrTable[static_cast<std::size_t>(index)];
    const LinkResult r = m_engine->StoreSfr(entry.m_address, value);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    entry.m_value = value;
    RefreshViews();
}

void CMainFrame::OnWatchMemory() {
    CMemoryDlg dialog(nullptr);
    m_memoryDlg = &dialog;
    connect(&dialog, &CMemoryDlg::MemoryRead, this, [this] { SendMessage(WM_MEMORY_READ); });
    connect(&dialog, &CMemoryDlg::MemoryWrite, this, [this] { SendMessage(WM_MEMORY_WRITE); });
    connect(&dialog, &CMemoryDlg::DataBreakpointRequested, this,
            &CMainFrame::OnMemoryDataBreakpoint);
    dialog.SetDataBreakpointsAllowed(m_engine->Capabilities().m_dataBreakpoints);
    dialog.SetStartAddress(m_memoryAddress);
    SendMessage(WM_MEMORY_READ);
    if (dialog.DoModal() == IDOK) {
        m_memoryAddress = dialog.StartAddress();
    }
    RefreshViews();
    m_memoryDlg = nullptr;
}

void CMainFrame::OnWatchMemoryWindow() {
    if (m_memoryViews == nullptr) {
        m_memoryViews = new CMemoryViews(*m_engine, m_mdiArea, this);
        connect(m_memoryViews, &CMemoryViews::ValuesChanged, this, [this] { RefreshViews(); });
        connect(m_memoryViews, &CMemoryViews::WriteFailed, this,
                [this](LinkResult code) { ShowError(this, code); });
    }
    m_memoryViews->Open();
}

void CMainFrame::OnMemoryRead() {
    if (m_memoryDlg == nullptr) {
        return;
    }
    MemoryRows& rows = m_memoryDlg->Rows();
    std::uint16_t address = rows.m_startAddress;
    bool failed = false;
    // A failure ends the reading after the three reads of its row.
    for (std::size_t i = 0; i < rows.m_internal.size() && !failed; ++i) {
        if (address <= 0xFF) {
            const LinkResult r =
                m_engine->FetchByte(MemorySpace::InternalData, address, rows.m_internal[i]);
            if (r < 0) {
                ShowError(this, r);
                failed = true;
            }
        }
        LinkResult r = m_engine->FetchByte(MemorySpace::ExternalData, address, rows.m_external[i]);
        if (r < 0) {
            ShowError(this, r);
            failed = true;
        }
        r = m_engine->FetchByte(MemorySpace::Program, address, rows.m_program[i]);
        if (r < 0) {
            ShowError(this, r);
            failed = true;
        }
        address = static_cast<std::uint16_t>(address + 1);
    }
    MarkChangedMemory(rows);
}

void CMainFrame::MarkChangedMemory(MemoryRows& rows) {
    const auto mark = [&](MemorySpace space, const MemoryRows::Row& row, std::array<bool, 8>& out) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const auto a = static_cast<std::uint16_t>(rows.m_startAddress + i);
            if (space == MemorySpace::InternalData && a > 0xFF) {
                out[i] = false;
                continue;
            }
            out[i] = m_engine->MemoryChanged(space, a);
        }
    };
    mark(MemorySpace::InternalData, rows.m_internal, rows.m_internalChanged);
    mark(MemorySpace::ExternalData, rows.m_external, rows.m_externalChanged);
    mark(MemorySpace::Program, rows.m_program, rows.m_programChanged);
}

void CMainFrame::OnMemoryWrite() {
    if (m_memoryDlg == nullptr) {
        return;
    }
    std::int16_t space = 0;
    std::uint16_t address = 0;
    std::uint8_t value = 0;
    if (!m_memoryDlg->GetPendingChange(space, address, value)) {
        return;
    }
    LinkResult r = 1;
    if (space == 0) {
        r = m_engine->StoreByte(MemorySpace::InternalData,
                                static_cast<std::uint16_t>(address & 0xFF), value);
    } else if (space == 1) {
        r = m_engine->StoreByte(MemorySpace::ExternalData, address, value);
    }
    if (r < 0) {
        ShowError(this, r);
    }
}

} // namespace zandrel
