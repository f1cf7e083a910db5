// The monitor's commands answered by the simulated machine.
#include "sim_fixture.h"

namespace zandrel {

using namespace sim_test;

// Drives the simulator through the monitor's commands and checks that memory, registers,
// breakpoints and restart behave as one machine. A command returns 1 for success and a named code
// for a failure, while values read come back through reference arguments. Each test owns its
// simulator; those that run code first call Load, which downloads the bytes and restarts at 8000h.
// Results are often read back by another route than the one that wrote them, for example a
// register through internal memory.
TEST(SimCommands, DownloadWritesCodeRamAndDataRamAsTheMonitorDoes) {
    TempDir dir;
    CSimulator sim;
    const std::string hex = Hex(0x8100, {0x11, 0x22, 0x33});
    // Both texts end with their own end record. The first one's is cut off when they are joined,
    // since a reader stopping there would never reach the byte for 0200h.
    const std::string low = Hex(0x0200, {0x44});
    // Two files' records in one: code RAM from 8000h, data RAM below it.
    const std::string path = dir.Write("two.hex", hex.substr(0, hex.find(":00000001FF")) + low);
    ASSERT_EQ(sim.Download(path), 1);
    std::uint8_t v = 0;
    ASSERT_EQ(sim.ReadMemory(MemorySpace::Program, 0x8101, v), 1);
    EXPECT_EQ(v, 0x22);
    ASSERT_EQ(sim.ReadMemory(MemorySpace::ExternalData, 0x8102, v), 1);
    EXPECT_EQ(v, 0x33); // one RAM in both spaces
    ASSERT_EQ(sim.ReadMemory(MemorySpace::ExternalData, 0x0200, v), 1);
    EXPECT_EQ(v, 0x44);
    ASSERT_EQ(sim.ReadMemory(MemorySpace::Program, 0x0200, v), 1);
    EXPECT_NE(v, 0x44); // below 8000h code is the simulator's vector EPROM
}

TEST(SimCommands, DownloadFailuresGiveTheLinksCodes) {
    TempDir dir;
    CSimulator sim;
    struct Case {
        const char* name;
        std::string text;
        LinkResult want;
    };
    std::string bad = Hex(0x8000, {1, 2, 3});
    // The record sums to 03h + 80h + 01h + 02h + 03h = 89h, so its checksum is 100h - 89h = 77h.
    // Flipping the lowest bit of the last character turns '7' into '6', still a hex digit: the
    // record stays well formed and only the sum is wrong.
    bad[bad.find('\n') - 1] ^= 1; // the first record's checksum
    // The record cut short announces three data bytes but carries one and no checksum. It has to
    // count as malformed, not as a checksum error.
    const std::vector<Case> cases = {
        {"not hex", "hello\n", link_code::kNotIntelHex},
        {"cut short", ":0380000001", link_code::kNotIntelHex},
        {"checksum", bad, link_code::kChecksumError},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim.Download(dir.Write("f.hex", c.text)), c.want) << c.name;
    }
    EXPECT_EQ(sim.Download(dir.Path("missing.hex")), link_code::kCannotOpenFile);
    EXPECT_EQ(sim.Download(dir.Dir()), link_code::kCannotOpenFile);
}

TEST(SimCommands, RegistersGoToTheBankPswSelects) {
    TempDir dir;
    CSimulator sim;
    Load(sim, dir, {0x80, 0xFE});
    TargetRegisters w;
    w.m_a = 0x5A;
    w.m_b = 0xA5;
    w.m_sp = 0x60;
    w.m_dptr = 0x1234;
    w.m_psw = 0x10; // bank 2
    for (int n = 0; n < 8; ++n) {
        // Eight different values, C0h to C7h, so that a swapped or shifted register shows up.
        w.m_r[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(0xC0 + n);
    }
    ASSERT_EQ(sim.WriteRegisters(w), 1);
    TargetRegisters r;
    ASSERT_EQ(sim.ReadRegisters(r), 1);
    EXPECT_EQ(r.m_a, 0x5A);
    EXPECT_EQ(r.m_b, 0xA5);
    EXPECT_EQ(r.m_sp, 0x60);
    EXPECT_EQ(r.m_dptr, 0x1234);
    EXPECT_EQ(r.m_psw, 0x10 | 0x00); // ACC 5Ah has even parity
    EXPECT_EQ(r.m_r, w.m_r);
    std::uint8_t v = 0;
    // Bank 2 starts at 2 * 8 = 10h, so its R3 lies at 13h. Had the write ignored the new PSW, the
    // value would be at 03h in bank 0.
    ASSERT_EQ(sim.ReadMemory(MemorySpace::InternalData, 0x13, v), 1);
    EXPECT_EQ(v, 0xC3); // R3 of bank 2
}

TEST(SimCommands, SfrBlockShowsLiveValuesWithoutDisturbingTheMachine) {
    TempDir dir;
    CSimulator sim;
    // MOV TMOD,#01h; SETB TR0; SJMP $: timer 0 counts.
    Load(sim, dir, {0x75, 0x89, 0x01, 0xD2, 0x8C, 0x80, 0xFE});
    sim.Run(1000);
    const std::uint64_t before = StateHash(sim.Machine());
    SfrBlock block{};
    ASSERT_EQ(sim.ReadSfrBlock(block), 1);
    // Bringing the timer up to date for the block must not change the machine itself, or merely
    // looking at the registers would alter its state.
    EXPECT_EQ(StateHash(sim.Machine()), before);
    // The block starts at SFR address 80h, hence the subtraction. TH0 (8Ch) is the high byte and
    // TL0 (8Ah) the low byte of a count that rises by one each cycle, so after about 1000 cycles
    // it is a little under 1000.
    const unsigned t0 = block[0x8C - 0x80] * 256u + block[0x8A - 0x80];
    EXPECT_GT(t0, 900u); // the count as of now, not of the timer's last update
    EXPECT_EQ(block[0x89 - 0x80], 0x01);
    EXPECT_EQ(block[0x81 - 0x80], 0x07);
    ASSERT_EQ(sim.WriteSfr(0x90, 0x0F), 1);
    ASSERT_EQ(sim.ReadSfrBlock(block), 1);
    EXPECT_EQ(block[0x90 - 0x80], 0x0F);
    // 30h lies below 80h, where no SFR exists, so the write is refused.
    EXPECT_EQ(sim.WriteSfr(0x30, 1), link_code::kNoAnswer);
}

TEST(SimCommands, BreakpointsHaveNoLimitAndNeedNoPatch) {
    TempDir dir;
    CSimulator sim;
    std::vector<std::uint8_t> nops(200, 0x00);
    nops.push_back(0x80);
    nops.push_back(0xFE);
    Load(sim, dir, nops);
    // Every second address of the 200 NOPs gets a breakpoint, 100 in all, beginning with 8000h
    // where the program starts.
    for (unsigned a = 0x8000; a < 0x8000 + 200; a += 2) {
        ASSERT_EQ(sim.AddBreakpoint(static_cast<std::uint16_t>(a)), 1);
    }
    EXPECT_EQ(sim.Breakpoints().size(), 100u);
    std::uint8_t v = 0xFF;
    ASSERT_EQ(sim.ReadMemory(MemorySpace::Program, 0x8002, v), 1);
    EXPECT_EQ(v, 0x00); // the program's own byte: nothing planted
    // Even in the EPROM, where no patch could go.
    ASSERT_EQ(sim.AddBreakpoint(0x0000), 1);
    // The machine stands on the breakpoint at 8000h. A run has to leave the one it starts on, or
    // it would never move, so the first stop is 8002h.
    SimStop s = sim.Run(1000);
    EXPECT_EQ(s.m_reason, SimStopReason::kBreakpoint);
    EXPECT_EQ(s.m_pc, 0x8002);
    s = sim.Run(1000);
    EXPECT_EQ(s.m_pc, 0x8004);
    // From 8004h the next stop would be 8006h; with that one removed the run goes on to 8008h.
    ASSERT_EQ(sim.RemoveBreakpoint(0x8006), 1);
    EXPECT_EQ(sim.Run(1000).m_pc, 0x8008);
    ASSERT_EQ(sim.Restart(), 1);
    sim.ClearBreakpoints();
    ASSERT_EQ(sim.AddBreakpoint(0x0000), 1);
    ASSERT_EQ(sim.WriteSfr(0xA8, 0x00), 1);
    std::uint16_t pc = 0;
    // With IE (A8h) at 0 no interrupt can divert the step, and a NOP is one byte long, so it ends
    // at 8001h.
    ASSERT_EQ(sim.SingleStep(pc), 1);
    EXPECT_EQ(pc, 0x8001);
}

TEST(SimCommands, BoardOnlyTestsSayTheyNeedABoard) {
    CSimulator sim;
    EXPECT_EQ(sim.TestLevelConverter(), sim_code::kNeedsBoard);
    // Starts at 1 so that the 0 expected below can only come from the call.
    std::uint16_t size = 1;
    std::uint16_t fault = 1;
    EXPECT_EQ(sim.QueryRamSize(size), 1);
    EXPECT_EQ(size, 0); // all 32768 bytes
    EXPECT_EQ(sim.TestRam(fault), 1);
    EXPECT_EQ(sim.Probe(), 1);
}

TEST(SimCommands, RestartResetsTheMachineAndStartsAt8000h) {
    TempDir dir;
    CSimulator sim;
    Load(sim, dir, {0x75, 0x81, 0x50, 0x75, 0xA8, 0x81, 0x80, 0xFE}); // SP 50h, IE 81h
    // The run lets the program change SP and IE; without it the reset values checked below would
    // prove nothing.
    sim.Run(100);
    ASSERT_EQ(sim.Restart(), 1);
    TargetRegisters r;
    ASSERT_EQ(sim.ReadRegisters(r), 1);
    EXPECT_EQ(r.m_sp, 0x07);
    EXPECT_EQ(sim.Machine().Pc(), 0x8000);
    EXPECT_EQ(sim.Machine().StoredSfr(0xA8), 0x00);
    EXPECT_EQ(sim.CyclesSinceReset(), 0u);
}

} // namespace zandrel
