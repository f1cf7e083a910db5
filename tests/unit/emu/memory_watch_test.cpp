// Watches (data breakpoints): every kind of instruction that reads or writes a memory, the run
// that stops after it, and what a watch must not see.
#include "emu_fixture.h"
#include "mcs51/opcode_table.h"

#include <functional>
#include <string>
#include <vector>

namespace zandrel {

namespace {

using Space = WatchSpace;
using Access = WatchAccess;
constexpr Access R = Access::kRead;
constexpr Access W = Access::kWrite;

// One access a case must produce. value is the byte read or written and old the byte held before;
// the reads in the table expect the two to be equal. The program counter is missing here because
// the test fills in kOrg for each hit.
struct Expected {
    Space space;
    std::uint16_t address;
    Access access;
    std::uint8_t value;
    std::uint8_t old;
};

// One row of the table: a single instruction, the state it needs, the watches set on it and the
// accesses they must report. A new row needs the full encoding in code, since its first byte also
// selects the expected cycle count.
struct WatchCase {
    const char* name;
    std::vector<std::uint8_t> code;
    // May be nullptr. It runs after the code is loaded and before the watches are added.
    std::function<void(CEmulator&)> setup;
    std::vector<MemoryWatch> watches;
    // In the order the instruction makes the accesses. The comparison is exact, so a missing,
    // extra or swapped hit fails the case.
    std::vector<Expected> hits;
};

// Leaving out last, or passing 0, watches the single byte first. Both ends belong to the range:
// Iram(0x30, 0x31) covers two bytes. The watch is for reads and writes, so an access the row does
// not list shows up as an extra hit.
MemoryWatch Iram(std::uint16_t first, std::uint16_t last = 0) {
    return {Space::kIram, first, last ? last : first, Access::kReadWrite};
}
MemoryWatch Sfr(std::uint16_t a) {
    return {Space::kSfr, a, a, Access::kReadWrite};
}
MemoryWatch Xdata(std::uint16_t a) {
    return {Space::kXdata, a, a, Access::kReadWrite};
}
MemoryWatch Code(std::uint16_t a) {
    return {Space::kCode, a, a, Access::kReadWrite};
}

// Three different values, so a hit shows which byte was moved: 11h and 22h are old RAM contents,
// 5Ah can only come from the accumulator.
void Ram30(CEmulator& c) {
    c.SetIram(0x30, 0x11);
    c.SetIram(0x31, 0x22);
    c.SetAcc(0x5A);
}

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<WatchCase>& Cases() {
    static const std::vector<WatchCase> cases = {
        {"MOV A,dir", {0xE5, 0x30}, Ram30, {Iram(0x30)}, {{Space::kIram, 0x30, R, 0x11, 0x11}}},
        {"MOV dir,A", {0xF5, 0x30}, Ram30, {Iram(0x30)}, {{Space::kIram, 0x30, W, 0x5A, 0x11}}},
        {"MOV dir,#data",
         {0x75, 0x30, 0x77},
         Ram30,
         {Iram(0x30)},
         {{Space::kIram, 0x30, W, 0x77, 0x11}}},
        {"MOV dir,dir",
         {0x85, 0x31, 0x30},
         Ram30,
         {Iram(0x30, 0x31)},
         {{Space::kIram, 0x31, R, 0x22, 0x22}, {Space::kIram, 0x30, W, 0x22, 0x11}}},
        {"MOV A,@R0 above 7Fh",
         {0xE6},
         [](CEmulator& c) {
             // An indirect address above 7Fh means the upper RAM, while the same direct address
             // means an SFR. Both are watched at 90h, and only the RAM watch may report.
             c.SetReg(0, 0x90);
             c.SetIram(0x90, 0x3C);
         },
         {Iram(0x90), Sfr(0x90)},
         {{Space::kIram, 0x90, R, 0x3C, 0x3C}}},
        {"MOV @R1,A",
         {0xF7},
         [](CEmulator& c) {
             c.SetReg(1, 0x40);
             c.SetAcc(0x99);
         },
         {Iram(0x40)},
         {{Space::kIram, 0x40, W, 0x99, 0x00}}},
        {"MOV @R0,dir",
         {0xA6, 0x30},
         [](CEmulator& c) {
             // The source is read before the destination is written. The pointer R0 itself lies in
             // byte 00h, outside both watches.
             Ram30(c);
             c.SetReg(0, 0x41);
         },
         {Iram(0x30), Iram(0x41)},
         {{Space::kIram, 0x30, R, 0x11, 0x11}, {Space::kIram, 0x41, W, 0x11, 0x00}}},
        {"MOV R5,A in bank 1",
         {0xFD},
         [](CEmulator& c) {
             // PSW = 08h selects register bank 1, so R5 is byte 08h + 5 = 0Dh. The watch spans all
             // four banks, so a write to R5 of another bank would show up with its own address.
             c.SetPsw(0x08);
             c.SetAcc(0x42);
         },
         {Iram(0x00, 0x1F)},
         {{Space::kIram, 0x0D, W, 0x42, 0x00}}},
        {"MOV Rn,dir",
         {0xAD, 0x30},
         Ram30,
         {Iram(0x05), Iram(0x30)},
         {{Space::kIram, 0x30, R, 0x11, 0x11}, {Space::kIram, 0x05, W, 0x11, 0x00}}},
        {"MOV dir,Rn",
         {0x8D, 0x30},
         [](CEmulator& c) {
             Ram30(c);
             c.SetReg(5, 0x66);
         },
         {Iram(0x05), Iram(0x30)},
         {{Space::kIram, 0x05, R, 0x66, 0x66}, {Space::kIram, 0x30, W, 0x66, 0x11}}},
        {"ADD A,Rn",
         {0x2B},
         [](CEmulator& c) { c.SetReg(3, 7); },
         {Iram(0x03)},
         {{Space::kIram, 0x03, R, 7, 7}}},
        {"INC dir",
         {0x05, 0x30},
         Ram30,
         {Iram(0x30)},
         {{Space::kIram, 0x30, R, 0x11, 0x11}, {Space::kIram, 0x30, W, 0x12, 0x11}}},
        {"DEC Rn",
         {0x1A},
         [](CEmulator& c) { c.SetReg(2, 0x10); },
         {Iram(0x02)},
         {{Space::kIram, 0x02, R, 0x10, 0x10}, {Space::kIram, 0x02, W, 0x0F, 0x10}}},
        {"ANL dir,#data of a port reads its latch",
         {0x53, 0x90, 0x0F},
         [](CEmulator& c) { c.SetPortInput(1, 0x00); },
         {Sfr(0x90)},
         {{Space::kSfr, 0x90, R, 0xFF, 0xFF}, {Space::kSfr, 0x90, W, 0x0F, 0xFF}}},
        {"MOV A,P1 reads the pins",
         {0xE5, 0x90},
         [](CEmulator& c) { c.SetPortInput(1, 0x3C); },
         {Sfr(0x90)},
         {{Space::kSfr, 0x90, R, 0x3C, 0x3C}}},
        {"DJNZ dir,rel",
         {0xD5, 0x30, 0x00},
         Ram30,
         {Iram(0x30)},
         {{Space::kIram, 0x30, R, 0x11, 0x11}, {Space::kIram, 0x30, W, 0x10, 0x11}}},
        {"DJNZ Rn,rel",
         {0xDA, 0x00},
         [](CEmulator& c) { c.SetReg(2, 1); },
         {Iram(0x02)},
         {{Space::kIram, 0x02, R, 1, 1}, {Space::kIram, 0x02, W, 0, 1}}},
        {"CJNE A,dir,rel",
         {0xB5, 0x30, 0x00},
         Ram30,
         {Iram(0x30)},
         {{Space::kIram, 0x30, R, 0x11, 0x11}}},
        {"XCH A,dir",
         {0xC5, 0x30},
         Ram30,
         {Iram(0x30)},
         {{Space::kIram, 0x30, R, 0x11, 0x11}, {Space::kIram, 0x30, W, 0x5A, 0x11}}},
        {"XCH A,Rn",
         {0xCC},
         [](CEmulator& c) {
             // The read reports the 12h that goes to A, the write the 34h that comes from it; the
             // write's old value is again 12h.
             c.SetReg(4, 0x12);
             c.SetAcc(0x34);
         },
         {Iram(0x04)},
         {{Space::kIram, 0x04, R, 0x12, 0x12}, {Space::kIram, 0x04, W, 0x34, 0x12}}},
        {"XCHD A,@R0",
         {0xD6},
         [](CEmulator& c) {
             // XCHD swaps the low nibbles only: 5Ah in A and 11h in RAM leave 1Ah in RAM, the high
             // nibble 1 staying in place.
             c.SetReg(0, 0x30);
             Ram30(c);
         },
         {Iram(0x30)},
         {{Space::kIram, 0x30, R, 0x11, 0x11}, {Space::kIram, 0x30, W, 0x1A, 0x11}}},
        {"SETB bit in RAM",
         {0xD2, 0x0B},
         [](CEmulator& c) { c.SetIram(0x21, 0x01); },
         {Iram(0x21)},
         {{Space::kIram, 0x21, R, 0x01, 0x01}, {Space::kIram, 0x21, W, 0x09, 0x01}}},
        {"CLR P1.0",
         {0xC2, 0x90},
         nullptr,
         {Sfr(0x90)},
         {{Space::kSfr, 0x90, R, 0xFF, 0xFF}, {Space::kSfr, 0x90, W, 0xFE, 0xFF}}},
        {"CPL bit reads its byte once",
         {0xB2, 0x00},
         nullptr,
         {Iram(0x20)},
         {{Space::kIram, 0x20, R, 0x00, 0x00}, {Space::kIram, 0x20, W, 0x01, 0x00}}},
        {"MOV C,bit",
         {0xA2, 0x08},
         [](CEmulator& c) { c.SetIram(0x21, 0x01); },
         {Iram(0x21)},
         {{Space::kIram, 0x21, R, 0x01, 0x01}}},
        {"MOV bit,C",
         {0x92, 0x97},
         [](CEmulator& c) { c.SetPsw(0x00); },
         {Sfr(0x90)},
         {{Space::kSfr, 0x90, R, 0xFF, 0xFF}, {Space::kSfr, 0x90, W, 0x7F, 0xFF}}},
        {"JB ACC.0",
         {0x20, 0xE0, 0x00},
         [](CEmulator& c) { c.SetAcc(0x01); },
         {Sfr(0xE0)},
         {{Space::kSfr, 0xE0, R, 0x01, 0x01}}},
        {"JBC bit that is set",
         {0x10, 0x00, 0x00},
         [](CEmulator& c) { c.SetIram(0x20, 0x81); },
         {Iram(0x20)},
         {{Space::kIram, 0x20, R, 0x81, 0x81}, {Space::kIram, 0x20, W, 0x80, 0x81}}},
        {"PUSH ACC",
         {0xC0, 0xE0},
         [](CEmulator& c) { c.SetAcc(0x5A); },
         {Sfr(0xE0), Iram(0x08)},
         {{Space::kSfr, 0xE0, R, 0x5A, 0x5A}, {Space::kIram, 0x08, W, 0x5A, 0x00}}},
        {"POP dir",
         {0xD0, 0x30},
         [](CEmulator& c) {
             // SP points at the byte to pop, so the read is at 08h and the write of 44h to 30h
             // follows it.
             Ram30(c);
             c.SetIram(0x08, 0x44);
             c.SetSp(0x08);
         },
         {Iram(0x08), Iram(0x30)},
         {{Space::kIram, 0x08, R, 0x44, 0x44}, {Space::kIram, 0x30, W, 0x44, 0x11}}},
        {"LCALL",
         {0x12, 0x90, 0x00},
         nullptr,
         {Iram(0x08, 0x09)},
         {{Space::kIram, 0x08, W, 0x03, 0x00}, {Space::kIram, 0x09, W, 0x80, 0x00}}},
        {"ACALL",
         {0x91, 0x00},
         nullptr,
         {Iram(0x08, 0x09)},
         {{Space::kIram, 0x08, W, 0x02, 0x00}, {Space::kIram, 0x09, W, 0x80, 0x00}}},
        {"RET",
         {0x22},
         [](CEmulator& c) {
             // The stack holds the return address 9234h, low byte at 08h and high byte at 09h
             // where SP points. The high byte is popped first, which is why the hit at 09h is
             // listed before the one at 08h.
             c.SetIram(0x08, 0x34);
             c.SetIram(0x09, 0x92);
             c.SetSp(0x09);
         },
         {Iram(0x08, 0x09)},
         {{Space::kIram, 0x09, R, 0x92, 0x92}, {Space::kIram, 0x08, R, 0x34, 0x34}}},
        {"RETI",
         {0x32},
         [](CEmulator& c) {
             // Same stack as for RET, but only the high byte is watched: the pop of 08h must not
             // be reported.
             c.SetIram(0x08, 0x34);
             c.SetIram(0x09, 0x92);
             c.SetSp(0x09);
         },
         {Iram(0x09)},
         {{Space::kIram, 0x09, R, 0x92, 0x92}}},
        {"MOVX A,@DPTR",
         {0xE0},
         [](CEmulator& c) {
             c.SetDptr(0x9123);
             c.SetXdata(0x9123, 0xAB);
         },
         {Xdata(0x9123)},
         {{Space::kXdata, 0x9123, R, 0xAB, 0xAB}}},
        {"MOVX @DPTR,A",
         {0xF0},
         [](CEmulator& c) {
             c.SetDptr(0x9123);
             c.SetXdata(0x9123, 0xAB);
             c.SetAcc(0x01);
         },
         {Xdata(0x9123)},
         {{Space::kXdata, 0x9123, W, 0x01, 0xAB}}},
        {"MOVX A,@R0 with P2 as the high byte",
         {0xE2},
         [](CEmulator& c) {
             // P2 = 91h and R0 = 23h form the address 9123h. The second watch, at 0023h, would
             // report if the high byte were left out.
             c.SetSfr(0xA0, 0x91);
             c.SetReg(0, 0x23);
             c.SetXdata(0x9123, 0xAB);
         },
         {Xdata(0x9123), Xdata(0x0023)},
         {{Space::kXdata, 0x9123, R, 0xAB, 0xAB}}},
        {"MOVX @R1,A",
         {0xF3},
         [](CEmulator& c) {
             c.SetSfr(0xA0, 0x91);
             c.SetReg(1, 0x24);
             c.SetAcc(0x77);
         },
         {Xdata(0x9124)},
         {{Space::kXdata, 0x9124, W, 0x77, 0x00}}},
        {"MOVC A,@A+DPTR",
         {0x93},
         [](CEmulator& c) {
             // The address is DPTR + A = 8100h + 05h = 8105h.
             c.SetDptr(0x8100);
             c.SetAcc(0x05);
             c.SetCode(0x8105, 0xC3);
         },
         {Code(0x8105)},
         {{Space::kCode, 0x8105, R, 0xC3, 0xC3}}},
        {"MOVC A,@A+PC",
         {0x83},
         [](CEmulator& c) {
             // PC already points behind the one-byte opcode when A is added: 8001h + 02h = 8003h.
             // That is the first byte after the SJMP the test appends at 8001h and 8002h.
             c.SetAcc(0x02);
             c.SetCode(0x8003, 0x3C);
         },
         {Code(0x8003)},
         {{Space::kCode, 0x8003, R, 0x3C, 0x3C}}},
    };
    return cases;
}

// Turns a list of hits into text, so that one comparison covers the number, the order and every
// field, and a failure prints both lists in full. Numbers are decimal: address 30h appears as 48.
std::string Describe(const std::vector<WatchHit>& hits) {
    std::string s;
    for (const WatchHit& h : hits) {
        s += std::to_string(static_cast<int>(h.space)) + ":" + std::to_string(h.address) +
             (h.access == R ? " R " : " W ") + std::to_string(h.value) + "/" +
             std::to_string(h.old) + " pc " + std::to_string(h.pc) + "; ";
    }
    return s;
}

// The 8052 board is needed for its upper 128 bytes of RAM, which some tests reach at 90h.
class Watches : public Emu8052Fixture {};

TEST_F(Watches, EveryAccessOfAnInstructionStopsTheRunAfterIt) {
    for (const WatchCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // A new board for each row: memory, watches and the cycle count do not carry over, so old
        // values of 00h in the table hold. It is built before the assignment destroys the previous
        // one, so cpu->Options() can still be read.
        cpu = std::make_unique<CEmulator>(cpu->Options());
        std::vector<std::uint8_t> code = c.code;
        code.push_back(0x80); // SJMP $ behind it: a run that misses the access goes on there
        code.push_back(0xFE);
        ASSERT_EQ(cpu->LoadCode(kOrg, code.data(), code.size()), 0);
        cpu->SetPc(kOrg);
        // A nullptr in the table gives an empty std::function, and calling that would throw.
        if (c.setup) {
            c.setup(*cpu);
        }
        for (const MemoryWatch& w : c.watches) {
            ASSERT_TRUE(cpu->AddWatch(w));
        }
        // The limit ends a run whose access was missed, so the next assertion fails instead of the
        // test hanging in the SJMP.
        const RunResult r = cpu->Run(1000);
        ASSERT_EQ(r.reason, StopReason::kWatch);
        std::vector<WatchHit> want;
        for (const Expected& e : c.hits) {
            // A hit carries the address of the instruction that made the access, not the PC the
            // run stopped at.
            want.push_back({e.space, e.address, e.access, e.value, e.old, kOrg});
        }
        const std::vector<WatchHit>& got = cpu->WatchHits();
        EXPECT_EQ(Describe(got), Describe(want));
        // Equal cycle counts show that the run stopped right behind the instruction: a further
        // SJMP would add two cycles.
        EXPECT_EQ(r.cycles, static_cast<std::uint64_t>(OpcodeTable()[c.code[0]].cycles));
    }
}

TEST_F(Watches, AReadWatchIgnoresWritesAndAWriteWatchIgnoresReads) {
    load({0x05, 0x30, 0x80, 0xFE}); // INC 30h; SJMP $
    // INC both reads and writes 30h, so with a write-only watch exactly one of its two accesses
    // may be listed.
    ASSERT_TRUE(cpu->AddWatch({Space::kIram, 0x30, 0x30, Access::kWrite}));
    ASSERT_EQ(cpu->Run(100).reason, StopReason::kWatch);
    ASSERT_EQ(cpu->WatchHits().size(), 1u);
    EXPECT_EQ(cpu->WatchHits()[0].access, W);

    load({0xF5, 0x30, 0x80, 0xFE}); // MOV 30h,A; SJMP $
    // Without this the write watch from the first half would still stop the run at the MOV.
    cpu->ClearWatches();
    ASSERT_TRUE(cpu->AddWatch({Space::kIram, 0x30, 0x30, Access::kRead}));
    const RunResult r = cpu->Run(100);
    EXPECT_EQ(r.reason, StopReason::kCycleLimit);
    // The hit from the first half must be gone as well.
    EXPECT_TRUE(cpu->WatchHits().empty());
}

TEST_F(Watches, TheSfrAtAnAddressIsNotTheRamBehindIt) {
    // MOV 90h,A writes P1; MOV R0,#90h; MOV @R0,A writes the upper RAM byte 90h.
    load({0xF5, 0x90, 0x78, 0x90, 0xF6, 0x80, 0xFE});
    ASSERT_TRUE(cpu->AddWatch(Iram(0x90)));
    ASSERT_EQ(cpu->Run(100).reason, StopReason::kWatch);
    // The instructions start at +0, +2 and +4. The run has to pass the write to P1 and stop behind
    // the one-byte MOV @R0,A, at +5, while the hit names its start, +4.
    EXPECT_EQ(cpu->Pc(), kOrg + 5);
    ASSERT_EQ(cpu->WatchHits().size(), 1u);
    EXPECT_EQ(cpu->WatchHits()[0].pc, kOrg + 4);
}

TEST_F(Watches, AnInterruptCallPushesOntoAWatchedStackByte) {
    // Timer 0 overflows with its interrupt enabled while the CPU loops; the call pushes the
    // loop's address at SP+1 and SP+2.
    load({0x80, 0xFE});      // SJMP $
    cpu->SetSfr(0x89, 0x02); // TMOD: timer 0 in mode 2
    // Mode 2 counts in 8 bits, so the overflow comes after 100h - F0h = 16 cycles, well within the
    // limit of the run.
    cpu->SetSfr(0x8A, 0xF0); // TL0
    cpu->SetSfr(0xA8, 0x82); // EA, ET0
    cpu->SetSfr(0x88, 0x10); // TR0
    ASSERT_TRUE(cpu->AddWatch({Space::kIram, 0x08, 0x09, Access::kWrite}));
    const RunResult r = cpu->Run(1000);
    ASSERT_EQ(r.reason, StopReason::kWatch);
    // The run stops after the call and before the first instruction of the handler.
    EXPECT_EQ(cpu->Pc(), 0x000B);
    // SJMP $ returns to itself, so the pushed address is 8000h: low byte 00h at 08h, then 80h at
    // 09h. The first write leaves the byte unchanged and still counts as a hit. The call has no
    // opcode of its own, so its hits carry the address of the interrupted loop.
    const std::vector<WatchHit> want = {{Space::kIram, 0x08, W, 0x00, 0x00, kOrg},
                                        {Space::kIram, 0x09, W, 0x80, 0x00, kOrg}};
    EXPECT_EQ(Describe(cpu->WatchHits()), Describe(want));
}

TEST_F(Watches, RunsWithoutAHitKeepTheirBreakpointsAndLimits) {
    load({0x00, 0x00, 0x00, 0x80, 0xFC}); // NOP x3; SJMP back to the second NOP
    // Nothing in the program touches this address; the watch is there so that the other stop
    // reasons are tested with one set.
    ASSERT_TRUE(cpu->AddWatch(Xdata(0x1234)));
    cpu->SetBreakpoint(kOrg + 2, true);
    RunResult r = cpu->Run(100);
    EXPECT_EQ(r.reason, StopReason::kBreakpoint);
    EXPECT_EQ(cpu->Pc(), kOrg + 2);
    r = cpu->Run(100); // leaves the breakpoint and comes round to it again
    EXPECT_EQ(r.reason, StopReason::kBreakpoint);
    // One round from the breakpoint: NOP at +2 (1 cycle), SJMP to +1 (2), NOP at +1 (1).
    EXPECT_EQ(r.cycles, 4u);
    cpu->SetBreakpoint(kOrg + 2, false);
    r = cpu->Run(50);
    EXPECT_EQ(r.reason, StopReason::kCycleLimit);
    EXPECT_GE(r.cycles, 50u);
    // A run ends between instructions, so it can pass its limit. Here 12 rounds make 48 cycles,
    // the NOP 49, and the two-cycle SJMP ends at 51.
    EXPECT_LE(r.cycles, 51u);
}

TEST_F(Watches, ReadingAndSettingMemoryFromOutsideIsNoHit) {
    load({0x00, 0x80, 0xFE});
    ASSERT_TRUE(cpu->AddWatch(Iram(0x30)));
    ASSERT_TRUE(cpu->AddWatch(Sfr(0x90)));
    // Both watches cover reads and writes, so these four accesses would match if they came from an
    // instruction.
    cpu->SetIram(0x30, 1);
    (void)cpu->Iram(0x30);
    (void)cpu->Sfr(0x90);
    cpu->SetSfr(0x90, 0);
    EXPECT_EQ(cpu->Run(20).reason, StopReason::kCycleLimit);
    EXPECT_TRUE(cpu->WatchHits().empty());
}

TEST_F(Watches, RangesOutsideTheirMemoryAreRefused) {
    // Direct SFR addresses start at 80h, so a range that begins at 7Fh is refused as a whole and
    // not cut down.
    EXPECT_FALSE(cpu->AddWatch({Space::kSfr, 0x7F, 0x80, Access::kRead}));
    // Internal RAM ends at FFh.
    EXPECT_FALSE(cpu->AddWatch({Space::kIram, 0xFF, 0x100, Access::kRead}));
    // The first address lies behind the last.
    EXPECT_FALSE(cpu->AddWatch({Space::kXdata, 0x20, 0x10, Access::kRead}));
    // An access of 0 asks for neither reads nor writes.
    EXPECT_FALSE(cpu->AddWatch({Space::kXdata, 0x20, 0x20, static_cast<Access>(0)}));
    // A refused watch must leave nothing behind in the list.
    EXPECT_TRUE(cpu->Watches().empty());
    // The largest range there is: both ends are inclusive, so it covers all 64 KB.
    EXPECT_TRUE(cpu->AddWatch({Space::kXdata, 0x0000, 0xFFFF, Access::kRead}));
    EXPECT_EQ(cpu->Watches().size(), 1u);
}

} // namespace

} // namespace zandrel
