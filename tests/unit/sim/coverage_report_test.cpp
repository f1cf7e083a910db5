// The lcov tracefile and the callgrind profile of a known run.
#include "debug/debug_info.h"
#include "debug/profile_report.h"
#include "debug/symbol_table.h"
#include "sim_fixture.h"

namespace zandrel {

using namespace sim_test;

namespace {

// main: 8000 MOV R7,#5 (line 3); 8002 LCALL work (line 4); 8005 DJNZ R7 (line 5);
// 8007 SJMP $ (line 6). work: 8010 INC R6 (line 10); 8011 RET (line 11). never: 8020 (line 20).
CDebugInfo LoopInfo() {
    CDebugInfo info;
    CdbFunction main;
    main.name = "main";
    main.hasStart = main.hasEnd = true;
    main.start = 0x8000;
    main.end = 0x8008;
    CdbFunction work = main;
    work.name = "work";
    work.start = 0x8010;
    work.end = 0x8011;
    CdbFunction never = main;
    never.name = "never";
    never.start = 0x8020;
    never.end = 0x8020;
    info.functions = {main, work, never};
    for (const auto& [line, address] :
         std::initializer_list<std::pair<int, std::uint16_t>>{{3, 0x8000},
                                                              {4, 0x8002},
                                                              {5, 0x8005},
                                                              {6, 0x8007},
                                                              {10, 0x8010},
                                                              {11, 0x8011},
                                                              {20, 0x8020}}) {
        info.cLines.push_back({"loop.c", line, 1, 0, address});
    }
    info.Finish();
    return info;
}

void RunLoop(CSimulator& sim, const TempDir& dir) {
    std::vector<std::uint8_t> p(0x21, 0x00);
    const std::vector<std::uint8_t> main = {0x7F, 0x05, 0x12, 0x80, 0x10, 0xDF, 0xFB, 0x80, 0xFE};
    std::copy(main.begin(), main.end(), p.begin());
    p[0x10] = 0x0E;
    p[0x11] = 0x22;
    p[0x20] = 0x22;
    Load(sim, dir, p);
    sim.SetProfiling(true);
    ASSERT_EQ(sim.Run(1'000'000).m_reason, SimStopReason::kSelfLoop);
}

std::string InSrc(const std::string& file) {
    return "/src/" + file;
}

} // namespace

TEST(CoverageReport, LcovCountsEachLineByItsFirstInstruction) {
    TempDir dir;
    CSimulator sim;
    RunLoop(sim, dir);
    const std::string text = LcovTrace(sim.Profile(), LoopInfo(), InSrc, "loop");
    for (const char* want :
         {"TN:loop\nSF:/src/loop.c\n", "DA:3,1\n", "DA:4,5\n", "DA:5,5\n", "DA:10,5\n", "DA:11,5\n",
          "DA:20,0\n", "FN:10,work\n", "FNDA:5,work\n", "FNDA:0,never\n", "FNF:3\nFNH:2\n",
          "LF:7\nLH:6\n", "end_of_record\n"}) {
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    }
}

TEST(CoverageReport, CallgrindHasExclusiveCostsAndInclusiveCalls) {
    TempDir dir;
    CSimulator sim;
    RunLoop(sim, dir);
    const std::string text = CallgrindProfile(sim.Profile(), LoopInfo(), CSymbolTable(), InSrc);
    EXPECT_EQ(text.rfind("# callgrind format\n", 0), 0u);
    EXPECT_NE(text.find("events: Cycles Instructions\n"), std::string::npos);
    // work: INC 5 times 1 cycle on line 10, RET 5 times 2 cycles on line 11.
    EXPECT_NE(text.find("fn=work\n10 5 5\n11 10 5\n"), std::string::npos) << text;
    // main's LCALL on line 4: its own 2 cycles, 5 calls of 5 cycles each.
    EXPECT_NE(text.find("4 10 5\n"), std::string::npos) << text;
    // The call's target position is the line work starts on.
    EXPECT_NE(text.find("cfl=/src/loop.c\ncfn=work\ncalls=5 10\n4 25\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("fn=never"), std::string::npos);
}

} // namespace zandrel
