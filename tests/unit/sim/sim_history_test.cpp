// Going back: every state on the way back equals the state the machine had there going
// forward, whatever came in between (interrupts, UART frames, inputs from outside).
#include "sim_fixture.h"

#include "emu/stimulus_file.h"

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

/// Reads what the outside drives: P1 into 32h in its main loop, INT0 (edge) counts in 31h,
/// each byte received at 9600 Bd goes to external data from 0100h on.
std::vector<std::uint8_t> InputProgram() {
    std::vector<std::uint8_t> p(0x7E, 0x00);
    const auto put = [&](unsigned at, std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), p.begin() + (at - 0x8000));
    };
    put(0x8000, {0x02, 0x80, 0x30}); // LJMP main
    put(0x8003, {0x05, 0x31, 0x32}); // INT0: INC 31h, RETI
    put(0x8023, {0x02, 0x80, 0x70}); // serial: LJMP 8070h
    put(0x8030, {0x75, 0x98, 0x50,   // MOV SCON,#50h
                 0x75, 0x89, 0x20,   // MOV TMOD,#20h
                 0x75, 0x8D, 0xFD,   // MOV TH1,#0FDh     9600 Bd
                 0xD2, 0x8E,         // SETB TR1
                 0xD2, 0x88,         // SETB IT0          falling edges
                 0x75, 0xA8, 0x91,   // MOV IE,#91h       EA, ES, EX0
                 0x90, 0x01, 0x00,   // MOV DPTR,#0100h
                 0x85, 0x90, 0x32,   // 8043 MOV 32h,P1
                 0x80, 0xFB});       // SJMP 8043h
    put(0x8070, {0x30, 0x98, 0x0A,   // JNB RI,807Dh
                 0xC2, 0x98,         // CLR RI
                 0xC0, 0xE0,         // PUSH ACC
                 0xE5, 0x99,         // MOV A,SBUF
                 0xF0,               // MOVX @DPTR,A
                 0xA3,               // INC DPTR
                 0xD0, 0xE0,         // POP ACC
                 0x32});             // 807D RETI
    return p;
}

/// Pins, two INT0 edges and bytes on the receive line; the first line falls after the program
/// has set the UART's mode but before it starts timer 1, its baud clock, so it warns once.
constexpr const char* kInputStimuli = "3      RXD    7Fh\n"
                                      "+50    P1     0A5h\n"
                                      "+30    INT0   0\n"
                                      "+20    INT0   1\n"
                                      "+40    P1.3   0\n"
                                      "+10    RXD    \"ab\"\n"
                                      "+500   INT0   0\n"
                                      "+50    INT0   1\n"
                                      "+2000  RXD@9600 43h\n"
                                      "+100   P1     0FFh\n";

void LoadInputProgramWithStimuli(CSimulator& sim, const TempDir& dir) {
    Load(sim, dir, InputProgram());
    const StimulusParseResult parsed = ParseStimulusFile(kInputStimuli, sim.Options().m_chip);
    ASSERT_TRUE(parsed.Ok()) << parsed.error;
    sim.SetStimuli(parsed.events);
}

/// The stimuli did reach the program: both edges counted, the three bytes stored, P1 read.
void ExpectStimuliTookEffect(CSimulator& sim) {
    std::uint8_t edges = 0;
    ASSERT_EQ(sim.ReadMemory(MemorySpace::InternalData, 0x31, edges), 1);
    EXPECT_EQ(edges, 2);
    std::uint8_t p1 = 0;
    ASSERT_EQ(sim.ReadMemory(MemorySpace::InternalData, 0x32, p1), 1);
    EXPECT_EQ(p1, 0xFF);
    EXPECT_EQ(sim.Machine().Xdata(0x0100), 'a');
    EXPECT_EQ(sim.Machine().Xdata(0x0101), 'b');
    EXPECT_EQ(sim.Machine().Xdata(0x0102), 'C');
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

TEST(SimHistory, TheCountsSinceTheStopAndTheStopwatchNeverWrapOnTheWayBack) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    Load(sim, dir, BusyProgram());
    sim.Run(1000);
    EXPECT_GE(sim.CyclesSinceStop(), 1000u); // the run
    sim.ResetStopwatch();
    std::uint16_t pc = 0;
    ASSERT_EQ(sim.SingleStep(pc), 1);
    const std::uint64_t step = sim.CyclesSinceStop();
    EXPECT_GE(step, 1u);
    EXPECT_LE(step, 4u);
    EXPECT_EQ(sim.Stopwatch(), step);
    // Back before the step and the stopwatch's reset: nothing has run since this stop.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(sim.StepBack(), 1);
        EXPECT_EQ(sim.CyclesSinceStop(), 0u);
        EXPECT_EQ(sim.Stopwatch(), 0u);
    }
    ASSERT_EQ(sim.SingleStep(pc), 1);
    EXPECT_GE(sim.CyclesSinceStop(), 1u);
    EXPECT_LE(sim.CyclesSinceStop(), 4u);
}

TEST(SimHistory, StimuliReplayBitIdenticallyOnTheWayBack) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    LoadInputProgramWithStimuli(sim, dir);
    std::vector<Point> forward;
    forward.push_back({sim.Cycles(), StateHash(sim.Machine()), sim.Machine().Pc()});
    std::uint16_t pc = 0;
    while (sim.Cycles() < 4000) {
        ASSERT_EQ(sim.SingleStep(pc), 1);
        forward.push_back({sim.Cycles(), StateHash(sim.Machine()), pc});
    }
    ExpectStimuliTookEffect(sim);
    for (std::size_t i = forward.size() - 1; i > 0; --i) {
        ASSERT_EQ(sim.StepBack(), 1) << "step back from point " << i;
        ASSERT_EQ(sim.Cycles(), forward[i - 1].cycle) << "point " << i - 1;
        ASSERT_EQ(sim.Machine().Pc(), forward[i - 1].pc) << "point " << i - 1;
        ASSERT_EQ(StateHash(sim.Machine()), forward[i - 1].hash) << "point " << i - 1;
    }
    // Forward again from the start of the record: the stimuli play once more, as before.
    sim.Run(forward.back().cycle - sim.Cycles());
    EXPECT_EQ(sim.Cycles(), forward.back().cycle);
    EXPECT_EQ(StateHash(sim.Machine()), forward.back().hash);
    ExpectStimuliTookEffect(sim);
}

TEST(SimHistory, ReverseContinueWithStimuliFindsTheInterruptsTheyCaused) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    LoadInputProgramWithStimuli(sim, dir);
    ASSERT_EQ(sim.AddBreakpoint(0x8003), 1);
    std::vector<Point> hits;
    for (;;) {
        const SimStop s = sim.Run(4000 - sim.Cycles());
        if (s.m_reason != SimStopReason::kBreakpoint) {
            break;
        }
        hits.push_back({s.m_cycle, StateHash(sim.Machine()), s.m_pc});
    }
    ASSERT_EQ(hits.size(), 2u); // one interrupt for each falling edge of INT0
    const std::uint64_t head = sim.Cycles();
    const std::uint64_t headHash = StateHash(sim.Machine());
    const std::vector<std::string> warnings = sim.TakeStimulusWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Zeile 1: RXD: der Empfänger hat keinen Baudtakt", 0), 0u)
        << warnings[0];
    for (std::size_t i = hits.size(); i-- > 0;) {
        ASSERT_EQ(sim.ReverseContinue(), 1);
        EXPECT_EQ(sim.Cycles(), hits[i].cycle);
        EXPECT_EQ(StateHash(sim.Machine()), hits[i].hash);
    }
    EXPECT_EQ(sim.ReverseContinue(), sim_code::kHistoryStart);
    // On to the head through the past: the same machine, and the warning is not given again.
    sim.ClearBreakpoints();
    sim.Run(head - sim.Cycles());
    EXPECT_EQ(sim.Cycles(), head);
    EXPECT_EQ(StateHash(sim.Machine()), headHash);
    EXPECT_TRUE(sim.TakeStimulusWarnings().empty());
}

} // namespace zandrel
