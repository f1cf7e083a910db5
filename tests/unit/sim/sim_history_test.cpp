// Going back: every state on the way back equals the state the machine had there going
// forward, whatever came in between (interrupts, UART frames, inputs from outside).
#include "sim_fixture.h"

#include <random>

namespace zandrel {

using namespace sim_test;

namespace {

struct Point {
    std::uint64_t cycle;
    std::uint64_t hash;
    std::uint16_t pc;
};

SimOptions SmallSnapshots() {
    SimOptions o;
    o.m_snapshotCycles = 97; // many snapshots, and boundaries that fall inside instructions
    return o;
}

/// Steps forward n times, recording every point, then steps back over all of them and expects
/// the same machine at each one.
void ExpectBitIdenticalWayBack(CSimulator& sim, int n) {
    std::vector<Point> forward;
    forward.push_back({sim.Cycles(), StateHash(sim.Machine()), sim.Machine().Pc()});
    for (int i = 0; i < n; ++i) {
        std::uint16_t pc = 0;
        if (sim.SingleStep(pc) != 1) {
            break;
        }
        forward.push_back({sim.Cycles(), StateHash(sim.Machine()), pc});
    }
    for (std::size_t i = forward.size() - 1; i > 0; --i) {
        ASSERT_EQ(sim.StepBack(), 1) << "step back from point " << i;
        const Point& want = forward[i - 1];
        ASSERT_EQ(sim.Cycles(), want.cycle) << "point " << i - 1;
        ASSERT_EQ(sim.Machine().Pc(), want.pc) << "point " << i - 1;
        ASSERT_EQ(StateHash(sim.Machine()), want.hash) << "point " << i - 1;
    }
}

} // namespace

TEST(SimHistory, EveryStepBackRestoresTheStateOfTheWayForward) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    Load(sim, dir, BusyProgram());
    // Far enough for interrupts and several transmitted frames within the recorded stretch.
    sim.Run(3000);
    ExpectBitIdenticalWayBack(sim, 3000);
    // On through the first run to the download, where the record begins.
    LinkResult r = 1;
    while ((r = sim.StepBack()) == 1) {
    }
    EXPECT_EQ(r, sim_code::kHistoryStart);
    EXPECT_EQ(sim.Cycles(), sim.History().OldestCycle());
    EXPECT_EQ(sim.Machine().Pc(), 0x8000);
}

TEST(SimHistory, InputsFromOutsideAreReplayedAtTheirPoint) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    Load(sim, dir, BusyProgram());
    std::vector<Point> forward;
    std::uint16_t pc = 0;
    for (int i = 0; i < 1500; ++i) {
        if (i == 200) {
            sim.SendInput("xyz"); // onto RXD at the program's 9600 Bd
        }
        if (i == 400) {
            ASSERT_EQ(sim.WriteMemory(MemorySpace::InternalData, 0x30, 0x77), 1);
            ASSERT_EQ(sim.SetPortInput(1, 0x0F), 1);
        }
        if (i == 600) {
            ASSERT_EQ(sim.WriteSfr(0x8C, 0xF0), 1); // TH0: a shorter timer period
        }
        forward.push_back({sim.Cycles(), StateHash(sim.Machine()), sim.Machine().Pc()});
        ASSERT_EQ(sim.SingleStep(pc), 1);
    }
    for (std::size_t i = forward.size(); i-- > 0;) {
        ASSERT_EQ(sim.StepBack(), 1);
        ASSERT_EQ(sim.Cycles(), forward[i].cycle) << "point " << i;
        ASSERT_EQ(StateHash(sim.Machine()), forward[i].hash) << "point " << i;
    }
}

TEST(SimHistory, ForwardAgainAfterGoingBackRetracesTheSamePath) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    Load(sim, dir, BusyProgram());
    sim.Run(5000);
    const std::uint64_t head = sim.Cycles();
    const std::uint64_t hash = StateHash(sim.Machine());
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(sim.StepBack(), 1);
    }
    EXPECT_TRUE(sim.InPast());
    sim.Run(head - sim.Cycles());
    EXPECT_EQ(sim.Cycles(), head);
    EXPECT_EQ(StateHash(sim.Machine()), hash);
    EXPECT_FALSE(sim.InPast());
    // The letters went to the console once, not again on the way through the past.
    const std::string out = sim.TakeOutput();
    EXPECT_LT(out.size(), 6u) << out;
}

TEST(SimHistory, AChangeInThePastForgetsTheOldFuture) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    Load(sim, dir, BusyProgram());
    sim.Run(4000);
    const std::uint64_t head = sim.Cycles();
    const std::uint64_t oldHash = StateHash(sim.Machine());
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(sim.StepBack(), 1);
    }
    const std::uint64_t branch = sim.Cycles();
    ASSERT_EQ(sim.WriteMemory(MemorySpace::InternalData, 0x30, 0xA0), 1);
    EXPECT_FALSE(sim.InPast()); // the change is the newest point now
    EXPECT_EQ(sim.History().Head(), branch);
    sim.Run(head - branch);
    EXPECT_NE(StateHash(sim.Machine()), oldHash);
    // Back over the change: before it, the old value; after it, the new one.
    while (sim.Cycles() > branch) {
        ASSERT_EQ(sim.StepBack(), 1);
    }
    std::uint8_t v = 0;
    ASSERT_EQ(sim.ReadMemory(MemorySpace::InternalData, 0x30, v), 1);
    EXPECT_GE(v, 0xA0);
    ASSERT_EQ(sim.StepBack(), 1);
    ASSERT_EQ(sim.ReadMemory(MemorySpace::InternalData, 0x30, v), 1);
    EXPECT_LT(v, 0xA0);
}

TEST(SimHistory, ReverseContinueStopsAtThePreviousBreakpointHit) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    Load(sim, dir, BusyProgram());
    ASSERT_EQ(sim.AddBreakpoint(kBusyIsr), 1);
    std::vector<std::uint64_t> hits;
    for (int i = 0; i < 5; ++i) {
        const SimStop s = sim.Run(100000);
        ASSERT_EQ(s.m_reason, SimStopReason::kBreakpoint);
        ASSERT_EQ(s.m_pc, kBusyIsr);
        hits.push_back(s.m_cycle);
    }
    sim.Run(50); // away from the last hit
    for (std::size_t i = hits.size(); i-- > 0;) {
        ASSERT_EQ(sim.ReverseContinue(), 1);
        EXPECT_EQ(sim.Cycles(), hits[i]);
        EXPECT_EQ(sim.Machine().Pc(), kBusyIsr);
        EXPECT_EQ(sim.LastStop().m_reason, SimStopReason::kBreakpoint);
    }
    // No hit before the first: the oldest point.
    EXPECT_EQ(sim.ReverseContinue(), sim_code::kHistoryStart);
    EXPECT_EQ(sim.Cycles(), sim.History().OldestCycle());
}

TEST(SimHistory, LineStepBackLandsOnTheStartOfThePreviousLine) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    Load(sim, dir, BusyProgram());
    // Lines of the main loop: 8047-804D line 1, 804E-8050 line 2, 8051-805A line 3; the
    // interrupt routine has no line and is skipped.
    const auto lineOf = [](std::uint16_t pc) -> long {
        if (pc >= 0x8047 && pc < 0x804E) {
            return 1;
        }
        if (pc >= 0x804E && pc < 0x8051) {
            return 2;
        }
        if (pc >= 0x8051 && pc < 0x805B) {
            return 3;
        }
        return -1;
    };
    sim.AddBreakpoint(0x8051);
    ASSERT_EQ(sim.Run(100000).m_reason, SimStopReason::kBreakpoint);
    sim.ClearBreakpoints();
    ASSERT_EQ(sim.StepBackLine(lineOf), 1);
    EXPECT_EQ(sim.Machine().Pc(), 0x804E);
    ASSERT_EQ(sim.StepBackLine(lineOf), 1);
    EXPECT_EQ(sim.Machine().Pc(), 0x8047);
}

TEST(SimHistory, TheBudgetDropsTheOldestSnapshots) {
    TempDir dir;
    SimOptions o;
    o.m_snapshotCycles = 1000;
    o.m_historyBytes = 8 * 70 * 1024; // room for about 8 snapshots
    CSimulator sim(o);
    Load(sim, dir, BusyProgram());
    sim.Run(100000);
    EXPECT_LE(sim.History().BytesUsed(), o.m_historyBytes);
    EXPECT_GE(sim.History().SnapshotCount(), 4u);
    const std::uint64_t oldest = sim.History().OldestCycle();
    EXPECT_GT(oldest, 80000u);
    // Back as far as recorded, then no further.
    LinkResult r = 1;
    int steps = 0;
    while ((r = sim.StepBack()) == 1) {
        ++steps;
    }
    EXPECT_EQ(r, sim_code::kHistoryStart);
    EXPECT_EQ(sim.Cycles(), oldest);
    EXPECT_GT(steps, 1000);
}

TEST(SimHistory, RandomProgramsReplayBitIdentically) {
    std::mt19937 rng(2027);
    for (ChipType chip : {ChipType::k8051, ChipType::k8052, ChipType::k80535}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(testing::Message() << "chip " << int(chip) << " round " << round);
            TempDir dir;
            SimOptions o = SmallSnapshots();
            o.m_chip = chip;
            o.m_crystalHz = chip == ChipType::k80535 ? 12000000 : 11059200;
            CSimulator sim(o);
            std::vector<std::uint8_t> code(512);
            for (auto& b : code) {
                b = static_cast<std::uint8_t>(rng());
            }
            Load(sim, dir, code);
            for (unsigned a = 0; a < 256; ++a) {
                sim.WriteMemory(MemorySpace::InternalData, static_cast<std::uint16_t>(a),
                                static_cast<std::uint8_t>(rng()));
            }
            ExpectBitIdenticalWayBack(sim, 400);
        }
    }
}

} // namespace zandrel
