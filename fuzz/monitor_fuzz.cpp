// libFuzzer target: the monitor firmware fed random command streams.
#include "support/board_fuzz_harness.h"

#include <cstdio>
#include <cstdlib>

using namespace zandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = FuzzMonitor(std::span(data, size), ZANDREL_MONITOR_HEX);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
