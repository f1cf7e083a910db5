// libFuzzer target: the configuration and SFR files loaded and saved through a failing disk.
#include "support/data_file_fuzz_harness.h"

#include <cstdio>
#include <cstdlib>

using namespace zandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fault = FuzzDataFiles(std::span(data, size));
    if (!fault.empty()) {
        std::fprintf(stderr, "%s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
