// The 80535's A/D converter: start by DAPR, BSY, the result in ADDAT, IADC and its interrupt.
#include "emu_fixture.h"

namespace zandrel {

namespace {

class AdConverter : public Emu80535Fixture {
protected:
    AdConverter() { cpu->SetPc(kOrg); }
    void advance(std::uint64_t n) { ASSERT_EQ(cpu->Run(n).cycles, n); }
    std::uint8_t adcon() { return cpu->Sfr(sfr::kAdcon); }
};

TEST_F(AdConverter, WriteToDaprConvertsTheSelectedChannelIn13Cycles) {
    cpu->SetAnalogInput(3, 0x9C);
    cpu->SetAnalogInput(2, 0x11);
    cpu->SetSfr(sfr::kAdcon, 0x03);
    cpu->SetSfr(sfr::kDapr, 0x00);
    EXPECT_TRUE(adcon() & 0x10); // BSY
    advance(12);
    EXPECT_TRUE(adcon() & 0x10);
    EXPECT_FALSE(cpu->Sfr(sfr::kIrcon) & 0x01);
    advance(1);
    cpu->Step();
    EXPECT_FALSE(adcon() & 0x10);
    EXPECT_TRUE(cpu->Sfr(sfr::kIrcon) & 0x01);
    EXPECT_EQ(cpu->Sfr(sfr::kAddat), 0x9C);
    advance(100); // single conversion: nothing more happens
    cpu->SetSfr(sfr::kIrcon, 0x00);
    advance(100);
    EXPECT_FALSE(cpu->Sfr(sfr::kIrcon) & 0x01);
}

TEST_F(AdConverter, DaprNarrowsTheReferenceRange) {
    struct Case {
        std::uint8_t dapr, level, result;
    };
    const Case cases[] = {
        {0x00, 0x00, 0x00}, {0x00, 0xFF, 0xFF}, {0x80, 0x40, 0x80}, // half range: doubled
        {0x80, 0x90, 0xFF}, {0x84, 0x30, 0x00},                     // above and below
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CAdConverter::Convert(c.level, c.dapr), c.result)
            << int(c.dapr) << " " << int(c.level);
    }
}

TEST_F(AdConverter, ContinuousModeKeepsConvertingAndInterrupts) {
    cpu->SetCode(0x0043, 0x32); // RETI
    cpu->SetSfr(sfr::kIen1, 0x01);
    cpu->SetSfr(sfr::kIen0, 0x80);
    cpu->SetAnalogInput(0, 0x10);
    cpu->SetSfr(sfr::kAdcon, 0x08); // ADM, channel 0
    cpu->SetSfr(sfr::kDapr, 0x00);
    int calls = 0;
    for (int i = 0; i < 40; ++i) {
        cpu->Step();
        if (cpu->LastStepWasInterrupt()) {
            EXPECT_EQ(cpu->Pc(), 0x0043);
            cpu->SetSfr(sfr::kIrcon, 0x00); // the handler's job: IADC stays set otherwise
            ++calls;
        }
    }
    EXPECT_EQ(calls, 3); // a conversion every 13 cycles, about 50 cycles in 40 steps
    EXPECT_TRUE(adcon() & 0x10);
    EXPECT_EQ(cpu->Sfr(sfr::kAddat), 0x10);
}

} // namespace

} // namespace zandrel
