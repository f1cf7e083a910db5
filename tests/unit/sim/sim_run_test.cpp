// Runs: on the worker thread with its notification, to the program's own end, and the UART
// that belongs to the program.
#include "sim_fixture.h"

#include <poll.h>

#include <chrono>
#include <thread>

namespace zandrel {

using namespace sim_test;

namespace {

/// Waits for the notification descriptor; false after timeoutMs.
bool WaitNotified(const CSimulator& sim, int timeoutMs) {
    pollfd p{sim.NotifyFd(), POLLIN, 0};
    return poll(&p, 1, timeoutMs) == 1;
}

/// Sends "Hi\n" at 9600 Bd by polling TI, then ends in SJMP $ with interrupts off.
std::vector<std::uint8_t> HelloProgram() {
    return {
        0x75, 0x89, 0x20,                                              // MOV TMOD,#20h
        0x75, 0x8D, 0xFD,                                              // MOV TH1,#0FDh
        0x75, 0x98, 0x50,                                              // MOV SCON,#50h
        0xD2, 0x8E,                                                    // SETB TR1
        0x90, 0x80, 0x30,                                              // MOV DPTR,#8030h
        0xE4,                                                          // 800E CLR A
        0x93,                                                          // MOVC A,@A+DPTR
        0x60, 0x0A,                                                    // JZ 801C
        0xF5, 0x99,                                                    // MOV SBUF,A
        0x30, 0x99, 0xFD,                                              // JNB TI,$
        0xC2, 0x99,                                                    // CLR TI
        0xA3,                                                          // INC DPTR
        0x80, 0xF2,                                                    // SJMP 800E
        0x80, 0xFE,                                                    // 801C SJMP $
        0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // to 8030h
        'H',  'i',  '\n', 0,
    };
}

} // namespace

TEST(SimRun, ContinueRunsOnTheWorkerAndTheDescriptorTellsTheStop) {
    TempDir dir;
    CSimulator sim;
    Load(sim, dir, BusyProgram());
    ASSERT_EQ(sim.AddBreakpoint(kBusyIsr), 1);
    ASSERT_EQ(sim.Continue(sim.Machine().Pc()), 1);
    ASSERT_TRUE(WaitNotified(sim, 10000));
    std::optional<SimStop> stop;
    for (int i = 0; i < 1000 && !stop; ++i) {
        stop = sim.TakeStop();
        if (!stop) {
            WaitNotified(sim, 10);
        }
    }
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->m_reason, SimStopReason::kBreakpoint);
    EXPECT_EQ(sim.Machine().Pc(), kBusyIsr);
    EXPECT_FALSE(sim.IsRunning());
}

TEST(SimRun, StopEndsARunAndCommandsWaitForIt) {
    TempDir dir;
    CSimulator sim;
    Load(sim, dir, BusyProgram());
    ASSERT_EQ(sim.Continue(0x8000), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TargetRegisters r;
    EXPECT_EQ(sim.ReadRegisters(r), sim_code::kRunning);
    EXPECT_EQ(sim.StepBack(), sim_code::kRunning);
    EXPECT_EQ(sim.Continue(0x8000), sim_code::kRunning);
    std::uint16_t pc = 0;
    ASSERT_EQ(sim.Stop(pc), 1);
    EXPECT_FALSE(sim.IsRunning());
    EXPECT_EQ(pc, sim.Machine().Pc());
    EXPECT_EQ(sim.LastStop().m_reason, SimStopReason::kPause);
    EXPECT_EQ(sim.ReadRegisters(r), 1);
    // Where it stopped is a point of the history like any other.
    EXPECT_EQ(sim.StepBack(), 1);
}

TEST(SimRun, TheProgramsOwnEndStopsARun) {
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> code;
        SimStopReason want;
        std::uint16_t pc;
    };
    const std::vector<Case> cases = {
        {"SJMP $", {0x00, 0x80, 0xFE}, SimStopReason::kSelfLoop, 0x8001},
        {"LJMP $", {0x02, 0x80, 0x00}, SimStopReason::kSelfLoop, 0x8000},
        {"AJMP $", {0x00, 0x01, 0x01}, SimStopReason::kSelfLoop, 0x8001},
        {"power-down", {0x75, 0x87, 0x02, 0x00}, SimStopReason::kPowerDown, 0x8003},
        {"A5h", {0x00, 0xA5}, SimStopReason::kReservedOpcode, 0x8001},
        // With an interrupt enabled a jump to itself is a wait, not an end.
        {"SJMP $ with EA", {0x75, 0xA8, 0x80, 0x80, 0xFE}, SimStopReason::kCycleLimit, 0x8003},
    };
    for (const Case& c : cases) {
        CSimulator sim;
        Load(sim, dir, c.code);
        const SimStop s = sim.Run(200000);
        EXPECT_EQ(s.m_reason, c.want) << c.name;
        EXPECT_EQ(s.m_pc, c.pc) << c.name;
    }
}

TEST(SimRun, WhatTheProgramSendsReachesTheConsoleWhole) {
    TempDir dir;
    CSimulator sim;
    Load(sim, dir, HelloProgram());
    const SimStop s = sim.Run(10'000'000);
    EXPECT_EQ(s.m_reason, SimStopReason::kSelfLoop);
    EXPECT_EQ(sim.TakeOutput(), "Hi\n"); // the last frame too, sent before the end
    EXPECT_EQ(sim.TakeOutput(), "");
    // 3 frames of 10 bits at 9600 Bd: at least 2.9 ms of 921600 cycles per second.
    EXPECT_GT(sim.CyclesSinceReset(), 2600u);
}

TEST(SimRun, TypedBytesArriveAtTheProgramsBaudRate) {
    TempDir dir;
    CSimulator sim;
    // Echo: 9600 Bd, wait for RI, read SBUF, store it at 30h+, count in R7.
    Load(sim, dir,
         {
             0x75, 0x89, 0x20, // MOV TMOD,#20h
             0x75, 0x8D, 0xFD, // MOV TH1,#0FDh
             0x75, 0x98, 0x50, // MOV SCON,#50h
             0xD2, 0x8E,       // SETB TR1
             0x78, 0x30,       // MOV R0,#30h
             0x30, 0x98, 0xFD, // 800D JNB RI,$
             0xC2, 0x98,       // CLR RI
             0xE5, 0x99,       // MOV A,SBUF
             0xF6,             // MOV @R0,A
             0x08,             // INC R0
             0x80, 0xF5,       // SJMP 800D
         });
    sim.SendInput("ok!");
    sim.Run(20000); // 3 frames at 9600 Bd take about 2900 cycles
    std::uint8_t v[3] = {};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(
            sim.ReadMemory(MemorySpace::InternalData, static_cast<std::uint16_t>(0x30 + i), v[i]),
            1);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(v), 3), "ok!");
}

TEST(SimRun, CyclesCountSinceResetSinceTheStopAndOnTheStopwatch) {
    TempDir dir;
    CSimulator sim;
    Load(sim, dir, {0x00, 0x00, 0x00, 0x00, 0x80, 0xFE}); // NOP x4: 4 cycles
    std::uint16_t pc = 0;
    ASSERT_EQ(sim.SingleStep(pc), 1);
    sim.ResetStopwatch();
    ASSERT_EQ(sim.SingleStep(pc), 1);
    ASSERT_EQ(sim.SingleStep(pc), 1);
    EXPECT_EQ(sim.CyclesSinceReset(), 3u);
    EXPECT_EQ(sim.CyclesSinceStop(), 1u);
    EXPECT_EQ(sim.Stopwatch(), 2u);
    ASSERT_EQ(sim.StepBack(), 1);
    EXPECT_EQ(sim.CyclesSinceReset(), 2u);
}

} // namespace zandrel
