#include "emu/serial_line.h"

#include <gtest/gtest.h>

namespace zandrel {

namespace {

TEST(SerialLine, FramesAreStartDataLsbFirstAndStop) {
    CSerialLine line;
    ASSERT_EQ(line.Send(0x01, 10, 100), 100);
    EXPECT_EQ(line.Level(99), 1);
    EXPECT_EQ(line.Level(105), 0); // start bit
    EXPECT_EQ(line.Level(115), 1); // data bit 0
    EXPECT_EQ(line.Level(125), 0); // data bit 1
    EXPECT_EQ(line.Level(195), 1); // stop bit
    EXPECT_EQ(line.Level(200), 1); // idle
    EXPECT_EQ(line.LineEnd(), 200);
    // The next frame follows the stop bit even when asked for earlier.
    EXPECT_EQ(line.Send(0x02, 10, 150), 200);
}

TEST(SerialLine, ReceiverAtTheSameRateReadsEveryByte) {
    CSerialLine line;
    for (int b = 0; b < 256; ++b) {
        line.Send(static_cast<std::uint8_t>(b), 104.1666, 0);
    }
    double from = 0;
    for (int b = 0; b < 256; ++b) {
        CSerialLine::Received r;
        ASSERT_TRUE(line.Receive(from, 104.1666, 8, r));
        EXPECT_EQ(r.data, b);
        EXPECT_EQ(r.stopBit, 1);
        from = r.doneTime;
    }
    CSerialLine::Received r;
    EXPECT_FALSE(line.Receive(from, 104.1666, 8, r));
}

TEST(SerialLine, FasterSenderIsMisreadTheSameWayEveryTime) {
    CSerialLine line;
    line.Send(0x00, 48, 0); // 19200 against a receiver at 9600 (96 cycles a bit)
    CSerialLine::Received r;
    ASSERT_TRUE(line.Receive(0, 96, 8, r));
    // The host frame lasts five receiver bits: from data bit 3 on the receiver reads the stop bit
    // and the idle line, all ones.
    EXPECT_EQ(r.data, 0xF8);
    EXPECT_EQ(r.stopBit, 1);
    CSerialLine::Received again;
    ASSERT_TRUE(line.Receive(0, 96, 8, again));
    EXPECT_EQ(again.data, r.data);
}

TEST(SerialLine, NinthBitFramesAndDiscarding) {
    CSerialLine line;
    line.Send(0x80, 10, 0, true, 0);
    CSerialLine::Received r;
    ASSERT_TRUE(line.Receive(0, 10, 9, r));
    EXPECT_EQ(r.data, 0x80);
    EXPECT_EQ(r.ninthBit, 0);
    EXPECT_EQ(r.stopBit, 1);
    line.DiscardBefore(110);
    EXPECT_TRUE(line.Empty());
}

TEST(SerialLine, ThreeSamplesOutvoteAGlitch) {
    CSerialLine line;
    // Sixteen host bits to one receiver bit: the start check samples the host's data bit 6 (1),
    // data bit 7 (0) and the stop bit (1); two ones make it a false start.
    line.Send(0x40, 1, 0);
    CSerialLine::Received r;
    EXPECT_FALSE(line.Receive(0, 16, 8, r));
    CSerialLine clean;
    clean.Send(0x00, 1, 0); // data bits 6 and 7 low: two zeros confirm the start
    EXPECT_TRUE(clean.Receive(0, 16, 8, r));
}

TEST(SerialLine, FalseStartIsSkipped) {
    CSerialLine line;
    // A frame read at a rate four times slower: the start bit is over before its middle.
    line.Send(0xFF, 10, 0);
    CSerialLine::Received r;
    EXPECT_FALSE(line.Receive(0, 40, 8, r));
}

TEST(SerialLine, ASearchResumedWhereAFruitlessOneStoppedFindsWhatAFullOneFinds) {
    struct Case {
        double hostBit;
        std::uint8_t first;  ///< queued before the fruitless search
        std::uint8_t second; ///< queued after it
        double receiverBit;
    };
    const Case cases[] = {
        {10, 0xFF, 0xFF, 40}, // false starts only
        {10, 0xFF, 0x00, 40}, // false starts, then a frame
        {1, 0x00, 0x00, 24},  // the start check reads past the line end: the next frame decides
        {10, 0xFF, 0x00, 10}, // a frame in the first part after all
    };
    for (const Case& c : cases) {
        CSerialLine line;
        for (int i = 0; i < 50; ++i) {
            line.Send(c.first, c.hostBit, 0);
        }
        CSerialLine::Received r;
        double resume = -1;
        const bool early = line.Receive(0, c.receiverBit, 8, r, &resume);
        for (int i = 0; i < 50; ++i) {
            line.Send(c.second, c.hostBit, 0);
        }
        CSerialLine::Received full;
        const bool found = line.Receive(0, c.receiverBit, 8, full);
        if (early) {
            EXPECT_TRUE(found);
            EXPECT_EQ(r.startEdge, full.startEdge) << c.receiverBit;
            continue;
        }
        EXPECT_GE(resume, 0);
        CSerialLine::Received resumed;
        ASSERT_EQ(line.Receive(resume, c.receiverBit, 8, resumed), found) << c.receiverBit;
        if (found) {
            EXPECT_EQ(resumed.startEdge, full.startEdge);
            EXPECT_EQ(resumed.data, full.data);
        }
    }
}

TEST(SerialLine, LevelsReadInAnyOrderAgree) {
    CSerialLine line;
    for (int i = 0; i < 300; ++i) {
        line.Send(static_cast<std::uint8_t>(i * 37), 10, i * 105.0);
    }
    // Each frame's start bit is low, its stop bit high, the gap after it idle; read backwards
    // and then forwards across the whole line.
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 300; ++k) {
            const int i = pass == 0 ? 299 - k : k;
            EXPECT_EQ(line.Level(i * 105.0 + 5), 0) << i;
            EXPECT_EQ(line.Level(i * 105.0 + 95), 1) << i;
            EXPECT_EQ(line.Level(i * 105.0 + 102), 1) << i;
            EXPECT_EQ(line.Level(i * 105.0 + 15), (i * 37) & 1) << i;
        }
    }
}

} // namespace

} // namespace zandrel
