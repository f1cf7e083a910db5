#include "files/baud_setting.h"

#include "link/baud_table.h"

#include <string>

namespace zandrel {

std::int16_t StoredBaudIndex(const ConfigRecord& record, const CSettingsStore& settings) {
    if (record.m_baudIndex != ConfigRecord{}.m_baudIndex) {
        return record.m_baudIndex;
    }
    const int faster = BaudIndexOf(settings
                                       .GetNumber(kBaudKey, BaudOfIndex(kRecordBaudIndexCount + 1),
                                                  BaudOfIndex(kBaudIndexCount))
                                       .value_or(0));
    return faster > kRecordBaudIndexCount ? static_cast<std::int16_t>(faster) : record.m_baudIndex;
}

void StoreBaudIndex(std::int16_t baudIndex, ConfigRecord& record, CSettingsStore& settings) {
    if (baudIndex > kRecordBaudIndexCount && baudIndex <= kBaudIndexCount) {
        record.m_baudIndex = ConfigRecord{}.m_baudIndex;
        settings.Set(kBaudKey, std::to_string(BaudOfIndex(baudIndex)));
        return;
    }
    record.m_baudIndex = baudIndex;
    settings.Remove(kBaudKey);
}

} // namespace zandrel
