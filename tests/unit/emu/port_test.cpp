// Port latches and pins, read-modify-write on the latch, and reset values of the SFRs.
#include "emu_fixture.h"

namespace zandrel {

namespace {

using Ports = EmuFixture;

TEST_F(Ports, PinReadsLowWhileItsLatchIsZeroOrTheOutsideDrivesIt) {
    load({0x75, 0x90, 0xF0, 0xE5, 0x90}); // MOV P1,#0F0h; MOV A,P1
    cpu->SetPortInput(1, 0x3F);
    step(2);
    EXPECT_EQ(cpu->Acc(), 0x30);
    EXPECT_EQ(cpu->PortLatch(1), 0xF0);
    EXPECT_EQ(cpu->PortPins(1), 0x30);
}

TEST_F(Ports, ReadModifyWriteUsesTheLatch) {
    load({0x53, 0x90, 0xFF,     // ANL P1,#0FFh
          0xB2, 0x91,           // CPL P1.1
          0x05, 0x90,           // INC P1
          0xA2, 0x90});         // MOV C,P1.0
    cpu->SetPortInput(1, 0xFE); // the outside holds P1.0 low
    step();
    EXPECT_EQ(cpu->PortLatch(1), 0xFF); // a pin read would have latched 0FEh
    step();
    EXPECT_EQ(cpu->PortLatch(1), 0xFD);
    step();
    EXPECT_EQ(cpu->PortLatch(1), 0xFE);
    step();
    EXPECT_FALSE(cy()); // MOV C,bit reads the pin
}

TEST_F(Ports, PlainMoveAndPushReadThePins) {
    load({0xC0, 0xB0, 0x85, 0xB0, 0x30}); // PUSH P3; MOV 30h,P3
    cpu->SetPortInput(3, 0x7F);
    step(2);
    EXPECT_EQ(cpu->Iram(0x08), 0x7F);
    EXPECT_EQ(cpu->Iram(0x30), 0x7F);
}

struct ResetValue {
    std::uint8_t address;
    std::uint8_t value;
};

void expectResetValues(CEmulator& cpu, std::initializer_list<ResetValue> values) {
    for (std::uint8_t a = 0x80; a != 0; ++a) {
        cpu.SetSfr(a, 0x5A);
    }
    cpu.SetPortInput(6, 0xFF);
    cpu.Reset();
    for (const ResetValue& v : values) {
        EXPECT_EQ(cpu.Sfr(v.address), v.value) << std::hex << int(v.address);
    }
}

TEST_F(Ports, ResetValuesOfThe8051) {
    expectResetValues(*cpu, {{sfr::kP0, 0xFF}, {sfr::kSp, 0x07}, {sfr::kDpl, 0},  {sfr::kDph, 0},
                             {sfr::kPcon, 0},  {sfr::kTcon, 0},  {sfr::kTmod, 0}, {sfr::kTl0, 0},
                             {sfr::kTl1, 0},   {sfr::kTh0, 0},   {sfr::kTh1, 0},  {sfr::kP1, 0xFF},
                             {sfr::kScon, 0},  {sfr::kP2, 0xFF}, {sfr::kIe, 0},   {sfr::kP3, 0xFF},
                             {sfr::kIp, 0},    {sfr::kPsw, 0},   {sfr::kAcc, 0},  {sfr::kB, 0}});
    EXPECT_EQ(cpu->Pc(), 0);
}

class Ports8052 : public Emu8052Fixture {};

TEST_F(Ports8052, ResetValuesOfTimer2) {
    expectResetValues(*cpu, {{sfr::kT2con, 0},
                             {sfr::kRcap2l, 0},
                             {sfr::kRcap2h, 0},
                             {sfr::kTl2, 0},
                             {sfr::kTh2, 0},
                             {sfr::kIp, 0}});
}

class Ports80535 : public Emu80535Fixture {};

TEST_F(Ports80535, ResetValuesOfTheFurtherSfrs) {
    expectResetValues(*cpu,
                      {{sfr::kIen0, 0},  {sfr::kIp0, 0},   {sfr::kIen1, 0},  {sfr::kIp1, 0},
                       {sfr::kIrcon, 0}, {sfr::kCcen, 0},  {sfr::kCcl1, 0},  {sfr::kCch3, 0},
                       {sfr::kT2con, 0}, {sfr::kCrcl, 0},  {sfr::kCrch, 0},  {sfr::kTl2, 0},
                       {sfr::kTh2, 0},   {sfr::kAdcon, 0}, {sfr::kAddat, 0}, {sfr::kDapr, 0},
                       {sfr::kP4, 0xFF}, {sfr::kP5, 0xFF}, {sfr::kP6, 0xFF}, {sfr::kSp, 0x07}});
}

TEST_F(Ports80535, FurtherPortsAndTheInputPortP6) {
    EXPECT_EQ(cpu->PortCount(), 7);
    cpu->SetSfr(sfr::kP4, 0x0F);
    cpu->SetPortInput(5, 0xAA);
    cpu->SetPortInput(6, 0x3C);
    EXPECT_EQ(cpu->Sfr(sfr::kP4), 0x0F);
    EXPECT_EQ(cpu->Sfr(sfr::kP5), 0xAA);
    EXPECT_EQ(cpu->Sfr(sfr::kP6), 0x3C);
    cpu->SetSfr(sfr::kP6, 0x00); // an input port has no latch
    EXPECT_EQ(cpu->Sfr(sfr::kP6), 0x3C);
}

TEST_F(Ports, UnimplementedSfrAddressesKeepWhatIsWritten) {
    cpu->SetSfr(0xC8, 0x12); // no timer 2 on the 8051
    EXPECT_EQ(cpu->Sfr(0xC8), 0x12);
}

} // namespace

} // namespace zandrel
