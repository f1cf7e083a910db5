#include "emu/emulator.h"
#include "support/temp_dir.h"
#include "tracer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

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
    emu->loadCode(0x8000, program.data(), program.size());
    emu->reset();
    emu->setPc(0x8000);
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
    plain->run(1000);
    EXPECT_FALSE(tracer.active());
    EXPECT_EQ(traced->cycles(), plain->cycles());
    EXPECT_EQ(traced->pc(), plain->pc());
    EXPECT_EQ(traced->dptr(), plain->dptr());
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
    emu->loadCode(0x0003, vector, 1);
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

} // namespace
