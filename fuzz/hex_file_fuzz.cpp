// libFuzzer target: HEX file check and download on arbitrary file contents.
#include "support/link_fuzz_harness.h"

#include <cstdio>
#include <cstdlib>

using namespace zandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = FuzzHexFile(std::span(data, size));
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
