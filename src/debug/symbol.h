#pragma once

#include <cstdint>
#include <string>

namespace zandrel {

/// The address space a symbol lives in.
enum class SymbolKind : std::uint8_t {
    kCode,   ///< a label or function in code memory
    kData,   ///< internal RAM, directly addressed (00h-7Fh, or an SFR address)
    kIdata,  ///< internal RAM, indirectly addressed
    kXdata,  ///< external data RAM
    kBit,    ///< a bit address (00h-FFh)
    kSfr,    ///< a special function register of the controller
    kSfrBit, ///< a named bit of an SFR
    kNumber, ///< an assembler constant without a space
};

/// One name of the session.
struct Symbol {
    std::string m_name;
    std::uint16_t m_address = 0;
    SymbolKind m_kind = SymbolKind::kCode;
    std::string m_module;     ///< empty for globals and controller names
    std::uint16_t m_size = 0; ///< bytes of the variable or routine, 0 if no file says
};

} // namespace zandrel
