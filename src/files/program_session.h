#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

/// A breakpoint as a remembered session keeps it: where it stands (an address, a source line
/// or a routine's name, so that a program built anew gets it at the new address) and what it
/// asks for beyond stopping.
struct SessionBreakpoint {
    enum class Kind : std::uint8_t { kAddress, kLine, kFunction };
    Kind m_kind = Kind::kAddress;
    std::uint16_t m_address = 0; ///< kAddress
    std::string m_file;          ///< kLine: the source file as the debug file names it
    int m_line = 0;              ///< kLine
    std::string m_function;      ///< kFunction
    std::string m_condition;
    std::string m_hitCondition;
    std::string m_logMessage;

    bool operator==(const SessionBreakpoint&) const = default;
};

/// A window's place in the main window's client area, by the window's kind ("source",
/// "memory", ...); a kind open twice is there twice, oldest first.
struct WindowPlace {
    std::string m_name;
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;

    bool operator==(const WindowPlace&) const = default;
};

/// A data breakpoint as a session keeps it: the range as "IDATA:40-41" and the access as its
/// number (1 read, 2 write, 3 either); the debugger checks both when it sets it again.
struct SessionDataBreakpoint {
    std::string m_range;
    std::string m_access;

    bool operator==(const SessionDataBreakpoint&) const = default;
};

/// What the debugger remembers of one program between runs.
struct ProgramSession {
    std::vector<WindowPlace> m_windows;
    std::vector<SessionBreakpoint> m_breakpoints;
    std::vector<std::string> m_watches;
    std::vector<SessionDataBreakpoint> m_dataBreakpoints;

    bool operator==(const ProgramSession&) const = default;
};

} // namespace zandrel
