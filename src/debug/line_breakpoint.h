#pragma once

#include "debug/debug_info.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zandrel {

/// A breakpoint on a source line goes on the line's first address; a line without code has
/// none and is refused with a message.
class CLineBreakpoint {
public:
    /// Returns true with the line's first address; false with the German refusal.
    static bool Resolve(const CDebugInfo& info, std::string_view file, int line,
                        std::uint16_t& address, std::string& error);
    /// The nearest line at or below line (within max lines) that has code, 0 if none: what a
    /// client that asks for a breakpoint on a blank line is offered instead.
    static int NextLineWithCode(const CDebugInfo& info, std::string_view file, int line,
                                int max = 20);
};

} // namespace zandrel
