#pragma once

namespace zandrel {

// The private requests that child windows and dialogs send to the main window, synchronously
// and with no parameters, through CMainFrame::SendMessage.
inline constexpr unsigned WM_USER = 0x400;
inline constexpr unsigned WM_SFR_CHANGED = WM_USER + 100;       // the SFR window: write one SFR
inline constexpr unsigned WM_REGISTERS_CHANGED = WM_USER + 101; // the register window: write all
inline constexpr unsigned WM_PSW_CHANGED = WM_USER + 102;       // the register window: PSW only
inline constexpr unsigned WM_MEMORY_READ = WM_USER + 103;       // the memory dialog: fill rows
inline constexpr unsigned WM_MEMORY_WRITE = WM_USER + 104;      // the memory dialog: one byte

} // namespace zandrel
