#include "link_fixture.h"

#include <vector>

namespace zandrel {

namespace {

TEST_F(LinkTest, ProbeWantsK) {
    struct Case {
        std::vector<int> reply;
        std::uint32_t delay;
        LinkResult result;
    };
    const Case cases[] = {
        {{'K'}, 0, 1}, {{'K'}, 99, 1}, {{'K'}, 100, -1}, {{'U'}, 0, -1}, {{}, 0, -1},
    };
    for (const auto& c : cases) {
        m_line.ClearTrace();
        m_line.Answer(1, c.reply, c.delay);
        EXPECT_EQ(m_link.Probe(), c.result) << c.delay;
        EXPECT_EQ(m_line.Trace(), "R 81");
        m_line.AdvanceTime(1000);
    }
}

TEST_F(LinkTest, AStrayByteBeforeACommandIsFlushed) {
    m_line.Incoming({'K'});
    EXPECT_EQ(m_link.Probe(), -1);
}

TEST_F(LinkTest, TestRamReplies) {
    struct Case {
        std::vector<int> reply;
        std::uint32_t delay;
        LinkResult result;
        std::uint16_t fault;
        std::uint64_t elapsed;
    };
    const Case cases[] = {
        {{0x55}, 0, 1, 0xAAAA, 100}, // the second wait runs out
        {{0x55, 0x00}, 0, 1, 0xAAAA, 0},
        {{0x90, 0x12}, 0, 0, 0x9012, 0},
        {{0x90}, 0, -1, 0xAAAA, 100},
        {{}, 0, -1, 0xAAAA, 3100},
        {{0x00, 0x00}, 2999, 0, 0x0000, 2999},
        {{0x00, 0x00}, 3000, -1, 0xAAAA, 3000}, // late first byte; the second is then taken
    };
    for (const auto& c : cases) {
        m_line.ClearTrace();
        m_line.Answer(1, c.reply, c.delay);
        std::uint16_t fault = 0xAAAA;
        Mark();
        EXPECT_EQ(m_link.TestRam(fault), c.result) << c.delay;
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(Elapsed(), c.elapsed) << c.delay;
        EXPECT_EQ(m_line.Trace(), "R 83");
        m_line.AdvanceTime(10000);
    }
}

TEST_F(LinkTest, QueryRamSizeCountsFrom8000) {
    struct Case {
        int reply;
        std::uint16_t size;
    };
    const Case cases[] = {{0xA0, 8192}, {0xFF, 32512}, {0x00, 32768}, {0x80, 0}, {0x81, 256}};
    for (const auto& c : cases) {
        m_line.ClearTrace();
        m_line.Answer(1, {c.reply}, 2999);
        std::uint16_t size = 1;
        EXPECT_EQ(m_link.QueryRamSize(size), 1);
        EXPECT_EQ(size, c.size) << c.reply;
        EXPECT_EQ(m_line.Trace(), "R 85");
    }
    std::uint16_t size = 1;
    m_line.Answer(1, {0xA0}, 3000);
    EXPECT_EQ(m_link.QueryRamSize(size), -1);
    EXPECT_EQ(size, 1);
}

TEST_F(LinkTest, LevelConverterWantsItsOwnByteBack) {
    m_line.Answer(1, {0x55});
    EXPECT_EQ(m_link.TestLevelConverter(), 1);
    EXPECT_EQ(m_line.Trace(), "R 55");
    m_line.Answer(1, {0x54});
    EXPECT_EQ(m_link.TestLevelConverter(), 0);
    Mark();
    EXPECT_EQ(m_link.TestLevelConverter(), 0);
    EXPECT_EQ(Elapsed(), 100u);
}

TEST_F(LinkTest, RegistersAreReadInWireOrder) {
    m_line.Answer(
        1, {0x01, 0x02, 0x07, 0x12, 0x34, 0x00, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17});
    TargetRegisters r;
    EXPECT_EQ(m_link.ReadRegisters(r), 1);
    EXPECT_EQ(m_line.Trace(), "R 9D");
    EXPECT_EQ(r.m_a, 0x01);
    EXPECT_EQ(r.m_b, 0x02);
    EXPECT_EQ(r.m_sp, 0x07);
    EXPECT_EQ(r.m_dptr, 0x1234);
    EXPECT_EQ(r.m_psw, 0x00);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(r.m_r[i], 0x10 + i);
    }
}

TEST_F(LinkTest, ARegisterReplyCutShortKeepsWhatCameBefore) {
    m_line.Answer(1, {0x01, 0x02, 0x07, 0x12});
    TargetRegisters r;
    r.m_dptr = 0xBEEF;
    r.m_psw = 0x99;
    EXPECT_EQ(m_link.ReadRegisters(r), -1);
    EXPECT_EQ(r.m_a, 0x01);
    EXPECT_EQ(r.m_sp, 0x07);
    EXPECT_EQ(r.m_dptr, 0xBEEF);
    EXPECT_EQ(r.m_psw, 0x99);
}

TEST_F(LinkTest, RegistersAreWrittenDptrHighFirstAndPswBeforeR0) {
    TargetRegisters r;
    r.m_a = 0x01;
    r.m_b = 0x02;
    r.m_sp = 0x07;
    r.m_dptr = 0x1234;
    r.m_psw = 0xD5;
    r.m_r = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17};
    m_line.Answer(15, {'U'});
    EXPECT_EQ(m_link.WriteRegisters(r), 1);
    EXPECT_EQ(m_line.Trace(), "R 9F 01 02 07 12 34 D5 10 11 12 13 14 15 16 17");
    EXPECT_EQ(m_link.WriteRegisters(r), -1);
}

TEST_F(LinkTest, SfrBlockProbesThenReadsAllAndTheEndMark) {
    std::vector<int> reply;
    for (int i = 0; i < 128; ++i) {
        reply.push_back(0x80 + i);
    }
    reply.push_back('U');
    m_line.Answer(1, {'K'});
    // Each byte 90 ms after the one before: far more than 100 ms in all, none late.
    m_line.Answer(1, reply, 90, 90);
    SfrBlock block{};
    EXPECT_EQ(m_link.ReadSfrBlock(block), 1);
    EXPECT_EQ(m_line.Trace(), "R R 81 97");
    EXPECT_EQ(block[0], 0x80);
    EXPECT_EQ(block[0x50], 0xD0);
    EXPECT_EQ(block[127], 0xFF);
}

TEST_F(LinkTest, SfrBlockOneByteShortLandsTheEndMarkInTheBlock) {
    std::vector<int> reply(127, 0x00);
    reply.push_back('U');
    m_line.Answer(1, {'K'});
    m_line.Answer(1, reply);
    SfrBlock block{};
    EXPECT_EQ(m_link.ReadSfrBlock(block), -1);
    EXPECT_EQ(block[127], 'U');
}

TEST_F(LinkTest, SfrBlockWithoutProbeAnswerSendsNoBlockCommand) {
    SfrBlock block{};
    Mark();
    EXPECT_EQ(m_link.ReadSfrBlock(block), -1);
    EXPECT_EQ(m_line.Trace(), "R R 81");
    EXPECT_EQ(Elapsed(), 100u);
}

TEST_F(LinkTest, WriteSfrSendsAddressAndValue) {
    m_line.Answer(3, {'U'});
    EXPECT_EQ(m_link.WriteSfr(0xD0, 0x18), 1);
    EXPECT_EQ(m_line.Trace(), "R 9B D0 18");
    m_line.Answer(3, {'K'});
    EXPECT_EQ(m_link.WriteSfr(0xD0, 0x18), -1);
}

TEST_F(LinkTest, ReadMemoryPicksTheCommandBySpaceAndAddress) {
    struct Case {
        MemorySpace space;
        std::uint16_t address;
        const char* trace;
    };
    const Case cases[] = {
        {MemorySpace::InternalData, 0x0030, "R A5 30"},
        {MemorySpace::InternalData, 0x01FF, "R A5 FF"},
        {MemorySpace::ExternalData, 0x7FFF, "R A1 7F FF"},
        {MemorySpace::ExternalData, 0x8000, "R A9 80 00"},
        {MemorySpace::Program, 0x0123, "R A9 01 23"},
    };
    for (const auto& c : cases) {
        m_line.ClearTrace();
        m_line.Answer(1, {0x5A});
        std::uint8_t value = 0;
        EXPECT_EQ(m_link.ReadMemory(c.space, c.address, value), 1);
        EXPECT_EQ(value, 0x5A);
        EXPECT_EQ(m_line.Trace(), c.trace);
    }
    std::uint8_t value = 0x11;
    EXPECT_EQ(m_link.ReadMemory(MemorySpace::InternalData, 0, value), -1);
    EXPECT_EQ(value, 0x11);
}

TEST_F(LinkTest, WriteMemoryToDataRamOnly) {
    struct Case {
        MemorySpace space;
        std::uint16_t address;
        LinkResult result;
        const char* trace;
    };
    const Case cases[] = {
        {MemorySpace::InternalData, 0x0130, 1, "R A7 30 5A"},
        {MemorySpace::ExternalData, 0x8001, 1, "R A3 80 01 5A"},
        {MemorySpace::Program, 0x8001, -1, ""},
    };
    for (const auto& c : cases) {
        m_line.ClearTrace();
        m_line.Incoming({'U'}); // flushed; the answer must come after the command
        m_line.Answer(c.space == MemorySpace::InternalData ? 3 : 4, {'U'});
        EXPECT_EQ(m_link.WriteMemory(c.space, c.address, 0x5A), c.result);
        EXPECT_EQ(m_line.Trace(), c.trace);
        m_line.ClearTrace();
        m_line.AdvanceTime(1000);
        m_link.ReceiveByte();
    }
}

} // namespace

} // namespace zandrel
