#pragma once

#include "files/config_record.h"
#include "files/settings_store.h"

#include <string_view>

namespace zandrel {

/// The key of the settings file that names a target without a port; its one value so far.
inline constexpr std::string_view kTargetKey = "target";
inline constexpr std::string_view kSimulatorTarget = "simulator";

/// True when the settings choose the simulator instead of the record's port.
bool StoredSimulator(const CSettingsStore& settings);

/// Stores the choice: the simulator as the record's default port plus the key, so that a
/// reader of the record alone opens the port it would open without one; a port alone.
void StoreSimulator(bool simulator, ConfigRecord& record, CSettingsStore& settings);

} // namespace zandrel
