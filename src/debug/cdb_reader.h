#pragma once

#include "debug/debug_info.h"

#include <string>
#include <string_view>

namespace zandrel {

/// Reads the debug file that the C compiler writes with --debug (records M:, F:, S:, T:, L:).
/// A damaged or unknown record is skipped and counted; nothing in the text can crash it.
class CCdbReader {
public:
    /// Reads the file into info, and the frame pointer's address from the linker map beside
    /// it (the same name ending in .map) when there is one. Returns 1, or 0 if the file cannot
    /// be opened (info is then empty).
    static int ReadFile(const std::string& path, CDebugInfo& info);
    /// Takes the address of _bp from the text of a linker map. Returns true if it was there.
    static bool ReadFramePointer(std::string_view mapText, CDebugInfo& info);
    /// Reads the text of a debug file into info.
    static void ReadText(std::string_view text, CDebugInfo& info);

    /// Parses a type such as "({7}DA4d,STsample:S)" from its opening parenthesis; pos moves
    /// past the closing one. Returns false on anything malformed.
    static bool ParseType(std::string_view text, std::size_t& pos, CdbType& type);
};

} // namespace zandrel
