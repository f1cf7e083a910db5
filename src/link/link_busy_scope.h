#pragma once

#include "link/target_link.h"

namespace zandrel {

/// Tells the busy observer of a long wait for as long as it lives, when active.
class CTargetLink::BusyScope {
public:
    BusyScope(CTargetLink& link, bool active) : m_link(link), m_active(active) {
        if (m_active) {
            m_link.BeginBusy();
        }
    }
    ~BusyScope() {
        if (m_active) {
            m_link.EndBusy();
        }
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    CTargetLink& m_link;
    bool m_active;
};

} // namespace zandrel
