// libFuzzer target: the debug adapter's request handling, framed messages from a client, on
// the simulator with an example program.
#include "support/dap_fuzz_harness.h"

#include <cstdio>
#include <cstdlib>

using namespace zandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = FuzzDapRequests(std::span(data, size), ZANDREL_DAP_FUZZ_PROGRAM);
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
