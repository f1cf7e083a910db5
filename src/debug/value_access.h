#pragma once

#include "debug/debug_info.h"
#include "debug/debug_value.h"
#include "debug/target_memory.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandrel {

/// Finds, reads and writes the values of the program's C objects through the target memory:
/// where a symbol lives at a PC (register locals in the bank of their function), array
/// elements, structure members and pointer targets.
class CValueAccess {
public:
    CValueAccess(const CDebugInfo& info, TargetMemory& memory) : m_info(info), m_memory(memory) {}
    /// The values as a caller's frame standing at callerPc sees them: its locals in memory
    /// are read at their place; those in registers or on the reentrant stack belong to the
    /// callee by now and are unavailable.
    CValueAccess(const CDebugInfo& info, TargetMemory& memory, std::uint16_t callerPc)
        : m_info(info), m_memory(memory), m_callerPc(callerPc) {}

    /// The PC whose scope names resolve in: the stop's, or the caller frame's.
    std::uint16_t ScopePc() const { return m_callerPc ? *m_callerPc : m_memory.Pc(); }

    /// The value of a symbol; its place is Unknown (with the reason) where the debug file
    /// does not say it.
    DebugValue FromSymbol(const CdbSymbol& symbol) const;

    /// Reads the value's bytes (a bit gives one byte 0 or 1). Returns 1, a link failure, or 0
    /// when the place is unknown (error filled in each failing case).
    LinkResult Read(const DebugValue& value, std::vector<std::uint8_t>& bytes,
                    std::string& error) const;
    /// Writes the bytes of a scalar; a bit field is merged into the bytes it shares.
    LinkResult Write(const DebugValue& value, const std::vector<std::uint8_t>& bytes,
                     std::string& error) const;

    /// The element index of an array, or what a pointer points to plus index elements.
    bool Index(const DebugValue& value, std::int64_t index, DebugValue& out,
               std::string& error) const;
    bool Member(const DebugValue& value, std::string_view name, DebugValue& out,
                std::string& error) const;
    bool Deref(const DebugValue& value, DebugValue& out, std::string& error) const;

    /// The parts shown below a value: elements, members, or a pointer's target ("*").
    std::vector<std::pair<std::string, DebugValue>> Children(const DebugValue& value) const;
    bool HasChildren(const DebugValue& value) const;

    /// A type with the size of a structure filled in where the record left it open.
    CdbType Sized(CdbType type) const;

    const CDebugInfo& Info() const { return m_info; }
    TargetMemory& Memory() const { return m_memory; }

private:
    const CDebugInfo& m_info;
    TargetMemory& m_memory;
    std::optional<std::uint16_t> m_callerPc;
};

} // namespace zandrel
