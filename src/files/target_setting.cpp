/*
 * Keeps the choice of the simulator as one settings key; with any other value, or none, the
 * record's port counts.
 */
#include "files/target_setting.h"

namespace zandrel {

bool StoredSimulator(const CSettingsStore& settings) {
    return settings.Get(kTargetKey) == kSimulatorTarget;
}

void StoreSimulator(bool simulator, ConfigRecord& record, CSettingsStore& settings) {
    if (!simulator) {
        settings.Remove(kTargetKey);
        return;
    }
    record.m_port = ConfigRecord{}.m_port;
    settings.Set(kTargetKey, kSimulatorTarget);
}

} // namespace zandrel
