#pragma once

#include "debug/debug_value.h"
#include "debug/value_access.h"

#include <string>
#include <string_view>

namespace zandrel {

/// Evaluates what a user types to watch or change at a stop: C names as they are in scope at
/// the PC, registers (A, B, SP, PSW, DPL, DPH, DPTR, R0-R7, PC), and the forms a[i], *p, s.f,
/// p->f; numbers (12, 0x1F, 1Fh) as constants and addresses with a space in front
/// (x:1234h external data, i:30h internal data, c:8000h code, s:90h SFR) as bytes there; and
/// C's operators on them (acc + 1, a[i] * 2, x == 3, !flag, &samples[1], (unsigned char)v),
/// whose results are constants.
class CExpressionEvaluator {
public:
    explicit CExpressionEvaluator(const CValueAccess& access) : m_access(access) {}

    /// Returns true with the object; false with a German message.
    bool Evaluate(std::string_view text, DebugValue& out, std::string& error) const;

private:
    class Parser;
    const CValueAccess& m_access;
};

} // namespace zandrel
