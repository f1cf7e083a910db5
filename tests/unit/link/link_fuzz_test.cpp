#include "support/link_fuzz_harness.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zandrel {

namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Valid files to start mutations from.
const char* const kSeeds[] = {
    ":03800000020030CB\n:02801000E4F5FF\n:00000001FF\n",
    "Kopf\r\n:10800000758160758920758DFD758BFDD28E3099E7\r\n:00000001FF\r\n",
    ":020000021000EC\n:0400000500008000F7\n:01802000227D\n:00000001FF\n:zz",
};

TEST(LinkFuzz, RandomAndDamagedHexFilesNeverCrashOrReachTheBoard) {
    std::mt19937 rng(20261222);
    std::uniform_int_distribution<int> byte(0, 255);
    const std::string alphabet = ":0123456789ABCDEFabcdef \r\n+-xG";
    for (int i = 0; i < 1500; ++i) {
        std::vector<std::uint8_t> data = Bytes(kSeeds[i % std::size(kSeeds)]);
        switch (i % 4) {
        case 0: // cut anywhere
            data.resize(static_cast<std::size_t>(rng() % (data.size() + 1)));
            break;
        case 1: // characters changed
            for (int k = 0; k < 3; ++k) {
                data[rng() % data.size()] =
                    static_cast<std::uint8_t>(alphabet[rng() % alphabet.size()]);
            }
            break;
        case 2: // characters inserted or removed
            if (rng() % 2 == 0) {
                data.insert(data.begin() + static_cast<long>(rng() % data.size()),
                            static_cast<std::uint8_t>(alphabet[rng() % alphabet.size()]));
            } else {
                data.erase(data.begin() + static_cast<long>(rng() % data.size()));
            }
            break;
        default: // noise
            data.resize(rng() % 400);
            for (auto& b : data) {
                b = static_cast<std::uint8_t>(rng() % 3 == 0 ? byte(rng)
                                                             : alphabet[rng() % alphabet.size()]);
            }
            break;
        }
        ASSERT_EQ(FuzzHexFile(data), "") << "case " << i;
    }
}

TEST(LinkFuzz, RandomRepliesFromTheLineNeverCrashOrHang) {
    std::mt19937 rng(4711);
    for (int i = 0; i < 1000; ++i) {
        std::vector<std::uint8_t> data(rng() % 600);
        for (auto& b : data) {
            b = static_cast<std::uint8_t>(rng());
        }
        // Replies that look like a monitor's acknowledgements reach the deeper paths.
        for (std::size_t k = 0; k + 1 < data.size(); k += 7) {
            data[k + 1] = "UK1\xBB\x80"[rng() % 5];
        }
        ASSERT_EQ(FuzzLinkReplies(data), "") << "case " << i;
    }
}

} // namespace

} // namespace zandrel
