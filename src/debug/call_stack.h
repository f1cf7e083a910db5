#pragma once

#include "debug/debug_info.h"
#include "debug/stack_frame.h"
#include "debug/target_memory.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

/// The call chain from the return addresses on the internal stack. The stack holds no frame
/// links, so each return address is searched downwards from SP: a pair of bytes whose address
/// follows an LCALL or ACALL. Where that call leads into the function the chain is in, the
/// frame is certain; otherwise it is marked uncertain, and where nothing fits the chain ends
/// with a note instead of a guess.
class CCallStack {
public:
    /// The deepest the search looks below SP.
    static constexpr int kMaxScan = 96;

    /// Returns 1 with frames filled (the stop's function first), or the link's failure.
    /// note tells why the chain ends early, empty when it reached main.
    static LinkResult Build(const CDebugInfo& info, TargetMemory& memory,
                            std::vector<StackFrame>& frames, std::string& note);

    /// The line of a frame in the list: function, file and line, address; "(unsicher)" where
    /// the frame was found by scanning only.
    static std::string FrameText(const StackFrame& frame);

    /// The lowest address the stack can reach: above every variable of internal data.
    static std::uint8_t StackBottom(const CDebugInfo& info);

    /// The functions that a call instruction ending at ret can lead to (the bytes may read as
    /// an LCALL and as an ACALL). Returns how many of targets it filled, 0 to 2.
    static int CallsBefore(TargetMemory& memory, std::uint16_t ret,
                           std::array<std::uint16_t, 2>& targets);
};

} // namespace zandrel
