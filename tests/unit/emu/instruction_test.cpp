// One instruction per case: a few bytes of code, the machine state before, one step, then an
// assertion on every register and flag it may touch and on its cycle count.
#include "emu_fixture.h"

namespace zandrel {

namespace {

using Cpu = EmuFixture;

TEST_F(Cpu, AddImmediateSetsCarryAndOverflowButNotAuxCarry) {
    load({0x24, 0x80}); // ADD A,#80h
    cpu->SetAcc(0x80);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x00);
    EXPECT_TRUE(cy());
    EXPECT_FALSE(ac());
    EXPECT_TRUE(ov());
    EXPECT_FALSE(p());
    EXPECT_EQ(cpu->Pc(), 0x8002);
}

TEST_F(Cpu, AddRegisterSetsAuxCarryAndSignedOverflow) {
    load({0x2B}); // ADD A,R3
    cpu->SetAcc(0x7F);
    cpu->SetReg(3, 0x01);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x80);
    EXPECT_FALSE(cy());
    EXPECT_TRUE(ac());
    EXPECT_TRUE(ov());
    EXPECT_TRUE(p());
}

TEST_F(Cpu, AddcAddsTheCarryIn) {
    load({0x35, 0x30}); // ADDC A,30h
    cpu->SetIram(0x30, 0x0F);
    cpu->SetAcc(0xF0);
    cpu->SetPsw(0x80);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x00);
    EXPECT_TRUE(cy());
    EXPECT_TRUE(ac());
    EXPECT_FALSE(ov());
}

TEST_F(Cpu, AddcIndirectUsesTheRegisterBankOfPsw) {
    load({0x37});      // ADDC A,@R1
    cpu->SetPsw(0x10); // bank 2: R1 is 11h
    cpu->SetIram(0x11, 0x40);
    cpu->SetIram(0x40, 0x05);
    cpu->SetAcc(0x03);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x08);
    EXPECT_FALSE(cy());
}

TEST_F(Cpu, SubbBorrowsAndSetsOverflow) {
    load({0x94, 0x01}); // SUBB A,#01h
    cpu->SetAcc(0x80);
    cpu->SetPsw(0x80); // borrow in
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x7E);
    EXPECT_FALSE(cy());
    EXPECT_TRUE(ac());
    EXPECT_TRUE(ov());
}

TEST_F(Cpu, SubbBelowZeroSetsCarry) {
    load({0x9A}); // SUBB A,R2
    cpu->SetAcc(0x10);
    cpu->SetReg(2, 0x20);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0xF0);
    EXPECT_TRUE(cy());
    EXPECT_FALSE(ac());
    EXPECT_FALSE(ov());
}

TEST_F(Cpu, IncAndDecWrapWithoutFlags) {
    load({0x04, 0x05, 0x30, 0x06, 0x0F, 0x14, 0x15, 0x31, 0x16, 0x1F});
    // INC A; INC 30h; INC @R0; INC R7; DEC A; DEC 31h; DEC @R0; DEC R7
    cpu->SetAcc(0xFF);
    cpu->SetIram(0x30, 0xFF);
    cpu->SetReg(0, 0x40);
    cpu->SetIram(0x40, 0x7F);
    cpu->SetReg(7, 0xFF);
    cpu->SetIram(0x31, 0x00);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x00);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Iram(0x30), 0x00);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Iram(0x40), 0x80);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Reg(7), 0x00);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0xFF);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Iram(0x31), 0xFF);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Iram(0x40), 0x7F);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Reg(7), 0xFF);
    EXPECT_EQ(cpu->Psw() & 0xFE, 0x00);
}

TEST_F(Cpu, IncDptrCarriesIntoDph) {
    load({0xA3}); // INC DPTR
    cpu->SetDptr(0x12FF);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Dptr(), 0x1300);
}

TEST_F(Cpu, MulSetsOverflowForProductsAbove255) {
    load({0xA4}); // MUL AB
    cpu->SetAcc(0x50);
    cpu->SetB(0xA0);
    cpu->SetPsw(0x80);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(cpu->Acc(), 0x00);
    EXPECT_EQ(cpu->B(), 0x32);
    EXPECT_TRUE(ov());
    EXPECT_FALSE(cy());
}

TEST_F(Cpu, DivGivesQuotientAndRemainder) {
    load({0x84}); // DIV AB
    cpu->SetAcc(251);
    cpu->SetB(18);
    cpu->SetPsw(0x84);
    EXPECT_EQ(step(), 4);
    EXPECT_EQ(cpu->Acc(), 13);
    EXPECT_EQ(cpu->B(), 17);
    EXPECT_FALSE(ov());
    EXPECT_FALSE(cy());
}

TEST_F(Cpu, DivByZeroSetsOverflow) {
    load({0x84}); // DIV AB
    cpu->SetAcc(0x12);
    cpu->SetB(0);
    cpu->SetPsw(0x80);
    EXPECT_EQ(step(), 4);
    EXPECT_TRUE(ov());
    EXPECT_FALSE(cy());
}

TEST_F(Cpu, DecimalAdjustAfterBcdAddition) {
    struct Case {
        std::uint8_t a, b;
        bool carryIn;
        std::uint8_t result;
        bool carryOut;
    };
    const Case cases[] = {
        {0x56, 0x67, false, 0x23, true},  // 56 + 67 = 123
        {0x19, 0x28, false, 0x47, false}, // auxiliary carry corrects the low digit
        {0x99, 0x01, false, 0x00, true},  {0x45, 0x45, true, 0x91, false},
        {0x80, 0x80, false, 0x60, true}, // carry from the add itself stays set
    };
    for (const Case& c : cases) {
        load({0x34, c.b, 0xD4}); // ADDC A,#b; DA A
        cpu->SetAcc(c.a);
        cpu->SetPsw(c.carryIn ? 0x80 : 0);
        step();
        EXPECT_EQ(step(), 1);
        EXPECT_EQ(cpu->Acc(), c.result) << int(c.a) << "+" << int(c.b);
        EXPECT_EQ(cy(), c.carryOut) << int(c.a) << "+" << int(c.b);
    }
}

TEST_F(Cpu, LogicOnAccumulatorAndDirect) {
    load({0x54, 0x0F, 0x44, 0x80, 0x64, 0xFF, 0x52, 0x30, 0x43, 0x30, 0x01, 0x63, 0x30, 0xF0});
    // ANL A,#0Fh; ORL A,#80h; XRL A,#0FFh; ANL 30h,A; ORL 30h,#01h; XRL 30h,#0F0h
    cpu->SetAcc(0x5A);
    cpu->SetIram(0x30, 0xFF);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x0A);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x8A);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x75);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Iram(0x30), 0x75);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Iram(0x30), 0x75);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Iram(0x30), 0x85);
}

TEST_F(Cpu, RotatesAndSwap) {
    load({0x23, 0x33, 0x03, 0x13, 0xC4, 0xF4, 0xE4});
    // RL A; RLC A; RR A; RRC A; SWAP A; CPL A; CLR A
    cpu->SetAcc(0x81);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x03);
    EXPECT_EQ(step(), 1); // carry 0 goes in, bit 7 (0) comes out
    EXPECT_EQ(cpu->Acc(), 0x06);
    EXPECT_FALSE(cy());
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x03);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x01);
    EXPECT_TRUE(cy());
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x10);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0xEF);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x00);
    EXPECT_TRUE(cy());
}

TEST_F(Cpu, ParityFollowsTheAccumulator) {
    load({0x74, 0x07, 0x74, 0x03}); // MOV A,#07h; MOV A,#03h
    step();
    EXPECT_TRUE(p());
    step();
    EXPECT_FALSE(p());
    // P is read-only: writing PSW cannot change it.
    cpu->SetSfr(sfr::kPsw, 0x01);
    EXPECT_FALSE(p());
}

TEST_F(Cpu, MovesBetweenAllAddressingModes) {
    load({0x74, 0x11,       // MOV A,#11h
          0xF5, 0x30,       // MOV 30h,A
          0x85, 0x30, 0x31, // MOV 31h,30h
          0x78, 0x31,       // MOV R0,#31h
          0x86, 0x32,       // MOV 32h,@R0
          0xA6, 0x30,       // MOV @R0,30h
          0xAA, 0x32,       // MOV R2,32h
          0x8A, 0x33,       // MOV 33h,R2
          0x76, 0x99,       // MOV @R0,#99h
          0xE6,             // MOV A,@R0
          0x75, 0x34, 0x42, // MOV 34h,#42h
          0xE5, 0x34,       // MOV A,34h
          0xFC,             // MOV R4,A
          0xEC});           // MOV A,R4
    const int cycles[] = {1, 1, 2, 1, 2, 2, 2, 2, 1, 1, 2, 1, 1, 1};
    for (int c : cycles) {
        EXPECT_EQ(step(), c) << std::hex << cpu->Pc();
    }
    EXPECT_EQ(cpu->Iram(0x30), 0x11);
    EXPECT_EQ(cpu->Iram(0x31), 0x99);
    EXPECT_EQ(cpu->Iram(0x32), 0x11);
    EXPECT_EQ(cpu->Iram(0x33), 0x11);
    EXPECT_EQ(cpu->Reg(4), 0x42);
    EXPECT_EQ(cpu->Acc(), 0x42);
    EXPECT_EQ(cpu->Pc(), 0x801B);
}

TEST_F(Cpu, MovDirectDirectTakesTheSourceFirst) {
    load({0x85, 0x40, 0x41}); // MOV 41h,40h
    cpu->SetIram(0x40, 0xAB);
    cpu->SetIram(0x41, 0x00);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Iram(0x41), 0xAB);
    EXPECT_EQ(cpu->Iram(0x40), 0xAB);
}

TEST_F(Cpu, MovDptrAndMovcReadCodeMemory) {
    load({0x90, 0x81, 0x00, // MOV DPTR,#8100h
          0x74, 0x02,       // MOV A,#02h
          0x93,             // MOVC A,@A+DPTR
          0x74, 0x01,       // MOV A,#01h
          0x83,             // MOVC A,@A+PC
          0x00, 0x5C});     // NOP; data byte 5Ch at PC+1
    cpu->SetCode(0x8102, 0xC3);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Dptr(), 0x8100);
    step();
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Acc(), 0xC3);
    step();
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Acc(), 0x5C);
}

TEST_F(Cpu, MovxRiTakesTheHighByteFromP2) {
    load({0x75, 0xA0, 0x12, // MOV P2,#12h
          0x79, 0x34,       // MOV R1,#34h
          0x74, 0x77,       // MOV A,#77h
          0xF3,             // MOVX @R1,A
          0xE4,             // CLR A
          0xE3,             // MOVX A,@R1
          0x90, 0x12, 0x34, // MOV DPTR,#1234h
          0x74, 0x66,       // MOV A,#66h
          0xF0,             // MOVX @DPTR,A
          0xE4,             // CLR A
          0xE0});           // MOVX A,@DPTR
    step(3);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Xdata(0x1234), 0x77);
    step();
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Acc(), 0x77);
    step(2);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Xdata(0x1234), 0x66);
    step();
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Acc(), 0x66);
}

TEST_F(Cpu, PushPopAndExchanges) {
    load({0xC0, 0x30, // PUSH 30h
          0xD0, 0x31, // POP 31h
          0xC5, 0x31, // XCH A,31h
          0xC6,       // XCH A,@R0
          0xCB,       // XCH A,R3
          0xD6});     // XCHD A,@R0
    cpu->SetIram(0x30, 0x5A);
    cpu->SetAcc(0x01);
    cpu->SetReg(0, 0x40);
    cpu->SetIram(0x40, 0x23);
    cpu->SetReg(3, 0x9C);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Sp(), 0x08);
    EXPECT_EQ(cpu->Iram(0x08), 0x5A);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Sp(), 0x07);
    EXPECT_EQ(cpu->Iram(0x31), 0x5A);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x5A);
    EXPECT_EQ(cpu->Iram(0x31), 0x01);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x23);
    EXPECT_EQ(cpu->Iram(0x40), 0x5A);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x9C);
    EXPECT_EQ(cpu->Reg(3), 0x23);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Acc(), 0x9A);
    EXPECT_EQ(cpu->Iram(0x40), 0x5C);
}

TEST_F(Cpu, PushSpStoresTheIncrementedPointer) {
    load({0xC0, 0x81}); // PUSH SP
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Sp(), 0x08);
    EXPECT_EQ(cpu->Iram(0x08), 0x08);
}

TEST_F(Cpu, JumpsAndCalls) {
    load({0x02, 0x81, 0x00}); // LJMP 8100h
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8100);
    load({0x21, 0x23}, 0x87FE); // AJMP within the page of the next instruction: 8923h
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8923);
    load({0x12, 0x90, 0x00}); // LCALL 9000h
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x9000);
    EXPECT_EQ(cpu->Sp(), 0x09);
    EXPECT_EQ(cpu->Iram(0x08), 0x03);
    EXPECT_EQ(cpu->Iram(0x09), 0x80);
    load({0x22}, 0x9000); // RET
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8003);
    EXPECT_EQ(cpu->Sp(), 0x07);
    load({0xF1, 0x10}); // ACALL 8710h
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8710);
    EXPECT_EQ(cpu->Iram(0x08), 0x02);
}

TEST_F(Cpu, AjmpPageComesFromTheFollowingInstruction) {
    load({0x01, 0x05}, 0x87FE); // AJMP at the end of a 2 KB page: the next PC is 8800h
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8805);
}

TEST_F(Cpu, ConditionalRelativeJumps) {
    struct Case {
        std::uint8_t op;
        std::uint8_t acc;
        std::uint8_t psw;
        bool taken;
    };
    const Case cases[] = {
        {0x40, 0, 0x80, true}, {0x40, 0, 0x00, false}, // JC
        {0x50, 0, 0x00, true}, {0x50, 0, 0x80, false}, // JNC
        {0x60, 0, 0x00, true}, {0x60, 1, 0x00, false}, // JZ
        {0x70, 1, 0x00, true}, {0x70, 0, 0x00, false}, // JNZ
        {0x80, 0, 0x00, true},                         // SJMP
    };
    for (const Case& c : cases) {
        load({c.op, 0xFC}); // back 4 from 8002h
        cpu->SetAcc(c.acc);
        cpu->SetPsw(c.psw);
        EXPECT_EQ(step(), 2);
        EXPECT_EQ(cpu->Pc(), c.taken ? 0x7FFE : 0x8002) << int(c.op);
    }
}

TEST_F(Cpu, JmpIndirectAddsAccumulatorToDptr) {
    load({0x73}); // JMP @A+DPTR
    cpu->SetDptr(0x8100);
    cpu->SetAcc(0x10);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8110);
}

TEST_F(Cpu, CjneComparesUnsignedIntoCarry) {
    load({0xB4, 0x10, 0x05}); // CJNE A,#10h,+5
    cpu->SetAcc(0x0F);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8008);
    EXPECT_TRUE(cy());
    load({0xB5, 0x30, 0x05}); // CJNE A,30h,+5
    cpu->SetIram(0x30, 0x0E);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8008);
    EXPECT_FALSE(cy());
    load({0xB5, 0x30, 0x05}); // equal: falls through
    cpu->SetIram(0x30, 0x0F);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8003);
    EXPECT_FALSE(cy());
    load({0xB6, 0x22, 0x05}); // CJNE @R0,#22h,+5
    cpu->SetReg(0, 0x40);
    cpu->SetIram(0x40, 0x22);
    cpu->SetPsw(0x80);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8003);
    EXPECT_FALSE(cy());
    load({0xBD, 0x80, 0x05}); // CJNE R5,#80h,+5
    cpu->SetReg(5, 0x7F);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8008);
    EXPECT_TRUE(cy());
}

TEST_F(Cpu, DjnzLoopsUntilZero) {
    load({0xDA, 0xFE}); // DJNZ R2,$
    cpu->SetReg(2, 3);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8000);
    step(2);
    EXPECT_EQ(cpu->Reg(2), 0);
    EXPECT_EQ(cpu->Pc(), 0x8002);
    load({0xD5, 0x30, 0xFD}); // DJNZ 30h,$
    cpu->SetIram(0x30, 0x01);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Iram(0x30), 0);
    EXPECT_EQ(cpu->Pc(), 0x8003);
}

TEST_F(Cpu, BitInstructionsOnRamBits) {
    load({0xD2, 0x07, // SETB 07h (20h.7)
          0xC2, 0x00, // CLR 00h
          0xB2, 0x01, // CPL 01h
          0xA2, 0x07, // MOV C,07h
          0x92, 0x7F, // MOV 7Fh,C (2Fh.7)
          0xB3,       // CPL C
          0x72, 0x01, // ORL C,01h
          0x82, 0x00, // ANL C,00h
          0xA0, 0x00, // ORL C,/00h
          0xB0, 0x07, // ANL C,/07h
          0xD3,       // SETB C
          0xC3});     // CLR C
    cpu->SetIram(0x20, 0x01);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Iram(0x20), 0x81);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Iram(0x20), 0x80);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(cpu->Iram(0x20), 0x82);
    EXPECT_EQ(step(), 1);
    EXPECT_TRUE(cy());
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Iram(0x2F), 0x80);
    EXPECT_EQ(step(), 1);
    EXPECT_FALSE(cy());
    EXPECT_EQ(step(), 2);
    EXPECT_TRUE(cy());
    EXPECT_EQ(step(), 2);
    EXPECT_FALSE(cy());
    EXPECT_EQ(step(), 2);
    EXPECT_TRUE(cy());
    EXPECT_EQ(step(), 2);
    EXPECT_FALSE(cy());
    EXPECT_EQ(step(), 1);
    EXPECT_TRUE(cy());
    EXPECT_EQ(step(), 1);
    EXPECT_FALSE(cy());
}

TEST_F(Cpu, BitJumpsAndJbcClearsTheBit) {
    load({0x20, 0xE0, 0x05}); // JB ACC.0,+5
    cpu->SetAcc(0x01);
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8008);
    load({0x30, 0xE0, 0x05}); // JNB ACC.0,+5
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8003);
    load({0x10, 0xE0, 0x05}); // JBC ACC.0,+5
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8008);
    EXPECT_EQ(cpu->Acc(), 0x00);
    load({0x10, 0xE0, 0x05});
    EXPECT_EQ(step(), 2);
    EXPECT_EQ(cpu->Pc(), 0x8003);
}

TEST_F(Cpu, SfrBitsAddressEightByteSteps) {
    load({0xD2, 0xD4, 0xD2, 0xF3}); // SETB RS1; SETB B.3
    step(2);
    EXPECT_EQ(cpu->Psw() & 0x18, 0x10);
    EXPECT_EQ(cpu->B(), 0x08);
    // The register bank switches with RS1.
    cpu->SetIram(0x13, 0x77);
    EXPECT_EQ(cpu->Reg(3), 0x77);
}

TEST_F(Cpu, ReservedOpcodeStopsWithoutRunning) {
    load({0xA5});
    const std::uint64_t before = cpu->Cycles();
    EXPECT_EQ(cpu->Step(), CEmulator::kStepReserved);
    EXPECT_EQ(cpu->Pc(), 0x8000);
    EXPECT_EQ(cpu->Cycles(), before);
    const RunResult r = cpu->Run(100);
    EXPECT_EQ(r.reason, StopReason::kReservedOpcode);
    EXPECT_EQ(cpu->Pc(), 0x8000);
}

TEST_F(Cpu, IndirectAboveRamEndOnThe8051) {
    load({0x78, 0x90, 0x76, 0x55, 0xE6}); // MOV R0,#90h; MOV @R0,#55h; MOV A,@R0
    step(3);
    // The 8051 has no RAM above 7Fh: indirect accesses there go nowhere.
    EXPECT_EQ(cpu->Acc(), 0xFF);
    EXPECT_EQ(cpu->IramSize(), 128);
}

class Cpu8052 : public Emu8052Fixture {};

TEST_F(Cpu8052, IndirectReachesUpperRamDirectReachesSfrs) {
    load({0x78, 0x90, 0x76, 0x55, 0xE6, 0xE5,
          0x90}); // MOV R0,#90h; MOV @R0,#55h; MOV A,@R0; MOV A,90h
    step(3);
    EXPECT_EQ(cpu->Acc(), 0x55);
    EXPECT_EQ(cpu->Iram(0x90), 0x55);
    step();
    EXPECT_EQ(cpu->Acc(), 0xFF); // P1, not RAM 90h
}

TEST_F(Cpu8052, StackGrowsIntoUpperRam) {
    load({0x75, 0x81, 0x7F, 0xC0, 0xE0}); // MOV SP,#7Fh; PUSH ACC
    cpu->SetAcc(0x3C);
    step(2);
    EXPECT_EQ(cpu->Sp(), 0x80);
    EXPECT_EQ(cpu->Iram(0x80), 0x3C);
}

TEST_F(Cpu, RunStopsAtABreakpointButLeavesOne) {
    load({0x00, 0x00, 0x00, 0x80, 0xFB}); // NOP; NOP; NOP; SJMP 8000h
    cpu->SetBreakpoint(0x8002, true);
    RunResult r = cpu->Run(1000);
    EXPECT_EQ(r.reason, StopReason::kBreakpoint);
    EXPECT_EQ(cpu->Pc(), 0x8002);
    EXPECT_EQ(r.cycles, 2u);
    r = cpu->Run(1000);
    EXPECT_EQ(r.reason, StopReason::kBreakpoint);
    EXPECT_EQ(cpu->Pc(), 0x8002);
    EXPECT_EQ(r.cycles, 5u); // NOP, SJMP, NOP, NOP
    cpu->SetBreakpoint(0x8002, false);
    r = cpu->Run(50);
    EXPECT_EQ(r.reason, StopReason::kCycleLimit);
    EXPECT_GE(r.cycles, 50u);
    EXPECT_LE(r.cycles, 51u);
}

TEST_F(Cpu, ResetRestoresRegistersAndKeepsRam) {
    cpu->SetIram(0x30, 0x12);
    cpu->SetSp(0x50);
    cpu->SetAcc(0x99);
    cpu->SetSfr(sfr::kP1, 0x00);
    cpu->SetPc(0x1234);
    cpu->Reset();
    EXPECT_EQ(cpu->Pc(), 0);
    EXPECT_EQ(cpu->Sp(), 0x07);
    EXPECT_EQ(cpu->Acc(), 0);
    EXPECT_EQ(cpu->PortLatch(1), 0xFF);
    EXPECT_EQ(cpu->Iram(0x30), 0x12);
}

} // namespace

} // namespace zandrel
