// libFuzzer target: the debug engine over a line that loses reply bytes or is cut.
#include "support/engine_line_fuzz_harness.h"

#include <cstdio>
#include <cstdlib>

using namespace zandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = FuzzEngineLine(std::span(data, size));
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
