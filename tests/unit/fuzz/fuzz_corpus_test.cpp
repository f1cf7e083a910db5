#include "corpus_files.h"

#include "support/dap_fuzz_harness.h"
#include "support/data_file_fuzz_harness.h"
#include "support/debug_file_fuzz_harness.h"
#include "support/engine_line_fuzz_harness.h"
#include "support/link_fuzz_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <span>

namespace zandrel {

namespace {

struct Target {
    const char* name;
    std::function<std::string(std::span<const std::uint8_t>)> check;
};

const Target kTargets[] = {
    {"hex_file", FuzzHexFile},
    {"link_replies", FuzzLinkReplies},
    {"data_files", FuzzDataFiles},
    {"engine_line", FuzzEngineLine},
    {"debug_files", FuzzDebugFiles},
    {"dap_requests",
     [](std::span<const std::uint8_t> data) {
         return FuzzDapRequests(data, ZANDREL_DAP_FUZZ_PROGRAM);
     }},
};

TEST(FuzzCorpora, EveryInputKeepsThePromises) {
    for (const Target& target : kTargets) {
        const auto files = CorpusFiles(target.name);
        EXPECT_GE(files.size(), 3u) << target.name;
        for (const auto& [name, bytes] : files) {
            EXPECT_EQ(target.check(bytes), "") << target.name << "/" << name;
        }
    }
}

TEST(FuzzCorpora, ShuffledCorpusInputsKeepThePromisesToo) {
    // Each input cut and changed a little: near neighbours of what the fuzzer kept.
    std::mt19937 rng(1312);
    for (const Target& target : kTargets) {
        for (auto [name, bytes] : CorpusFiles(target.name)) {
            for (int round = 0; round < 20; ++round) {
                std::vector<std::uint8_t> input = bytes;
                if (!input.empty()) {
                    input[rng() % input.size()] = static_cast<std::uint8_t>(rng());
                    input.resize(rng() % (input.size() + 1));
                }
                ASSERT_EQ(target.check(input), "") << target.name << "/" << name << " " << round;
            }
        }
    }
}

} // namespace

} // namespace zandrel
