#pragma once

#include <string>

namespace zandrel {

/// Remembers, across adapter processes, that a session ended with a real board's program left
/// running: such a board's monitor hears nothing but the stop byte, so the next launch at the
/// same port gets no answer and can tell the user to press the board's reset. The mark is a
/// file in TMPDIR (else /tmp) named after the port.
class CLeftRunningMark {
public:
    static void Set(const std::string& port);
    static void Clear(const std::string& port);
    static bool IsSet(const std::string& port);

private:
    static std::string PathOf(const std::string& port);
};

} // namespace zandrel
