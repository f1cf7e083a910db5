// Data breakpoints on the simulator: a run stops after each watched access with what it did,
// and the way back finds the same accesses again, in reverse order, with the same values.
#include "sim_fixture.h"

namespace zandrel {

using namespace sim_test;

namespace {

struct WatchStop {
    std::uint64_t cycle;
    std::uint16_t pc;
    std::vector<WatchHit> hits;
};

SimOptions SmallSnapshots() {
    SimOptions o;
    o.m_snapshotCycles = 97;
    return o;
}

void ExpectSameHits(const std::vector<WatchHit>& got, const std::vector<WatchHit>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].space, want[i].space);
        EXPECT_EQ(got[i].address, want[i].address);
        EXPECT_EQ(got[i].access, want[i].access);
        EXPECT_EQ(got[i].value, want[i].value);
        EXPECT_EQ(got[i].old, want[i].old);
        EXPECT_EQ(got[i].pc, want[i].pc);
    }
}

} // namespace

TEST(SimWatch, ARunStopsAfterEachWatchedWriteAndReverseContinueFindsEachAgain) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    Load(sim, dir, BusyProgram());
    // The main loop's MOVX @DPTR,A at 804Ch writes 30h's count to 0010h, 0011h, ...
    ASSERT_EQ(sim.AddWatch({WatchSpace::kXdata, 0x10, 0x17, WatchAccess::kWrite}), 1);
    std::vector<WatchStop> forward;
    for (int i = 0; i < 8; ++i) {
        const SimStop s = sim.Run(1'000'000);
        ASSERT_EQ(s.m_reason, SimStopReason::kWatch) << i;
        EXPECT_EQ(s.m_pc, 0x804D); // after the instruction
        ASSERT_EQ(sim.WatchHits().size(), 1u);
        const WatchHit& hit = sim.WatchHits()[0];
        EXPECT_EQ(hit.address, 0x10 + i);
        EXPECT_EQ(hit.access, WatchAccess::kWrite);
        EXPECT_EQ(hit.pc, 0x804C);
        EXPECT_EQ(hit.value, sim.Machine().Acc());
        std::uint8_t now = 0;
        ASSERT_EQ(sim.ReadMemory(MemorySpace::ExternalData, hit.address, now), 1);
        EXPECT_EQ(now, hit.value);
        forward.push_back({sim.Cycles(), s.m_pc, sim.WatchHits()});
    }
    // A stop of another kind has no accesses to tell.
    ASSERT_EQ(sim.AddBreakpoint(kBusyLoop), 1);
    ASSERT_EQ(sim.Run(1'000'000).m_reason, SimStopReason::kBreakpoint);
    EXPECT_TRUE(sim.WatchHits().empty());
    ASSERT_EQ(sim.RemoveBreakpoint(kBusyLoop), 1);
    for (std::size_t i = forward.size(); i-- > 0;) {
        SCOPED_TRACE(testing::Message() << "access " << i);
        ASSERT_EQ(sim.ReverseContinue(), 1);
        EXPECT_EQ(sim.LastStop().m_reason, SimStopReason::kWatch);
        EXPECT_EQ(sim.Cycles(), forward[i].cycle);
        EXPECT_EQ(sim.Machine().Pc(), forward[i].pc);
        ExpectSameHits(sim.WatchHits(), forward[i].hits);
    }
    EXPECT_EQ(sim.ReverseContinue(), sim_code::kHistoryStart);
    EXPECT_TRUE(sim.WatchHits().empty());
    // Forward again from the start: the same accesses at the same points.
    const SimStop again = sim.Run(1'000'000);
    EXPECT_EQ(again.m_reason, SimStopReason::kWatch);
    EXPECT_EQ(sim.Cycles(), forward[0].cycle);
    ExpectSameHits(sim.WatchHits(), forward[0].hits);
}

TEST(SimWatch, ReadsAndWritesAreTellApartAndAStepBackTellsNoAccess) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    Load(sim, dir, BusyProgram());
    // 30h: read by the main loop's MOV A,30h, read and written by the interrupt's INC 30h.
    ASSERT_EQ(sim.AddWatch({WatchSpace::kIram, 0x30, 0x30, WatchAccess::kWrite}), 1);
    ASSERT_EQ(sim.Run(1'000'000).m_reason, SimStopReason::kWatch);
    ASSERT_EQ(sim.WatchHits().size(), 1u);
    EXPECT_EQ(sim.WatchHits()[0].pc, kBusyIsr);
    EXPECT_EQ(sim.WatchHits()[0].old + 1, sim.WatchHits()[0].value);
    sim.ClearWatches();
    ASSERT_EQ(sim.AddWatch({WatchSpace::kIram, 0x30, 0x30, WatchAccess::kRead}), 1);
    ASSERT_EQ(sim.Run(1'000'000).m_reason, SimStopReason::kWatch);
    ASSERT_FALSE(sim.WatchHits().empty());
    EXPECT_EQ(sim.WatchHits()[0].access, WatchAccess::kRead);
    ASSERT_EQ(sim.StepBack(), 1);
    EXPECT_TRUE(sim.WatchHits().empty());
    EXPECT_EQ(sim.AddWatch({WatchSpace::kSfr, 0x10, 0x20, WatchAccess::kRead}),
              sim_code::kBadWatch);
}

TEST(SimHistory, CyclesSinceResetAreThoseOfThePointAfterSteppingBackPastAReset) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    Load(sim, dir, BusyProgram());
    sim.Run(1000);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> seen; // cycle, since reset
    for (int i = 0; i < 40; ++i) {
        std::uint16_t pc = 0;
        ASSERT_EQ(sim.SingleStep(pc), 1);
        seen.emplace_back(sim.Cycles(), sim.CyclesSinceReset());
    }
    ASSERT_EQ(sim.Restart(), 1);
    sim.Run(1000);
    EXPECT_EQ(sim.CyclesSinceReset(), 1000u);
    // The reset's own point holds the reset (every input of a point belongs to it).
    while (sim.Cycles() >= seen.back().first) {
        ASSERT_EQ(sim.StepBack(), 1);
    }
    seen.pop_back();
    for (std::size_t i = seen.size(); i-- > 1;) {
        ASSERT_EQ(sim.Cycles(), seen[i].first);
        EXPECT_EQ(sim.CyclesSinceReset(), seen[i].second);
        ASSERT_EQ(sim.StepBack(), 1);
    }
}

TEST(SimHistory, ALineStepBackOverALineThatCallsLandsAtThatLinesStart) {
    TempDir dir;
    CSimulator sim(SmallSnapshots());
    // 8000 MOV SP,#30h (line 1) / 8003 LCALL 8010h (line 2) / 8006 INC R0 (line 3) /
    // 8007 SJMP 8007h (line 4) / 8010 INC 40h (line 10) / 8012 RET (line 11)
    std::vector<std::uint8_t> p(0x13, 0x00);
    const std::vector<std::uint8_t> main = {0x75, 0x81, 0x30, 0x12, 0x80, 0x10, 0x08, 0x80, 0xFE};
    std::copy(main.begin(), main.end(), p.begin());
    p[0x10] = 0x05;
    p[0x11] = 0x40;
    p[0x12] = 0x22;
    Load(sim, dir, p);
    const auto lineOf = [](std::uint16_t pc) -> long {
        switch (pc) {
        case 0x8000:
            return 1;
        case 0x8003:
            return 2;
        case 0x8006:
            return 3;
        case 0x8007:
            return 4;
        case 0x8010:
            return 10;
        case 0x8012:
            return 11;
        default:
            return -1;
        }
    };
    ASSERT_EQ(sim.AddBreakpoint(0x8007), 1);
    ASSERT_EQ(sim.Run(100000).m_reason, SimStopReason::kBreakpoint);
    for (const std::uint16_t want : {0x8006, 0x8003, 0x8000}) {
        ASSERT_EQ(sim.StepBackLine(lineOf), 1);
        EXPECT_EQ(sim.Machine().Pc(), want);
        EXPECT_EQ(sim.Machine().Sp(), want == 0x8000 ? 0x07 : 0x30);
    }
}

} // namespace zandrel
