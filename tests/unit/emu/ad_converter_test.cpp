// The 80535's A/D converter: start by DAPR, BSY, the result in ADDAT, IADC and its interrupt.
#include "emu_fixture.h"

namespace zandrel {

namespace {

class AdConverter : public Emu80535Fixture {
protected:
    AdConverter() { cpu->setPc(kOrg); }
    void advance(std::uint64_t n) { ASSERT_EQ(cpu->run(n).cycles, n); }
    std::uint8_t adcon() { return cpu->sfr(sfr::kAdcon); }
};

TEST_F(AdConverter, WriteToDaprConvertsTheSelectedChannelIn13Cycles) {
    cpu->setAnalogInput(3, 0x9C);
    cpu->setAnalogInput(2, 0x11);
    cpu->setSfr(sfr::kAdcon, 0x03);
    cpu->setSfr(sfr::kDapr, 0x00);
    EXPECT_TRUE(adcon() & 0x10); // BSY
    advance(12);
    EXPECT_TRUE(adcon() & 0x10);
    EXPECT_FALSE(cpu->sfr(sfr::kIrcon) & 0x01);
    advance(1);
    cpu->step();
    EXPECT_FALSE(adcon() & 0x10);
    EXPECT_TRUE(cpu->sfr(sfr::kIrcon) & 0x01);
    EXPECT_EQ(cpu->sfr(sfr::kAddat), 0x9C);
    advance(100); // single conversion: nothing more happens
    cpu->setSfr(sfr::kIrcon, 0x00);
    advance(100);
    EXPECT_FALSE(cpu->sfr(sfr::kIrcon) & 0x01);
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
        EXPECT_EQ(CAdConverter::convert(c.level, c.dapr), c.result)
            << int(c.dapr) << " " << int(c.level);
    }
}

TEST_F(AdConverter, ContinuousModeKeepsConvertingAndInterrupts) {
    cpu->setCode(0x0043, 0x32); // RETI
    cpu->setSfr(sfr::kIen1, 0x01);
    cpu->setSfr(sfr::kIen0, 0x80);
    cpu->setAnalogInput(0, 0x10);
    cpu->setSfr(sfr::kAdcon, 0x08); // ADM, channel 0
    cpu->setSfr(sfr::kDapr, 0x00);
    int calls = 0;
    for (int i = 0; i < 40; ++i) {
        cpu->step();
        if (cpu->lastStepWasInterrupt()) {
            EXPECT_EQ(cpu->pc(), 0x0043);
            cpu->setSfr(sfr::kIrcon, 0x00); // the handler's job: IADC stays set otherwise
            ++calls;
        }
    }
    EXPECT_EQ(calls, 3); // a conversion every 13 cycles, about 50 cycles in 40 steps
    EXPECT_TRUE(adcon() & 0x10);
    EXPECT_EQ(cpu->sfr(sfr::kAddat), 0x10);
}

} // namespace

} // namespace zandrel
