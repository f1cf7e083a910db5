// Interrupt acceptance, priorities, vectors, the one-instruction rule and INT0/INT1 triggering.
#include "emu_fixture.h"

#include <vector>

namespace zandrel {

namespace {

class Interrupts : public EmuFixture {
protected:
    Interrupts() {
        // Every vector holds a RETI; the main program is NOPs from 8000h.
        for (std::uint16_t v = 0x03; v <= 0x6B; v = static_cast<std::uint16_t>(v + 8)) {
            cpu->SetCode(v, 0x32);
        }
        cpu->SetPc(kOrg);
    }
    /// Steps until an interrupt is taken; returns its vector, or -1 within `limit` steps.
    int nextVector(int limit = 200) {
        for (int i = 0; i < limit; ++i) {
            cpu->Step();
            if (cpu->LastStepWasInterrupt()) {
                return cpu->Pc();
            }
        }
        return -1;
    }
};

TEST_F(Interrupts, TimerOverflowVectorsAndClearsItsFlag) {
    cpu->SetSfr(sfr::kTmod, 0x01);
    cpu->SetSfr(sfr::kTh0, 0xFF);
    cpu->SetSfr(sfr::kTl0, 0xFC);
    cpu->SetSfr(sfr::kIe, 0x82);
    cpu->SetSfr(sfr::kTcon, 0x10);
    const std::uint64_t start = cpu->Cycles();
    // The overflow in the 4th cycle is polled in the 5th: the 5th NOP still runs.
    EXPECT_EQ(nextVector(), 0x000B);
    EXPECT_EQ(cpu->Cycles() - start, 5u + 2u);
    EXPECT_FALSE(cpu->Sfr(sfr::kTcon) & 0x20);
    EXPECT_EQ(cpu->Sp(), 0x09);
    EXPECT_EQ(cpu->Iram(0x08), 0x05);
    EXPECT_EQ(cpu->Iram(0x09), 0x80);
    EXPECT_EQ(cpu->Step(), 2); // RETI
    EXPECT_EQ(cpu->Pc(), 0x8005);
}

TEST_F(Interrupts, FlagRisingInTheLastCycleWaitsForTheNextInstruction) {
    struct Case {
        std::uint8_t tl0;      // overflow after 100h - tl0 cycles
        std::uint16_t return_; // where the handler returns to
    };
    // MOV DPTR,#data16 takes two cycles: an overflow in its first cycle is polled in its
    // second and taken after it; one in its second cycle only after the next instruction.
    const Case cases[] = {{0xFB, 0x8009}, {0xFC, 0x8009}, {0xFA, 0x800C}};
    for (const Case& c : cases) {
        load({0x90, 0, 0, 0x90, 0, 0, 0x90, 0, 0, 0x90, 0, 0, 0x90, 0, 0});
        cpu->SetSfr(sfr::kTmod, 0x02); // mode 2, TH0 = 0 reloads a long period
        cpu->SetSfr(sfr::kTh0, 0x00);
        cpu->SetSfr(sfr::kTl0, c.tl0);
        cpu->SetSfr(sfr::kIe, 0x82);
        cpu->SetSfr(sfr::kTcon, 0x10);
        EXPECT_EQ(nextVector(), 0x000B);
        EXPECT_EQ(cpu->Iram(0x08) | (cpu->Iram(0x09) << 8), c.return_) << int(c.tl0);
        cpu->Step(); // RETI
        cpu->SetSfr(sfr::kTcon, 0x00);
    }
}

TEST_F(Interrupts, NothingIsTakenWithoutEa) {
    cpu->SetSfr(sfr::kIe, 0x10);
    cpu->SetSfr(sfr::kScon, 0x02);
    EXPECT_EQ(nextVector(50), -1);
    cpu->SetSfr(sfr::kIe, 0x90);
    EXPECT_EQ(nextVector(), 0x0023);
}

TEST_F(Interrupts, SerialFlagsStayForTheHandlerToClear) {
    cpu->SetSfr(sfr::kScon, 0x01);
    cpu->SetSfr(sfr::kIe, 0x90);
    EXPECT_EQ(nextVector(), 0x0023);
    EXPECT_TRUE(cpu->Sfr(sfr::kScon) & 0x01);
}

TEST_F(Interrupts, NaturalOrderDecidesWithinOneLevel) {
    cpu->SetSfr(sfr::kTcon, 0xA5); // TF1, TF0 and both edge modes
    cpu->SetSfr(sfr::kScon, 0x02);
    cpu->SetSfr(sfr::kIe, 0x9F);
    EXPECT_EQ(nextVector(), 0x000B);
    cpu->SetSfr(sfr::kIp, 0x10); // the serial port goes high: it interrupts timer 0's handler
    EXPECT_EQ(nextVector(), 0x0023);
}

TEST_F(Interrupts, HighPriorityPreemptsLowButNotTheOtherWay) {
    cpu->SetCode(0x000B, 0x00); // timer 0 handler: NOP, NOP, RETI
    cpu->SetCode(0x000C, 0x00);
    cpu->SetCode(0x000D, 0x32);
    cpu->SetSfr(sfr::kIp, 0x02); // timer 0 high
    cpu->SetSfr(sfr::kIe, 0x93);
    cpu->SetSfr(sfr::kTcon, 0x20);
    EXPECT_EQ(nextVector(), 0x000B);
    cpu->SetSfr(sfr::kScon, 0x02); // low-priority request waits for the high handler
    EXPECT_EQ(nextVector(3), -1);
    EXPECT_EQ(cpu->Pc(), 0x8001); // back after the one NOP that the IE write let through
    EXPECT_EQ(nextVector(), 0x0023);
}

TEST_F(Interrupts, OneInstructionRunsAfterReti) {
    cpu->SetSfr(sfr::kScon, 0x02); // never cleared: the request stays
    cpu->SetSfr(sfr::kIe, 0x90);
    // The IE write lets one NOP run; the call follows it within the same step.
    EXPECT_EQ(cpu->Step(), 1 + 2);
    EXPECT_TRUE(cpu->LastStepWasInterrupt());
    EXPECT_EQ(cpu->Pc(), 0x0023);
    EXPECT_EQ(cpu->Step(), 2); // RETI: no call right after it
    EXPECT_FALSE(cpu->LastStepWasInterrupt());
    EXPECT_EQ(cpu->Pc(), 0x8001);
    EXPECT_EQ(cpu->Step(), 1 + 2); // one NOP, then the call
    EXPECT_TRUE(cpu->LastStepWasInterrupt());
    EXPECT_EQ(cpu->Pc(), 0x0023);
    EXPECT_EQ(cpu->Iram(0x08), 0x02); // it returns behind that NOP
}

TEST_F(Interrupts, OneInstructionRunsAfterAWriteToIeOrIp) {
    load({0xD2, 0xAF, 0x00, 0x00}); // SETB EA; NOP; NOP
    cpu->SetSfr(sfr::kScon, 0x02);
    cpu->SetSfr(sfr::kIe, 0x10);
    EXPECT_EQ(cpu->Step(), 1); // SETB EA: no call right after it
    EXPECT_FALSE(cpu->LastStepWasInterrupt());
    EXPECT_EQ(cpu->Step(), 1 + 2); // the NOP after it runs, then the call
    EXPECT_TRUE(cpu->LastStepWasInterrupt());
    EXPECT_EQ(cpu->Iram(0x08), 0x03);
    cpu->Step();                          // RETI
    load({0x75, 0xB8, 0x00, 0x00, 0x00}); // MOV IP,#00h
    cpu->SetSfr(sfr::kIe, 0x00);
    cpu->SetSfr(sfr::kIe, 0x90);
    EXPECT_EQ(cpu->Step(), 2); // held by the IE write, then by the IP write itself
    EXPECT_FALSE(cpu->LastStepWasInterrupt());
    EXPECT_EQ(cpu->Pc(), 0x8003);
    EXPECT_EQ(cpu->Step(), 1 + 2);
    EXPECT_TRUE(cpu->LastStepWasInterrupt());
}

TEST_F(Interrupts, LevelTriggeredInt0FollowsThePin) {
    cpu->SetSfr(sfr::kIe, 0x81);
    EXPECT_FALSE(cpu->Sfr(sfr::kTcon) & 0x02);
    cpu->SetPortInput(3, 0xFB);
    EXPECT_TRUE(cpu->Sfr(sfr::kTcon) & 0x02);
    EXPECT_EQ(nextVector(), 0x0003);
    EXPECT_TRUE(cpu->Sfr(sfr::kTcon) & 0x02); // not cleared while the pin is low
    cpu->SetPortInput(3, 0xFF);
    EXPECT_FALSE(cpu->Sfr(sfr::kTcon) & 0x02);
}

TEST_F(Interrupts, EdgeTriggeredInt1LatchesAFallingEdge) {
    cpu->SetSfr(sfr::kTcon, 0x04); // IT1
    cpu->SetSfr(sfr::kIe, 0x84);
    cpu->SetPortInput(3, 0xF7);
    cpu->SetPortInput(3, 0xFF); // the pulse is over before the CPU looks
    EXPECT_TRUE(cpu->Sfr(sfr::kTcon) & 0x08);
    EXPECT_EQ(nextVector(), 0x0013);
    EXPECT_FALSE(cpu->Sfr(sfr::kTcon) & 0x08);
}

TEST_F(Interrupts, ProgramDrivingP32LowTriggersInt0) {
    load({0xC2, 0xB2}); // CLR P3.2
    cpu->SetSfr(sfr::kIe, 0x81);
    cpu->Step();
    EXPECT_EQ(nextVector(), 0x0003);
}

TEST_F(Interrupts, SingleStepByInt0RunsExactlyOneUserInstruction) {
    // The monitor's way: INT0 level-triggered at high priority with P3.2 held low; each RETI
    // into the user program lets one instruction run before the request is taken again.
    cpu->SetCode(0x0003, 0x32);     // handler: RETI
    load({0x04, 0x04, 0x04, 0x04}); // INC A x4
    cpu->SetSfr(sfr::kIp, 0x01);
    cpu->SetSfr(sfr::kIe, 0x81);
    cpu->SetSfr(sfr::kP3, 0xFB);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(nextVector(), 0x0003);
        EXPECT_EQ(cpu->Acc(), i);
        cpu->Step(); // RETI
        EXPECT_FALSE(cpu->LastStepWasInterrupt());
    }
    // Each step after a RETI is one user instruction and the call back.
    EXPECT_EQ(cpu->Step(), 1 + 2);
    EXPECT_EQ(cpu->Acc(), 4);
    EXPECT_EQ(cpu->Pc(), 0x0003);
}

TEST_F(Interrupts, AFlagAnInstructionSetsLetsOneMoreInstructionRun) {
    // The instruction writes the flag in its last cycle; it is polled in the next, during the
    // following instruction, and the call comes after that one, as for a flag the hardware sets.
    struct Case {
        std::vector<std::uint8_t> setter;
        std::uint8_t ie;
        std::uint8_t tcon; ///< before the setter (IT0/IT1 for edge requests)
        std::uint16_t vector;
    };
    const Case cases[] = {
        {{0xD2, 0x8D}, 0x82, 0x00, 0x000B},       // SETB TF0
        {{0xD2, 0x8F}, 0x88, 0x00, 0x001B},       // SETB TF1
        {{0xD2, 0x89}, 0x81, 0x01, 0x0003},       // SETB IE0, edge-triggered
        {{0xD2, 0x8B}, 0x84, 0x04, 0x0013},       // SETB IE1, edge-triggered
        {{0x75, 0x88, 0x20}, 0x82, 0x00, 0x000B}, // MOV TCON,#20h (two cycles)
        {{0x43, 0x88, 0x20}, 0x82, 0x00, 0x000B}, // ORL TCON,#20h
        {{0xD2, 0x99}, 0x90, 0x00, 0x0023},       // SETB TI
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> code = {0x00}; // NOP, the setter, MUL AB, INC A, INC A
        code.insert(code.end(), c.setter.begin(), c.setter.end());
        code.insert(code.end(), {0xA4, 0x04, 0x04});
        ASSERT_EQ(cpu->LoadCode(kOrg, code.data(), code.size()), 0);
        cpu->SetPc(kOrg);
        cpu->SetSfr(sfr::kTcon, c.tcon);
        cpu->SetSfr(sfr::kScon, 0x00);
        cpu->SetSfr(sfr::kIe, c.ie);
        cpu->Step(); // the NOP the IE write lets through
        const std::uint64_t start = cpu->Cycles();
        const int setterCycles = cpu->Step();
        EXPECT_FALSE(cpu->LastStepWasInterrupt()) << c.vector;
        // MUL AB runs, four cycles, then the call.
        EXPECT_EQ(cpu->Step(), 4 + 2) << c.vector;
        EXPECT_TRUE(cpu->LastStepWasInterrupt()) << c.vector;
        EXPECT_EQ(cpu->Pc(), c.vector);
        EXPECT_EQ(cpu->Cycles() - start, static_cast<std::uint64_t>(setterCycles) + 4 + 2);
        EXPECT_EQ(cpu->Iram(cpu->Sp() - 1),
                  static_cast<std::uint8_t>(kOrg + 1 + c.setter.size() + 1));
        cpu->Step(); // RETI
        cpu->SetSfr(sfr::kIe, 0x00);
        cpu->SetSp(0x07);
    }
}

TEST_F(Interrupts, AFlagSetFromOutsideIsTakenAfterTheNextInstruction) {
    // A debugger's write between two instructions counts as made at that boundary: polled
    // during the next instruction, taken after it.
    load({0x04, 0x04});
    cpu->SetSfr(sfr::kIe, 0x82);
    cpu->Step();
    cpu->SetSfr(sfr::kTcon, 0x20);
    EXPECT_EQ(cpu->Step(), 1 + 2);
    EXPECT_EQ(cpu->Pc(), 0x000B);
    EXPECT_EQ(cpu->Acc(), 2);
}

class Interrupts8052 : public Emu8052Fixture {};

// Run() finds a pending request, and the hold after RETI or an IE write, through the one
// comparison after each instruction: it must take every call at the boundary Step() takes it,
// also where the request comes from an instruction that only writes IE or a flag.
TEST(InterruptsInARun, CallsFallWhereTheStepsPutThem) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> program; // at 8000h, NOPs behind it
    };
    const Case cases[] = {
        {"a flag set, then IE written", {0xD2, 0x8D, 0x75, 0xA8, 0x82}}, // SETB TF0; MOV IE,#82h
        {"a flag that stays, then EA set", {0xD2, 0x99, 0xD2, 0xAC, 0xD2, 0xAF}}, // TI; ES; EA
        {"IE written by a register move", {0xD2, 0x8D, 0x7F, 0x82, 0x8F, 0xA8}},  // MOV IE,R7
        {"an IP write while a request waits",
         {0xD2, 0x8D, 0xD2, 0x99, 0x75, 0xA8, 0x92, 0x75, 0xB8, 0x10, 0x75, 0xB8, 0x02}},
        {"a timer that overflows while the program runs",
         {0x75, 0x89, 0x02, 0x75, 0x8C, 0xF0, 0x75, 0xA8, 0x82, 0xD2, 0x8C}},
    };
    auto board = [](const Case& c) {
        auto emu = std::make_unique<CEmulator>(BoardOptions{});
        for (std::uint16_t v = 0x03; v <= 0x2B; v = static_cast<std::uint16_t>(v + 8)) {
            emu->SetCode(v, 0x32); // RETI
        }
        EXPECT_EQ(emu->LoadCode(0x8000, c.program.data(), c.program.size()), 0);
        emu->SetPc(0x8000);
        return emu;
    };
    for (const Case& c : cases) {
        for (std::uint64_t budget = 1; budget <= 120; ++budget) {
            auto run = board(c);
            auto step = board(c);
            run->Run(budget);
            while (step->Cycles() < run->Cycles()) {
                step->Step();
            }
            ASSERT_EQ(step->Cycles(), run->Cycles()) << c.what << ", budget " << budget;
            ASSERT_EQ(step->Pc(), run->Pc()) << c.what << ", budget " << budget;
            ASSERT_EQ(step->Iram(0x08), run->Iram(0x08)) << c.what << ", budget " << budget;
        }
    }
}

TEST_F(Interrupts8052, Timer2HasItsOwnVector) {
    cpu->SetCode(0x002B, 0x32);
    cpu->SetPc(kOrg);
    cpu->SetSfr(sfr::kT2con, 0x80);
    cpu->SetSfr(sfr::kIe, 0xA0);
    EXPECT_EQ(cpu->Step(), 1 + 2); // the instruction the IE write lets through, then the call
    EXPECT_TRUE(cpu->LastStepWasInterrupt());
    EXPECT_EQ(cpu->Pc(), 0x002B);
}

class Interrupts80535 : public Emu80535Fixture {
protected:
    Interrupts80535() {
        for (std::uint16_t v = 0x03; v <= 0x6B; v = static_cast<std::uint16_t>(v + 8)) {
            cpu->SetCode(v, 0x00); // handlers that never return
        }
        cpu->SetPc(kOrg);
    }
    int takeOne() {
        for (int i = 0; i < 20; ++i) {
            cpu->Step();
            if (cpu->LastStepWasInterrupt()) {
                return cpu->Pc();
            }
        }
        return -1;
    }
};

TEST_F(Interrupts80535, FourLevelsNestInOrder) {
    // Groups: 0 INT0/ADC, 1 timer 0/INT2, 2 INT1/INT3, 3 timer 1/INT4, 4 serial/INT5.
    cpu->SetSfr(sfr::kIp0, 0x0A);  // group 1 level 1, group 3 level 3 (with IP1)
    cpu->SetSfr(sfr::kIp1, 0x0C);  // group 2 level 2, group 3 level 3
    cpu->SetSfr(sfr::kIen0, 0x9A); // EA, ES, ET1, ET0
    cpu->SetSfr(sfr::kIen1, 0x04); // EX3
    cpu->SetSfr(sfr::kScon, 0x02); // level 0
    EXPECT_EQ(takeOne(), 0x0023);
    cpu->SetSfr(sfr::kTcon, 0x20); // timer 0, level 1
    EXPECT_EQ(takeOne(), 0x000B);
    cpu->SetSfr(sfr::kIrcon, 0x04); // INT3, level 2
    EXPECT_EQ(takeOne(), 0x0053);
    EXPECT_FALSE(cpu->Sfr(sfr::kIrcon) & 0x04); // cleared by the hardware
    cpu->SetSfr(sfr::kTcon, 0x80);              // timer 1, level 3
    EXPECT_EQ(takeOne(), 0x001B);
    EXPECT_EQ(cpu->Step(), 1);
    EXPECT_FALSE(cpu->LastStepWasInterrupt());
}

TEST_F(Interrupts80535, LowerGroupMemberComesSecondWithinAPair) {
    cpu->SetSfr(sfr::kIen0, 0x81);
    cpu->SetSfr(sfr::kIen1, 0x01); // EADC
    cpu->SetSfr(sfr::kIrcon, 0x01);
    cpu->SetSfr(sfr::kTcon, 0x03); // IE0 edge request too
    EXPECT_EQ(takeOne(), 0x0003);
}

TEST_F(Interrupts80535, Int2EdgeFromP14SetsIex2) {
    cpu->SetSfr(sfr::kIen0, 0x80);
    cpu->SetSfr(sfr::kIen1, 0x02);
    cpu->SetPortInput(1, 0xEF); // falling edge on P1.4 (I2FR = 0)
    EXPECT_TRUE(cpu->Sfr(sfr::kIrcon) & 0x02);
    EXPECT_EQ(takeOne(), 0x004B);
}

} // namespace

} // namespace zandrel
