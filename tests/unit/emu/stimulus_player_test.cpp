/*
 * Plays parsed stimulus events into a running emulator and checks the pins, timers, serial line
 * and A/D converter they reach. The player does not advance time itself: the host asks for the
 * next event's cycle, runs the CPU up to it and calls ApplyDue, as RunWith does here. Event times
 * are machine cycles counted from an origin given to the player. Problems found while applying
 * events are collected as warnings, which the host fetches with TakeWarnings.
 */
#include "emu/stimulus_player.h"

#include "emu/ad_converter.h"
#include "emu_fixture.h"

#include <string>

namespace zandrel {

namespace {

/// The run loop of a host: runs up to each event, applies it, goes on until `until`.
void RunWith(CEmulator& cpu, CStimulusPlayer& player, std::uint64_t until) {
    // The loop ends before applying events due exactly at `until`, so tests run a few cycles past
    // the last event they want to see.
    while (cpu.Cycles() < until) {
        player.ApplyDue(cpu);
        const std::uint64_t next = std::min(player.NextEventCycle(), until);
        // If the next event is not ahead of the clock, one cycle is still run, so that the loop
        // makes progress.
        cpu.Run(next > cpu.Cycles() ? next - cpu.Cycles() : 1);
    }
}

// Parses for the given controller, so an input it lacks already fails here rather than turning
// into a player warning.
CStimulusPlayer PlayerFor(const std::string& text, ChipType chip, std::uint64_t origin = 0) {
    auto r = ParseStimulusFile(text, chip);
    EXPECT_TRUE(r.Ok()) << r.error;
    return CStimulusPlayer(std::move(r.events), origin);
}

using StimulusPlayer = EmuFixture;
using StimulusPlayer8052 = Emu8052Fixture;
using StimulusPlayer80535 = Emu80535Fixture;

TEST_F(StimulusPlayer, PinEdgesCountOnTimerInputAndEventsFallDueAtTheirCycle) {
    // MOV TMOD,#05h (timer 0 counts T0 edges); SETB TR0; SJMP $
    load({0x75, 0x89, 0x05, 0xD2, 0x8C, 0x80, 0xFE});
    std::string text;
    for (int i = 0; i < 5; ++i) {
        // Each round gives one falling edge, which is what the timer counts; five rounds make TL0
        // = 5, with the last event at cycle 1000.
        text += "+100 T0 0\n+100 T0 1\n";
    }
    text += "2000 INT0 0\n+0 P1 5Ah\n";
    CStimulusPlayer player = PlayerFor(text, ChipType::k8051);
    EXPECT_EQ(player.NextEventCycle(), cpu->Cycles() + 100);
    RunWith(*cpu, player, 1999);
    EXPECT_EQ(cpu->Sfr(sfr::kTl0), 5);
    EXPECT_EQ(cpu->PortPins(3) & 0x04, 0x04); // INT0 not yet
    EXPECT_EQ(cpu->Sfr(sfr::kTcon) & 0x02, 0);
    EXPECT_EQ(player.NextEventCycle(), 2000u);
    RunWith(*cpu, player, 2003);
    EXPECT_TRUE(player.Finished());
    EXPECT_EQ(cpu->PortPins(3) & 0x04, 0);
    EXPECT_EQ(cpu->Sfr(sfr::kTcon) & 0x02, 0x02) << "level mode: IE0 follows the pin";
    EXPECT_EQ(cpu->Sfr(sfr::kP1), 0x5A);
    // 0FBh has only bit 2 (INT0) low; T0 on bit 4 is still high from its last event.
    EXPECT_EQ(cpu->PortInput(3), 0xFB) << "a pin event keeps the port's other levels";
}

TEST_F(StimulusPlayer, OriginShiftsTheFileAndEventsOfOneCycleApplyInOrder) {
    load({0x80, 0xFE});
    cpu->Run(500);
    const std::uint64_t origin = cpu->Cycles();
    CStimulusPlayer player =
        PlayerFor("10 P1.0 0\n10 P1.0 1\n10 P2.7 0\n", ChipType::k8051, origin);
    EXPECT_EQ(player.NextEventCycle(), origin + 10);
    EXPECT_EQ(player.ApplyDue(*cpu), 0);
    cpu->Run(10);
    // All three events fall due together. The later P1.0 event wins, so port 1 is back at 0FFh,
    // while P2.7 low leaves 7Fh.
    EXPECT_EQ(player.ApplyDue(*cpu), 3);
    EXPECT_EQ(cpu->PortInput(1), 0xFF);
    EXPECT_EQ(cpu->PortInput(2), 0x7F);
    EXPECT_EQ(player.NextEventCycle(), CStimulusPlayer::kNever);
}

TEST_F(StimulusPlayer8052, ReceiveLineAtTheProgramsRateAndAtAnother) {
    // UART mode 1 at 9600 Bd from timer 1; stores each byte from 30h on.
    load({0x75, 0x89, 0x20, 0x75, 0x8D, 0xFD, 0x75, 0x8B, 0xFD, 0xD2, 0x8E, 0x75, 0x98, 0x50,
          0x78, 0x30, 0x30, 0x98, 0xFD, 0xE5, 0x99, 0xF6, 0x08, 0xC2, 0x98, 0x80, 0xF5});
    CStimulusPlayer player = PlayerFor("100 RXD \"Hi!\"\n+5000 RXD@2400 55h\n", ChipType::k8052);
    RunWith(*cpu, player, 4000);
    EXPECT_EQ(cpu->Iram(0x30), 'H');
    EXPECT_EQ(cpu->Iram(0x31), 'i');
    EXPECT_EQ(cpu->Iram(0x32), '!');
    EXPECT_EQ(cpu->Reg(0), 0x33);
    RunWith(*cpu, player, 12000);
    EXPECT_TRUE(player.Finished());
    // One bit at 2400 Bd spans four receiver bits. The receiver takes the long start bit for its
    // start and data bits 0 to 2, then four ones from the first data bit of 55h, then a zero: 78h
    // instead of 55h.
    EXPECT_GT(cpu->Reg(0), 0x33) << "a byte at 2400 Bd reads as something at 9600 Bd";
    EXPECT_NE(cpu->Iram(0x33), 0x55);
    EXPECT_TRUE(player.TakeWarnings().empty());
}

TEST_F(StimulusPlayer8052, AFullReceiveQueueWaitsWithoutAGapOnTheLine) {
    // Receiver off: the line runs on regardless; 5000 frames are more than the queue holds.
    CStimulusPlayer player =
        PlayerFor("100 RXD@115200 \"" + std::string(5000, 'x') + "\"\n", ChipType::k8052);
    RunWith(*cpu, player, 101);
    // Only part of the text fits into the queue at first; the event stays open and the player
    // names a later cycle for the rest.
    EXPECT_FALSE(player.Finished());
    EXPECT_GT(player.NextEventCycle(), cpu->Cycles());
    const double bit = cpu->CyclesPerSecond() / 115200;
    RunWith(*cpu, player, 101 + static_cast<std::uint64_t>(5000 * 10 * bit));
    EXPECT_TRUE(player.Finished());
    // Ten bits to a frame, 5000 frames without a pause. Gaps at the refills would add up and push
    // the end of the line beyond the tolerance.
    EXPECT_NEAR(cpu->ReceiveLineEnd(), 100 + 5000 * 10 * bit, 4);
}

TEST_F(StimulusPlayer, ReceiveWithoutABaudClockIsDroppedWithAWarning) {
    cpu->SetSfr(sfr::kScon, 0x50); // mode 1, timer 1 stopped
    load({0x80, 0xFE});
    // RXD without a rate uses the one the program set, and there is none while timer 1 stands
    // still. The blank line in front makes the warning's line number 2.
    CStimulusPlayer player = PlayerFor("\n5 RXD 1 2 3\n", ChipType::k8051);
    RunWith(*cpu, player, 20);
    EXPECT_TRUE(player.Finished());
    const auto warnings = player.TakeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Zeile 2: RXD: der Empfänger hat keinen Baudtakt, 3 Byte(s) verworfen");
    // Taking the warnings also clears them, so each is reported once.
    EXPECT_TRUE(player.TakeWarnings().empty());
}

TEST_F(StimulusPlayer, InputsTheControllerLacksWarnInsteadOfActing) {
    load({0x80, 0xFE});
    // Parsed without a controller type, so both lines pass the parser and the player has to notice
    // the missing inputs.
    auto r = ParseStimulusFile("1 AN0 10\n1 T2 0\n");
    ASSERT_TRUE(r.Ok());
    CStimulusPlayer player(std::move(r.events), 0);
    RunWith(*cpu, player, 10);
    const auto warnings = player.TakeWarnings();
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0], "Zeile 1: AN0 gibt es beim 8031/8051 nicht");
    EXPECT_EQ(warnings[1], "Zeile 2: T2 gibt es beim 8031/8051 nicht");
    EXPECT_EQ(cpu->PortInput(1), 0xFF);
}

TEST_F(StimulusPlayer80535, AnalogInputAndTheTimer2PinOfThe80535) {
    load({0x80, 0xFE});
    CStimulusPlayer player = PlayerFor("10 AN3 2.5V\n10 T2 0\n", ChipType::k80535);
    RunWith(*cpu, player, 12);
    EXPECT_EQ(cpu->PortInput(1), 0x7F); // T2 is P1.7 here
    // ADCON selects channel 3 first, because the write to DAPR starts the conversion; the 20
    // cycles after it let the conversion finish.
    cpu->SetSfr(sfr::kAdcon, 0x03);
    cpu->SetSfr(sfr::kDapr, 0x00);
    cpu->Run(20);
    EXPECT_EQ(cpu->Sfr(sfr::kAddat), CAdConverter::Convert(128, 0));
    // Without this difference the check above would also hold for an input of 0.
    EXPECT_NE(CAdConverter::Convert(128, 0), CAdConverter::Convert(0, 0));
}

TEST_F(StimulusPlayer, ACopyGoesOnFromWhereItWasCopied) {
    load({0x80, 0xFE});
    CStimulusPlayer player = PlayerFor("10 P1 1\n20 P1 2\n30 P1 3\n", ChipType::k8051);
    RunWith(*cpu, player, 15);
    // The copy is taken between the events at 10 and 20. It has its own position, so playing the
    // original to its end leaves the copy's next event at 20.
    const CStimulusPlayer copy = player;
    RunWith(*cpu, player, 35);
    EXPECT_TRUE(player.Finished());
    EXPECT_EQ(copy.NextEventCycle(), 20u);
}

} // namespace

} // namespace zandrel
