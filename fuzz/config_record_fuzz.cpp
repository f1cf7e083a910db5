// libFuzzer target: the configuration record decoder on arbitrary bytes.
#include "files/config_record.h"

#include <cstdlib>

using namespace zandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ConfigRecord r = DecodeConfigRecord(std::span(data, size));
    if (r.m_port < 1 || r.m_port > 4 || r.m_baudIndex < 1 || r.m_baudIndex > 5 ||
        r.m_controllerType < 1 || r.m_controllerType > 3 || r.m_extension.size() > 3) {
        std::abort();
    }
    const ConfigRecord again = DecodeConfigRecord(EncodeConfigRecord(r));
    if (again.m_port != r.m_port || again.m_baudIndex != r.m_baudIndex ||
        again.m_controllerType != r.m_controllerType || again.m_extension != r.m_extension) {
        std::abort();
    }
    return 0;
}
