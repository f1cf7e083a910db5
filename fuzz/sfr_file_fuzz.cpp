// libFuzzer target: the SFR definition parser on arbitrary file contents.
#include "files/sfr_file.h"

#include <cstdlib>

using namespace zandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SfrTable table;
    std::int16_t line = 0;
    const SfrLoadResult result =
        ParseSfrText(std::span(reinterpret_cast<const char*>(data), size), table, line);
    if (result != 1 && (result < -5 || result > -2)) {
        std::abort();
    }
    std::size_t used = 0;
    while (used < table.size() && !table[used].m_name.empty()) {
        if (table[used].m_name.size() > 10 || table[used].m_address == 0) {
            std::abort();
        }
        ++used;
    }
    for (std::size_t i = used; i < table.size(); ++i) {
        if (!table[i].m_name.empty() || table[i].m_address != 0) {
            std::abort();
        }
    }
    return 0;
}
