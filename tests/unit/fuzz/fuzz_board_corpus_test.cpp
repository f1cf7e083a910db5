#include "corpus_files.h"

#include "support/board_fuzz_harness.h"
#include "support/stimulus_fuzz_harness.h"

#include <gtest/gtest.h>

#include <random>

namespace zandrel {

namespace {

TEST(FuzzBoardCorpora, EveryInputKeepsThePromises) {
    for (const auto& [name, bytes] : CorpusFiles("board_input")) {
        EXPECT_EQ(FuzzBoardInput(bytes), "") << name;
    }
    for (const auto& [name, bytes] : CorpusFiles("emulator")) {
        EXPECT_EQ(FuzzEmulator(bytes), "") << name;
    }
    for (const auto& [name, bytes] : CorpusFiles("stimulus_file")) {
        EXPECT_EQ(FuzzStimulusFile(bytes), "") << name;
    }
    for (const auto& [name, bytes] : CorpusFiles("monitor")) {
        EXPECT_EQ(FuzzMonitor(bytes, ZANDREL_MONITOR_HEX), "") << name;
    }
}

TEST(FuzzBoardCorpora, RandomInputs) {
    std::mt19937 rng(2712);
    for (int i = 0; i < 300; ++i) {
        std::vector<std::uint8_t> input(rng() % 300);
        for (auto& b : input) {
            b = static_cast<std::uint8_t>(rng());
        }
        ASSERT_EQ(FuzzBoardInput(input), "") << i;
        ASSERT_EQ(FuzzEmulator(input), "") << i;
        ASSERT_EQ(FuzzStimulusFile(input), "") << i;
        if (i % 10 == 0) {
            ASSERT_EQ(FuzzMonitor(input, ZANDREL_MONITOR_HEX), "") << i;
        }
    }
}

} // namespace

} // namespace zandrel
