// Coverage and profile of a run: counts and cycles that the program's code must give.
#include "sim_fixture.h"

namespace zandrel {

using namespace sim_test;

TEST(SimProfile, CountsAndCallsOfAKnownLoop) {
    TempDir dir;
    CSimulator sim;
    std::vector<std::uint8_t> p(0x12, 0x00);
    const std::vector<std::uint8_t> main = {
        0x7F, 0x05,       // 8000 MOV R7,#5
        0x12, 0x80, 0x10, // 8002 LCALL 8010h
        0xDF, 0xFB,       // 8005 DJNZ R7,8002h
        0x80, 0xFE,       // 8007 SJMP $
    };
    std::copy(main.begin(), main.end(), p.begin());
    p[0x10] = 0x0E; // 8010 INC R6
    p[0x11] = 0x22; // 8011 RET
    Load(sim, dir, p);
    sim.SetProfiling(true);
    EXPECT_EQ(sim.Run(1'000'000).m_reason, SimStopReason::kSelfLoop);
    const CSimProfile& prof = sim.Profile();
    struct Want {
        std::uint16_t address;
        std::uint64_t count;
        std::uint64_t cycles;
    };
    for (const Want& w : {Want{0x8000, 1, 1}, Want{0x8002, 5, 10}, Want{0x8005, 5, 10},
                          Want{0x8010, 5, 5}, Want{0x8011, 5, 10}, Want{0x8003, 0, 0}}) {
        EXPECT_EQ(prof.Count(w.address), w.count) << std::hex << w.address;
        EXPECT_EQ(prof.Cycles(w.address), w.cycles) << std::hex << w.address;
    }
    EXPECT_GE(prof.Count(0x8007), 1u);
    ASSERT_EQ(prof.Calls().size(), 1u);
    const auto& [key, edge] = *prof.Calls().begin();
    EXPECT_EQ(key.first, 0x8002u);
    EXPECT_EQ(key.second, 0x8010);
    EXPECT_EQ(edge.m_count, 5u);
    EXPECT_EQ(edge.m_inclusiveCycles, 5u * (2 + 1 + 2)); // LCALL, INC, RET
}

TEST(SimProfile, InterruptRoutinesAreCallsOfTheirOwn) {
    TempDir dir;
    CSimulator sim;
    Load(sim, dir, BusyProgram());
    sim.SetProfiling(true);
    sim.Run(100'000);
    const CSimProfile& prof = sim.Profile();
    const auto it = prof.Calls().find({CSimProfile::kInterruptSite, 0x000B});
    ASSERT_NE(it, prof.Calls().end());
    // A timer 0 interrupt every 100 cycles.
    EXPECT_NEAR(static_cast<double>(it->second.m_count), 1000, 20);
    EXPECT_EQ(prof.Count(0x000B), it->second.m_count);   // the vector's LJMP
    EXPECT_EQ(prof.Count(kBusyIsr), it->second.m_count); // INC 30h
    // Call 2, LJMP 2, INC 1, PUSH 2, MOV 1, MOV 1, POP 2, RETI 2 per interrupt but the last,
    // which may still run.
    EXPECT_GE(it->second.m_inclusiveCycles, (it->second.m_count - 1) * 13);
    EXPECT_LE(it->second.m_inclusiveCycles, it->second.m_count * 13);
    // The interrupted loop does not pay for the routine.
    EXPECT_EQ(prof.Cycles(kBusyLoop), 2 * prof.Count(kBusyLoop));
}

TEST(SimProfile, AReplayOfThePastCountsNothingAgain) {
    TempDir dir;
    CSimulator sim;
    Load(sim, dir, BusyProgram());
    sim.SetProfiling(true);
    sim.Run(10'000);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(sim.StepBack(), 1);
    }
    sim.Run(5000); // through the 100 steps again, then on
    // The same stretch in one go, without going back.
    CSimulator straight;
    Load(straight, dir, BusyProgram());
    straight.SetProfiling(true);
    straight.Run(sim.Cycles());
    ASSERT_EQ(straight.Cycles(), sim.Cycles());
    for (unsigned a = 0x8000; a < 0x8060; ++a) {
        EXPECT_EQ(sim.Profile().Count(static_cast<std::uint16_t>(a)),
                  straight.Profile().Count(static_cast<std::uint16_t>(a)))
            << std::hex << a;
    }
}

} // namespace zandrel
