#include "emu/emulator.h"
#include "support/temp_dir.h"
#include "tracer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace zandrel {

namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::unique_ptr<CEmulator> Board(const std::vector<std::uint8_t>& program) {
    auto emu = std::make_unique<CEmulator>(BoardOptions{});
    emu->LoadCode(0x8000, program.data(), program.size());
    emu->Reset();
    emu->SetPc(0x8000);
    return emu;
}

const std::vector<std::uint8_t> kProgram = {
    0x75, 0x89, 0x20, // MOV TMOD,#20h
    0x74, 0x81,       // MOV A,#81h
    0x24, 0x7F,       // ADD A,#7Fh
    0x75, 0x30, 0x5A, // MOV 30h,#5Ah
    0xD2, 0xD3,       // SETB RS0: bank 1
    0x79, 0x40,       // MOV R1,#40h
    0xC0, 0xE0,       // PUSH ACC (SP 07h to 08h, R0 of bank 1)
    0x90, 0x12, 0x34, // MOV DPTR,#1234h
    0x80, 0xFE,       // SJMP $
};

TEST(Tracer, ALinePerInstructionWithWhatItChanged) {
    TempDir dir;
    CTracer tracer;
    std::string error;
    ASSERT_EQ(tracer.Open(dir.Path("spur.txt"), 100, error), 0) << error;
    auto emu = Board(kProgram);
    const RunResult result = CTracer::Run(*emu, &tracer, 14);
    tracer.Close();
    EXPECT_EQ(result.reason, StopReason::kCycleLimit);
    const std::vector<std::string> expected = {
        "         0  8000  75 89 20  MOV TMOD,#20h          TMOD=20",
        "         2  8003  74 81     MOV A,#81h             A=81",
        "         3  8005  24 7F     ADD A,#7Fh             A=00 PSW=C0",
        "         4  8007  75 30 5A  MOV 30h,#5Ah           [30h]=5A",
        "         6  800A  D2 D3     SETB RS0               PSW=C8",
        "         7  800C  79 40     MOV R1,#40h            R1=40",
        "         8  800E  C0 E0     PUSH ACC               SP=08",
        "        10  8010  90 12 34  MOV DPTR,#1234h        DPTR=1234",
        "        12  8013  80 FE     SJMP 8013h",
    };
    const std::vector<std::string> lines = Lines(dir.Path("spur.txt"));
    ASSERT_EQ(lines.size(), expected.size() + 1) << "a heading and a line each";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i + 1], expected[i]) << "line " << i + 1;
    }
}

TEST(Tracer, TheLimitEndsTheTraceButNotTheRun) {
    TempDir dir;
    CTracer tracer;
    std::string error;
    ASSERT_EQ(tracer.Open(dir.Path("spur.txt"), 3, error), 0) << error;
    auto traced = Board(kProgram);
    auto plain = Board(kProgram);
    CTracer::Run(*traced, &tracer, 1000);
    plain->Run(1000);
    EXPECT_FALSE(tracer.active());
    EXPECT_EQ(traced->Cycles(), plain->Cycles());
    EXPECT_EQ(traced->Pc(), plain->Pc());
    EXPECT_EQ(traced->Dptr(), plain->Dptr());
    const std::vector<std::string> lines = Lines(dir.Path("spur.txt"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], "# Ende der Spur nach 3 Zeilen (--trace-limit)");
}

TEST(Tracer, TheCallIntoAnInterruptGetsItsOwnLine) {
    TempDir dir;
    CTracer tracer;
    std::string error;
    ASSERT_EQ(tracer.Open(dir.Path("spur.txt"), 100, error), 0) << error;
    // EA and EX0, INT0 on a falling edge, P3.2 pulled low by the program itself.
    auto emu = Board({0x75, 0xA8, 0x81, 0xD2, 0x88, 0xC2, 0xB2, 0x00, 0x00, 0x80, 0xFE});
    const std::uint8_t vector[] = {0x32}; // RETI
    emu->LoadCode(0x0003, vector, 1);
    CTracer::Run(*emu, &tracer, 40);
    tracer.Close();
    bool called = false, returned = false;
    for (const std::string& line : Lines(dir.Path("spur.txt"))) {
        called = called || (line.find("Interrupt: LCALL 0003h") != std::string::npos &&
                            line.find("SP=09") != std::string::npos);
        returned = returned || (line.find("0003  32        RETI") != std::string::npos &&
                                line.find("SP=07") != std::string::npos);
    }
    EXPECT_TRUE(called);
    EXPECT_TRUE(returned);
}

TEST(Tracer, OnlyARegularFileTakesTheTrace) {
    TempDir dir;
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    CTracer tracer;
    std::string error;
    EXPECT_EQ(tracer.Open(dir.Path("fifo"), 10, error), -1) << "never waits for a reader";
    EXPECT_NE(error.find("keine gewöhnliche Datei"), std::string::npos) << error;
    EXPECT_EQ(tracer.Open(dir.Path("nicht/da"), 10, error), -1);
    EXPECT_NE(error.find("lässt sich nicht anlegen"), std::string::npos) << error;
    EXPECT_FALSE(tracer.active());
}

TEST(Tracer, WritesToExternalDataAndCodeRamAreAmongTheChanges) {
    TempDir dir;
    CTracer tracer;
    std::string error;
    ASSERT_EQ(tracer.Open(dir.Path("spur.txt"), 100, error), 0) << error;
    auto emu = Board({
        0x90, 0x12, 0x34, // MOV DPTR,#1234h
        0x74, 0x5A,       // MOV A,#5Ah
        0xF0,             // MOVX @DPTR,A
        0xF0,             // MOVX @DPTR,A: the same byte again, no change
        0x75, 0xA0, 0x90, // MOV P2,#90h
        0x78, 0x20,       // MOV R0,#20h
        0xF2,             // MOVX @R0,A: code RAM 9020h
        0x80, 0xFE,       // SJMP $
    });
    CTracer::Run(*emu, &tracer, 14);
    tracer.Close();
    const std::vector<std::string> lines = Lines(dir.Path("spur.txt"));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[3], "         3  8005  F0        MOVX @DPTR,A           X[1234h]=5A");
    EXPECT_EQ(lines[4], "         5  8006  F0        MOVX @DPTR,A");
    EXPECT_EQ(lines[7], "        10  800C  F2        MOVX @R0,A             X[9020h]=5A");
    EXPECT_EQ(emu->Code(0x9020), 0x5A);
}

TEST(Tracer, AWaitInIdleIsOneLineWithItsLength) {
    TempDir dir;
    CTracer tracer;
    std::string error;
    ASSERT_EQ(tracer.Open(dir.Path("spur.txt"), 100, error), 0) << error;
    // Timer 0 overflows after 256 cycles and wakes the idle CPU through its interrupt.
    auto emu =
        Board({0x75, 0x89, 0x02, 0xD2, 0x8C, 0x75, 0xA8, 0x82, 0x43, 0x87, 0x01, 0x0C, 0x80, 0xFE});
    const std::uint8_t routine[] = {0x32}; // RETI
    emu->LoadCode(0x000B, routine, 1);
    auto plain =
        Board({0x75, 0x89, 0x02, 0xD2, 0x8C, 0x75, 0xA8, 0x82, 0x43, 0x87, 0x01, 0x0C, 0x80, 0xFE});
    plain->LoadCode(0x000B, routine, 1);
    // In two runs, so the wait goes on across them.
    CTracer::Run(*emu, &tracer, 100);
    CTracer::Run(*emu, &tracer, 200);
    plain->Run(300);
    tracer.Close();
    EXPECT_EQ(emu->Cycles(), plain->Cycles());
    EXPECT_EQ(emu->Pc(), plain->Pc());
    const std::vector<std::string> lines = Lines(dir.Path("spur.txt"));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[4], "         5  8008  43 87 01  ORL PCON,#01h          PCON=01");
    // From the end of ORL to the overflow that the timer started at cycle 3 makes at 259.
    EXPECT_EQ(lines[5], "         7  800B            Leerlauf: 252 Zyklen   TCON=30");
    EXPECT_EQ(lines[6].substr(0, 50), "       259  800B            Interrupt: LCALL 000Bh");
    EXPECT_NE(lines[6].find("PCON=00"), std::string::npos) << lines[6];
    EXPECT_EQ(lines[7].substr(0, 40), "       261  000B  32        RETI        ");
}

TEST(Tracer, APowerDownStillUnderWayIsWrittenAtTheClose) {
    TempDir dir;
    CTracer tracer;
    std::string error;
    ASSERT_EQ(tracer.Open(dir.Path("spur.txt"), 100, error), 0) << error;
    auto emu = Board({0x43, 0x87, 0x02, 0x80, 0xFE}); // ORL PCON,#02h
    CTracer::Run(*emu, &tracer, 100000);
    EXPECT_TRUE(emu->PoweredDown());
    tracer.Close();
    const std::vector<std::string> lines = Lines(dir.Path("spur.txt"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], "         2  8003            Stromsparbetrieb: 99998 Zyklen");
}

TEST(Tracer, TheWatchdogsResetIsOneLine) {
    TempDir dir;
    CTracer tracer;
    std::string error;
    ASSERT_EQ(tracer.Open(dir.Path("spur.txt"), 100000, error), 0) << error;
    BoardOptions options;
    options.chip = ChipType::k80535;
    CEmulator emu(options);
    const std::uint8_t program[] = {0xD2, 0xBE, 0x80, 0xFE}; // SETB SWDT; SJMP $
    emu.LoadCode(0x8000, program, sizeof program);
    emu.Reset();
    emu.SetPc(0x8000);
    CTracer::Run(emu, &tracer, 0x10000 + 10);
    tracer.Close();
    int resets = 0;
    for (const std::string& line : Lines(dir.Path("spur.txt"))) {
        if (line.find("Watchdog-Reset:") != std::string::npos) {
            ++resets;
            EXPECT_EQ(line, "     65533  0000            Watchdog-Reset: 4 Zyklen");
        }
    }
    EXPECT_EQ(resets, 1);
}

} // namespace

} // namespace zandrel
