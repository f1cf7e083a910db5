// CTargetLink over a real pseudo-terminal against zandrel-board running each monitor image:
// every monitor command with the results the link gives for it.
#include "board_link_test.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace zandrel {

namespace {

constexpr std::uint8_t kOpLcall = 0x12;

class LinkProtocol : public BoardLinkTest {
protected:
    // A program of a few bytes at 8000h, as a HEX file.
    LinkResult DownloadBytes(const std::string& records) {
        const std::string path = WriteTempFile(records + ":00000001FF\n");
        const LinkResult result = m_link->DownloadFile(path, nullptr);
        std::remove(path.c_str());
        return result;
    }

    // The code byte as the board holds it, patch included: the monitor's read command sent by
    // hand, past the link's view of the program under its breakpoints. -1 when none came.
    int BoardCodeByte(int address) {
        m_link->SendByte(0xA9);
        m_link->SendByte(address >> 8);
        m_link->SendByte(address & 0xFF);
        return m_link->ReceiveByteWait(CTargetLink::kReplyTimeoutMs);
    }

    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

TEST_P(LinkProtocol, ProbeAndHardwareTests) {
    EXPECT_EQ(m_link->Probe(), 1);

    std::uint16_t fault = 0x1234;
    EXPECT_EQ(m_link->TestRam(fault), 1);
    std::uint16_t size = 0;
    EXPECT_EQ(m_link->QueryRamSize(size), 1);
    EXPECT_EQ(size, 32768);

    // Without the loop-back the monitor swallows 55h: nothing comes back.
    EXPECT_EQ(m_link->TestLevelConverter(), 0);
    EXPECT_EQ(m_link->Probe(), 1);
}

TEST_P(LinkProtocol, RegistersOfTheSelectedBank) {
    TargetRegisters bank2;
    bank2.m_a = 0x11;
    bank2.m_b = 0x22;
    bank2.m_sp = 0x60;
    bank2.m_dptr = 0x1234;
    bank2.m_psw = 0x10;
    bank2.m_r = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    ASSERT_EQ(m_link->WriteRegisters(bank2), 1);

    TargetRegisters read;
    ASSERT_EQ(m_link->ReadRegisters(read), 1);
    EXPECT_EQ(read.m_a, 0x11);
    EXPECT_EQ(read.m_b, 0x22);
    EXPECT_EQ(read.m_sp, 0x60);
    EXPECT_EQ(read.m_dptr, 0x1234);
    EXPECT_EQ(read.m_psw, 0x10);
    EXPECT_EQ(read.m_r, bank2.m_r);
    for (int i = 0; i < 8; ++i) {
        std::uint8_t value = 0;
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::InternalData, 0x10 + i, value), 1);
        EXPECT_EQ(value, 0xA0 + i) << "bank 2, R" << i;
    }

    // PSW alone selects bank 0; its registers are the monitor's saved copy.
    ASSERT_EQ(m_link->WriteSfr(0xD0, 0x00), 1);
    TargetRegisters bank0 = read;
    bank0.m_psw = 0x00;
    bank0.m_r = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7};
    ASSERT_EQ(m_link->WriteRegisters(bank0), 1);
    ASSERT_EQ(m_link->ReadRegisters(read), 1);
    EXPECT_EQ(read.m_psw, 0x00);
    EXPECT_EQ(read.m_r, bank0.m_r);
    for (int i = 0; i < 8; ++i) {
        std::uint8_t value = 0;
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::InternalData, i, value), 1);
        EXPECT_EQ(value, 0xB0 + i) << "bank 0, R" << i;
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::InternalData, 0x10 + i, value), 1);
        EXPECT_EQ(value, 0xA0 + i) << "bank 2 kept, R" << i;
    }
}

TEST_P(LinkProtocol, StateSurvivesRunAndStop) {
    // SJMP $ at 8000h: the program changes nothing.
    ASSERT_EQ(DownloadBytes(":0280000080FE00\n"), 1);
    TargetRegisters regs;
    regs.m_a = 0x5A;
    regs.m_b = 0xC3;
    regs.m_sp = 0x40;
    regs.m_dptr = 0xBEEF;
    regs.m_psw = 0x08; // bank 1
    regs.m_r = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(m_link->WriteRegisters(regs), 1);
    ASSERT_EQ(m_link->WriteMemory(MemorySpace::InternalData, 0x03, 0x33), 1); // bank 0 R3
    ASSERT_EQ(m_link->WriteMemory(MemorySpace::InternalData, 0x40, 0x44), 1); // top of stack
    ASSERT_EQ(m_link->WriteMemory(MemorySpace::InternalData, 0x3F, 0x3F), 1);
    ASSERT_EQ(m_link->WriteSfr(0x8C, 0x99), 1); // TH0, timer 0 stopped

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(m_link->Continue(nullptr, 0x8000), 1);
        Pause(30);
        std::uint16_t pc = 0;
        ASSERT_EQ(m_link->Stop(pc), 1);
        EXPECT_EQ(pc, 0x8000);

        TargetRegisters read;
        ASSERT_EQ(m_link->ReadRegisters(read), 1);
        EXPECT_EQ(read.m_a, 0x5A);
        EXPECT_EQ(read.m_b, 0xC3);
        EXPECT_EQ(read.m_sp, 0x40);
        EXPECT_EQ(read.m_dptr, 0xBEEF);
        EXPECT_EQ(read.m_psw & 0xFE, 0x08);
        EXPECT_EQ(read.m_r, regs.m_r);
        std::uint8_t value = 0;
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::InternalData, 0x03, value), 1);
        EXPECT_EQ(value, 0x33);
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::InternalData, 0x40, value), 1);
        EXPECT_EQ(value, 0x44);
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::InternalData, 0x3F, value), 1);
        EXPECT_EQ(value, 0x3F);
        SfrBlock block{};
        ASSERT_EQ(m_link->ReadSfrBlock(block), 1);
        EXPECT_EQ(block[0x8C - 0x80], 0x99);
    }
}

TEST_P(LinkProtocol, SfrBlockAndWrites) {
    TargetRegisters regs;
    regs.m_a = 0x42;
    regs.m_b = 0x24;
    regs.m_sp = 0x2F;
    regs.m_dptr = 0x8765;
    regs.m_psw = 0x18;
    ASSERT_EQ(m_link->WriteRegisters(regs), 1);
    ASSERT_EQ(m_link->WriteSfr(0x90, 0x3C), 1); // P1
    ASSERT_EQ(m_link->WriteSfr(0xA8, 0x02), 1); // IE: the program's copy

    SfrBlock block{};
    ASSERT_EQ(m_link->ReadSfrBlock(block), 1);
    EXPECT_EQ(block[0x81 - 0x80], 0x2F); // SP
    EXPECT_EQ(block[0x82 - 0x80], 0x65); // DPL
    EXPECT_EQ(block[0x83 - 0x80], 0x87); // DPH
    EXPECT_EQ(block[0x90 - 0x80], 0x3C); // P1
    EXPECT_EQ(block[0xA8 - 0x80], 0x02); // IE
    EXPECT_EQ(block[0xD0 - 0x80], 0x18); // PSW
    EXPECT_EQ(block[0xE0 - 0x80], 0x42); // ACC
    EXPECT_EQ(block[0xF0 - 0x80], 0x24); // B
    EXPECT_EQ(block[0x80 - 0x80], 0xFF); // P0 as after reset

    ASSERT_EQ(m_link->WriteSfr(0xF0, 0x5A), 1);
    ASSERT_EQ(m_link->WriteSfr(0xE0, 0xA5), 1);
    ASSERT_EQ(m_link->WriteSfr(0x81, 0x50), 1);
    TargetRegisters read;
    ASSERT_EQ(m_link->ReadRegisters(read), 1);
    EXPECT_EQ(read.m_b, 0x5A);
    EXPECT_EQ(read.m_a, 0xA5);
    EXPECT_EQ(read.m_sp, 0x50);
}

TEST_P(LinkProtocol, MemorySpaces) {
    std::uint8_t value = 0;
    ASSERT_EQ(m_link->WriteMemory(MemorySpace::InternalData, 0x30, 0xA5), 1);
    ASSERT_EQ(m_link->ReadMemory(MemorySpace::InternalData, 0x30, value), 1);
    EXPECT_EQ(value, 0xA5);
    if (GetParam().internalRamBytes == 256) {
        ASSERT_EQ(m_link->WriteMemory(MemorySpace::InternalData, 0xC0, 0x5C), 1);
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::InternalData, 0xC0, value), 1);
        EXPECT_EQ(value, 0x5C) << "upper internal RAM";
    }

    ASSERT_EQ(m_link->WriteMemory(MemorySpace::ExternalData, 0x1234, 0x3C), 1);
    ASSERT_EQ(m_link->ReadMemory(MemorySpace::ExternalData, 0x1234, value), 1);
    EXPECT_EQ(value, 0x3C);

    // 8000h-FFFFh is one RAM in both spaces.
    ASSERT_EQ(m_link->WriteMemory(MemorySpace::ExternalData, 0x9000, 0xC3), 1);
    ASSERT_EQ(m_link->ReadMemory(MemorySpace::Program, 0x9000, value), 1);
    EXPECT_EQ(value, 0xC3);
    ASSERT_EQ(m_link->ReadMemory(MemorySpace::ExternalData, 0x9000, value), 1);
    EXPECT_EQ(value, 0xC3);

    ASSERT_EQ(m_link->ReadMemory(MemorySpace::Program, 0x0000, value), 1);
    EXPECT_EQ(value, 0x02) << "the monitor's reset LJMP";

    // The monitor keeps its work area to itself.
    EXPECT_EQ(m_link->WriteMemory(MemorySpace::ExternalData, 0x7F80, 0x00), -1);
    EXPECT_EQ(m_link->Probe(), 1);
}

TEST_P(LinkProtocol, DownloadChecksAndStoresRecords) {
    const std::string hex = ExampleHex("counter");
    ASSERT_EQ(m_link->DownloadFile(hex, nullptr), 1);
    for (const auto& [address, byte] : HexFileBytes(hex)) {
        std::uint8_t value = 0;
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::Program, address, value), 1);
        ASSERT_EQ(value, byte) << "at " << std::hex << address;
    }

    // A good record, then one whose checksum is off by one: the first is stored.
    EXPECT_EQ(DownloadBytes(":02900000ABCD96\n:02900200ABCD95\n"), -9);
    std::uint8_t value = 0;
    ASSERT_EQ(m_link->ReadMemory(MemorySpace::Program, 0x9001, value), 1);
    EXPECT_EQ(value, 0xCD);
    EXPECT_EQ(m_link->Probe(), 1);
}

TEST_P(LinkProtocol, BreakpointPatchAndRestore) {
    ASSERT_EQ(m_link->DownloadFile(ExampleHex("counter"), nullptr), 1);
    const int entry = ExampleSymbol("counter", "entry");
    ASSERT_GT(entry, 0);
    std::uint8_t original[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::Program, entry + i, original[i]), 1);
    }

    ASSERT_EQ(m_link->SetBreakpoint(entry), 0);
    const BreakpointSlot& slot = m_link->GetBreakpointTable().Slot(0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(slot.m_saved[i], original[i]) << "saved byte " << i;
    }
    EXPECT_EQ(BoardCodeByte(entry), kOpLcall);
    // Under the patch the link shows the program, and an edited byte waits for the lifting.
    for (int i = 0; i < 3; ++i) {
        std::uint8_t shown = 0;
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::Program, entry + i, shown), 1);
        EXPECT_EQ(shown, original[i]) << "shown byte " << i;
    }
    const auto edited = static_cast<std::uint8_t>(original[2] ^ 0xFF);
    ASSERT_EQ(m_link->WriteMemory(MemorySpace::ExternalData, entry + 2, edited), 1);
    EXPECT_EQ(BoardCodeByte(entry), kOpLcall) << "the patch stays";
    original[2] = edited;

    ASSERT_EQ(m_link->RemoveBreakpoint(0), 1);
    EXPECT_EQ(m_link->GetBreakpointCount(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(BoardCodeByte(entry + i), original[i]) << "restored byte " << i;
    }
}

TEST_P(LinkProtocol, TwentyBreakpointsAndNoMore) {
    ASSERT_EQ(m_link->DownloadFile(ExampleHex("counter"), nullptr), 1);
    const std::uint16_t first = 0x9000;
    ASSERT_EQ(m_link->WriteMemory(MemorySpace::ExternalData, first + 4, 0x5A), 1);
    std::uint8_t before[60];
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::Program, first + i, before[i]), 1);
    }
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(m_link->SetBreakpoint(first + 3 * i), i);
    }
    EXPECT_EQ(m_link->SetBreakpoint(first + 60), -8);
    EXPECT_EQ(BoardCodeByte(first + 57), kOpLcall);
    std::uint8_t value = 0;
    ASSERT_EQ(m_link->RemoveAllBreakpoints(), 1);
    EXPECT_EQ(m_link->GetBreakpointCount(), 0);
    for (int i = 0; i < 60; ++i) {
        ASSERT_EQ(m_link->ReadMemory(MemorySpace::Program, first + i, value), 1);
        EXPECT_EQ(value, before[i]) << "at " << std::hex << first + i;
    }
}

TEST_P(LinkProtocol, ContinueGivesUpOnALoopAtItsBreakpoint) {
    ASSERT_EQ(DownloadBytes(":0280000080FE00\n"), 1); // SJMP $
    ASSERT_EQ(m_link->SetBreakpoint(0x8000), 0);
    EXPECT_EQ(m_link->Continue(nullptr, 0x8000), -10);
    EXPECT_EQ(m_link->GetBreakpointCount(), 1) << "planted again";
    EXPECT_EQ(BoardCodeByte(0x8000), kOpLcall);
    EXPECT_EQ(m_link->Probe(), 1) << "the program stays stopped";
}

// The debugging cycle with the assembly example: breakpoints, a report, registers and SFRs,
// a changed register, steps through a call, its return and a loop jump, continuing out of a
// breakpoint, stopping a running program and continuing it.
TEST_P(LinkProtocol, ACommandCutShortIsDroppedAndTheNextOneObeyed) {
    ASSERT_EQ(DownloadBytes(":048040001122334492\n"), 1);
    TargetRegisters before;
    ASSERT_EQ(m_link->ReadRegisters(before), 1);
    // Each cut after some of its argument bytes: a continue at 8040h, a breakpoint there, its
    // removal with the bytes to put back, a register write, a data write, a download record.
    const std::vector<std::vector<int>> cuts = {
        {0x8F, 0x40},       {0x93, 0x80},       {0x95, 0x80, 0x40, 0x00, 0x00},
        {0x9F, 1, 2, 3, 4}, {0xA3, 0x80, 0x40}, {0x87, 4, 0x80},
    };
    for (const std::vector<int>& cut : cuts) {
        for (const int byte : cut) {
            m_link->SendByte(byte);
        }
        EXPECT_EQ(m_link->ReceiveByteWait(CTargetLink::kReplyTimeoutMs), -2)
            << "the monitor waits for the rest of " << std::hex << cut[0];
        // The next command waits the dropped one out and is obeyed as it is: no byte of it
        // becomes an argument of the one cut short.
        ASSERT_EQ(m_link->SetBreakpoint(0x8100), 0) << std::hex << cut[0];
        EXPECT_EQ(BoardCodeByte(0x8100), kOpLcall);
        ASSERT_EQ(m_link->RemoveBreakpoint(0), 1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(BoardCodeByte(0x8040 + i), 0x11 * (i + 1)) << std::hex << cut[0];
        }
        TargetRegisters after;
        ASSERT_EQ(m_link->ReadRegisters(after), 1);
        EXPECT_EQ(after.m_a, before.m_a) << std::hex << cut[0];
        EXPECT_EQ(after.m_sp, before.m_sp) << std::hex << cut[0];
        EXPECT_EQ(after.m_psw, before.m_psw) << std::hex << cut[0];
        EXPECT_EQ(after.m_r, before.m_r) << std::hex << cut[0];
    }
}

TEST_P(LinkProtocol, DebuggingCycle) {
    ASSERT_EQ(m_link->DownloadFile(ExampleHex("counter"), nullptr), 1);
    const int addEntry = ExampleSymbol("counter", "add_entry");
    const int entry = ExampleSymbol("counter", "entry");
    const int show = ExampleSymbol("counter", "show");
    const int table = ExampleSymbol("counter", "table");
    ASSERT_GT(addEntry, 0);
    ASSERT_GT(entry, 0);
    ASSERT_GT(show, 0);
    ASSERT_GT(table, 0);

    ASSERT_GE(m_link->SetBreakpoint(addEntry), 0);
    ASSERT_GE(m_link->SetBreakpoint(show), 0);
    ASSERT_EQ(m_link->Continue(nullptr, 0x8000), 1);
    std::uint16_t pc = 0;
    ASSERT_EQ(WaitForBreakReport(*m_link, pc), 1);
    EXPECT_EQ(pc, addEntry);

    TargetRegisters regs;
    ASSERT_EQ(m_link->ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_a, 1) << "first table entry";
    EXPECT_EQ(regs.m_r[0], 0x40);
    EXPECT_EQ(regs.m_r[5], 8);
    EXPECT_EQ(regs.m_sp, 0x52) << "the program's stack with the call's return address";
    EXPECT_EQ(regs.m_dptr, table);
    SfrBlock block{};
    ASSERT_EQ(m_link->ReadSfrBlock(block), 1);
    EXPECT_EQ(block[0xE0 - 0x80], 1);
    EXPECT_EQ(block[0x81 - 0x80], 0x52);
    EXPECT_EQ(block[0xD0 - 0x80], regs.m_psw);

    regs.m_r[4] = 100; // the running sum
    ASSERT_EQ(m_link->WriteRegisters(regs), 1);

    // Through add_entry (planted: the link lifts it for the step) and its RET.
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, addEntry + 1);
    EXPECT_EQ(m_link->GetBreakpointCount(), 2);
    std::uint8_t copied = 0;
    ASSERT_EQ(m_link->ReadMemory(MemorySpace::InternalData, 0x40, copied), 1);
    EXPECT_EQ(copied, 1);
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    ASSERT_EQ(m_link->ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_r[4], 101);
    ASSERT_EQ(m_link->SingleStep(pc), 1); // RET
    EXPECT_EQ(pc, entry + 5);
    ASSERT_EQ(m_link->ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_sp, 0x50);

    // INC DPTR, INC R0, DJNZ back to entry, CLR A, MOVC, LCALL into add_entry.
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, entry) << "the loop jumps back";
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    ASSERT_EQ(m_link->SingleStep(pc), 1);
    EXPECT_EQ(pc, addEntry) << "the call";
    ASSERT_EQ(m_link->ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_a, 2);
    EXPECT_EQ(regs.m_sp, 0x52);

    // Out of the breakpoint under the PC and on to its next hit.
    ASSERT_EQ(m_link->Continue(nullptr, pc), 1);
    ASSERT_EQ(WaitForBreakReport(*m_link, pc), 1);
    EXPECT_EQ(pc, addEntry);
    ASSERT_EQ(m_link->ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_a, 3);
    EXPECT_EQ(regs.m_r[4], 103);

    // Only the breakpoint at show is left: the pass ends there with the sum stored.
    for (int i = 0; i < m_link->GetBreakpointCount(); ++i) {
        if (m_link->GetBreakpointAddress(i) == addEntry) {
            ASSERT_EQ(m_link->RemoveBreakpoint(i), 1);
        }
    }
    ASSERT_EQ(m_link->Continue(nullptr, pc), 1);
    ASSERT_EQ(WaitForBreakReport(*m_link, pc), 1);
    EXPECT_EQ(pc, show);
    std::uint8_t sum = 0;
    ASSERT_EQ(m_link->ReadMemory(MemorySpace::InternalData, 0x30, sum), 1);
    EXPECT_EQ(sum, 100 + 1 + 2 + 3 + 5 + 8 + 13 + 21 + 34);
    ASSERT_EQ(m_link->ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_r[2], 1) << "one pass counted";

    // Free running, stopped, continued and stopped again.
    ASSERT_EQ(m_link->RemoveAllBreakpoints(), 1);
    ASSERT_EQ(m_link->Continue(nullptr, pc), 1);
    Pause(50);
    ASSERT_EQ(m_link->Stop(pc), 1);
    EXPECT_GE(pc, 0x8030);
    EXPECT_LT(pc, table);
    TargetRegisters first;
    ASSERT_EQ(m_link->ReadRegisters(first), 1);
    ASSERT_EQ(m_link->Continue(nullptr, pc), 1);
    Pause(50);
    ASSERT_EQ(m_link->Stop(pc), 1);
    EXPECT_GE(pc, 0x8030);
    EXPECT_LT(pc, table);
    TargetRegisters second;
    ASSERT_EQ(m_link->ReadRegisters(second), 1);
    EXPECT_NE(first.m_r[2] | first.m_r[3] << 8, second.m_r[2] | second.m_r[3] << 8)
        << "the pass counter went on";
    ASSERT_EQ(m_link->ReadMemory(MemorySpace::InternalData, 0x30, sum), 1);
    EXPECT_EQ(sum, 1 + 2 + 3 + 5 + 8 + 13 + 21 + 34);
}

// The C example's timer 0 routine runs through the forwarded vector 000Bh -> 800Bh.
TEST_P(LinkProtocol, RestartRunsTheCProgramWithItsInterrupt) {
    ASSERT_EQ(m_link->DownloadFile(ExampleHex("table_sum"), nullptr), 1);
    const int isr = ExampleSymbol("table_sum", "_timer0_isr");
    ASSERT_GT(isr, 0x8000);
    ASSERT_EQ(m_link->Restart(nullptr), 1);
    Pause(30);
    std::uint16_t pc = 0;
    ASSERT_EQ(m_link->Stop(pc), 1);
    EXPECT_GE(pc, 0x8000);
    ASSERT_GE(m_link->SetBreakpoint(isr), 0);
    ASSERT_EQ(m_link->Continue(nullptr, pc), 1);
    ASSERT_EQ(WaitForBreakReport(*m_link, pc), 1);
    EXPECT_EQ(pc, isr);
    ASSERT_EQ(m_link->RemoveAllBreakpoints(), 1);
}

TEST_P(LinkProtocol, StartPlainLeavesTheBoardDeaf) {
    ASSERT_EQ(m_link->DownloadFile(ExampleHex("counter"), nullptr), 1);
    ASSERT_EQ(m_link->StartPlain(nullptr), 1);
    Pause(20);
    EXPECT_EQ(m_link->Probe(), -1);
    std::uint16_t pc = 0;
    EXPECT_EQ(m_link->Stop(pc), -1);
}

std::string ImageName(const ::testing::TestParamInfo<BoardImage>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Images, LinkProtocol, ::testing::ValuesIn(AllBoardImages()), ImageName);

} // namespace

} // namespace zandrel
