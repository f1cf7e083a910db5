// The board's memory map and the options for the RAM fitted and for faulty cells.
#include "emu/emulator.h"

#include <gtest/gtest.h>

#include <vector>

namespace zandrel {

namespace {

TEST(BoardMemory, EpromCodeRamAndDataRamAreSeparateSpaces) {
    CEmulator cpu;
    const std::vector<std::uint8_t> monitor = {0x02, 0x00, 0x30};
    ASSERT_EQ(cpu.LoadEprom(0x0000, monitor.data(), monitor.size()), 0);
    EXPECT_EQ(cpu.Code(0x0001), 0x00);
    cpu.SetXdata(0x0001, 0x77); // data RAM below 8000h, not the EPROM
    EXPECT_EQ(cpu.Code(0x0001), 0x00);
    EXPECT_EQ(cpu.Xdata(0x0001), 0x77);
    cpu.SetXdata(0x8123, 0x99); // the code RAM is one chip seen in both spaces
    EXPECT_EQ(cpu.Code(0x8123), 0x99);
    EXPECT_EQ(cpu.Xdata(0x8123), 0x99);
    EXPECT_EQ(cpu.Code(0x7FFF), 0xFF); // empty EPROM
}

TEST(BoardMemory, ProgramDownloadedWithMovxRunsFromCodeRam) {
    CEmulator cpu;
    // MOV DPTR,#8000h; MOV A,#04h; MOVX @DPTR,A; LJMP 8000h: stores INC A and runs it.
    const std::vector<std::uint8_t> code = {0x90, 0x80, 0x00, 0x74, 0x04, 0xF0, 0x02, 0x80, 0x00};
    ASSERT_EQ(cpu.LoadEprom(0, code.data(), code.size()), 0);
    for (int i = 0; i < 5; ++i) {
        cpu.Step();
    }
    EXPECT_EQ(cpu.Pc(), 0x8001);
    EXPECT_EQ(cpu.Acc(), 0x05);
}

TEST(BoardMemory, ImagesThatDoNotFitAreRefused) {
    CEmulator cpu;
    const std::vector<std::uint8_t> image(16, 0x11);
    EXPECT_EQ(cpu.LoadEprom(0x7FF8, image.data(), image.size()), -1);
    EXPECT_EQ(cpu.Code(0x7FF8), 0xFF);
    EXPECT_EQ(cpu.LoadCode(0xFFF8, image.data(), image.size()), -1);
    EXPECT_EQ(cpu.LoadCode(0x7FF8, image.data(), image.size()), 0);
    EXPECT_EQ(cpu.Code(0x8007), 0x11);
}

TEST(BoardMemory, SmallerCodeRamLeavesTheRestOfTheBusFloating) {
    BoardOptions o;
    o.codeRamBytes = 8192;
    CEmulator cpu(o);
    cpu.SetXdata(0x9FFF, 0x12);
    cpu.SetXdata(0xA000, 0x12);
    EXPECT_EQ(cpu.Xdata(0x9FFF), 0x12);
    EXPECT_EQ(cpu.Xdata(0xA000), 0xFF);
    EXPECT_EQ(cpu.Code(0xA000), 0xFF);
    EXPECT_EQ(cpu.Memory().CodeRamEnd(), 0xA000u);
}

TEST(BoardMemory, NoCodeRamAndNoDataRam) {
    BoardOptions o;
    o.codeRamBytes = 0;
    o.dataRamBytes = 0;
    CEmulator cpu(o);
    cpu.SetXdata(0x8000, 0x00);
    cpu.SetXdata(0x7F00, 0x00);
    EXPECT_EQ(cpu.Xdata(0x8000), 0xFF);
    EXPECT_EQ(cpu.Xdata(0x7F00), 0xFF);
}

TEST(BoardMemory, StuckBitsReadTheSameWhateverIsWritten) {
    BoardOptions o;
    ASSERT_EQ(o.AddFault({0x9000, 0x81, 0x01}), 0); // bit 7 stuck at 0, bit 0 stuck at 1
    ASSERT_EQ(o.AddFault({0x1000, 0xFF, 0xA5}), 0); // a cell that takes no write
    CEmulator cpu(o);
    for (unsigned v : {0x00u, 0xFFu, 0x5Au}) {
        cpu.SetXdata(0x9000, static_cast<std::uint8_t>(v));
        EXPECT_EQ(cpu.Xdata(0x9000), static_cast<std::uint8_t>((v & 0x7E) | 0x01));
        EXPECT_EQ(cpu.Code(0x9000), cpu.Xdata(0x9000));
        cpu.SetXdata(0x1000, static_cast<std::uint8_t>(v));
        EXPECT_EQ(cpu.Xdata(0x1000), 0xA5);
    }
    cpu.SetXdata(0x9001, 0xFF); // the neighbour is sound
    EXPECT_EQ(cpu.Xdata(0x9001), 0xFF);
}

TEST(BoardMemory, FaultListIsBounded) {
    BoardOptions o;
    for (int i = 0; i < BoardOptions::kMaxFaults; ++i) {
        EXPECT_EQ(o.AddFault({static_cast<std::uint16_t>(0x8000 + i), 1, 0}), 0);
    }
    EXPECT_EQ(o.AddFault({0x9000, 1, 0}), -1);
}

TEST(BoardMemory, FillMemoriesKeepsTheEprom) {
    CEmulator cpu;
    const std::uint8_t b = 0x22;
    cpu.LoadEprom(0x10, &b, 1);
    cpu.FillMemories(0xAA);
    EXPECT_EQ(cpu.Code(0x10), 0x22);
    EXPECT_EQ(cpu.Xdata(0x0010), 0xAA);
    EXPECT_EQ(cpu.Xdata(0xFFFF), 0xAA);
    EXPECT_EQ(cpu.Iram(0x7F), 0xAA);
}

} // namespace

} // namespace zandrel
