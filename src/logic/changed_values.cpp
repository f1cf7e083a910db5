#include "logic/changed_values.h"

namespace zandrel {

std::bitset<kRegisterFieldCount> ChangedRegisterFields(const std::optional<TargetRegisters>& before,
                                                       const TargetRegisters& now) {
    std::bitset<kRegisterFieldCount> changed;
    if (!before) {
        return changed;
    }
    changed[kFieldA] = before->m_a != now.m_a;
    changed[kFieldB] = before->m_b != now.m_b;
    changed[kFieldSp] = before->m_sp != now.m_sp;
    changed[kFieldDptr] = before->m_dptr != now.m_dptr;
    changed[kFieldPsw] = before->m_psw != now.m_psw;
    for (int n = 0; n < 8; ++n) {
        changed[static_cast<std::size_t>(kFieldR0 + n)] =
            before->m_r[static_cast<std::size_t>(n)] != now.m_r[static_cast<std::size_t>(n)];
    }
    return changed;
}

} // namespace zandrel
