#include "debug/line_breakpoint.h"

namespace zandrel {

bool CLineBreakpoint::Resolve(const CDebugInfo& info, std::string_view file, int line,
                              std::uint16_t& address, std::string& error) {
    const auto addresses = info.AddressesOfLine(file, line);
    if (addresses.empty()) {
        error = "Zeile " + std::to_string(line) +
                " enthält keinen Code. Ein Breakpoint ist nur auf einer Zeile mit Code möglich.";
        return false;
    }
    address = addresses.front();
    return true;
}

int CLineBreakpoint::NextLineWithCode(const CDebugInfo& info, std::string_view file, int line,
                                      int max) {
    for (int l = line; l < line + max; ++l) {
        if (!info.AddressesOfLine(file, l).empty()) {
            return l;
        }
    }
    return 0;
}

} // namespace zandrel
