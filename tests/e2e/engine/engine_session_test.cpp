// The debug engine on zandrel-board with the assembler example counter: a breakpoint by name,
// step over the call of add_entry, run to add_entry, step out of it, the code as the program
// has it, and no temporary breakpoint left on the board after any of them.
#include "board_process.h"
#include "e2e_support.h"
#include "support/hex_text.h"
#include "support/temp_dir.h"

#include "debug/debug_engine.h"
#include "debug/debug_result.h"
#include "debug/monitor_target.h"
#include "link/target_link.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

namespace zandrel {

namespace {

class EngineSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_board.Start(BoardOptionsFor(DefaultBoardImage())))
            << "zandrel-board did not start: " << m_board.Output();
        m_link = std::make_unique<CTargetLink>(m_board.Dir());
        ASSERT_EQ(m_link->OpenPort(1, DefaultBoardImage().baudIndex), 1);
        m_target = std::make_unique<CMonitorTarget>(*m_link);
        m_engine = std::make_unique<CDebugEngine>(*m_target, nullptr);
        ASSERT_EQ(m_link->DownloadFile(ExampleHex("counter"), nullptr), 1);
        ASSERT_TRUE(m_engine->LoadProgram(ExampleHex("counter")));
        ASSERT_EQ(m_engine->SymbolNote(), "");
        m_engine->NoteDownloaded();
    }
    void TearDown() override {
        m_engine.reset();
        m_link.reset();
        m_board.Stop();
    }

    // Hands the engine the line until it reports a stop, as the GUI's notifier would.
    std::optional<StopEvent> WaitStop() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            if (auto stop = m_engine->OnBreakReport()) {
                return stop;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::nullopt;
    }

    std::uint16_t Label(const char* name) {
        const auto address = m_engine->Symbols().Resolve(name);
        EXPECT_TRUE(address.has_value()) << name;
        EXPECT_EQ(address.value_or(0), ExampleSymbol("counter", name)) << name;
        return address.value_or(0);
    }

    std::uint8_t Register(std::size_t r) {
        TargetRegisters regs;
        EXPECT_EQ(m_engine->ReadRegisters(regs), 1);
        return regs.m_r[r];
    }

    // Presses the board's reset button (SIGUSR1) or switches it off and on (SIGUSR2), and
    // waits until the board says it did.
    void Restart(int signal) {
        const char* said = signal == SIGUSR1 ? "Reset-Taste gedrückt" : "Aus- und eingeschaltet";
        const auto count = [&] {
            const std::string out = m_board.Output();
            std::size_t n = 0;
            for (std::size_t at = out.find(said); at != std::string::npos;
                 at = out.find(said, at + 1)) {
                ++n;
            }
            return n;
        };
        const std::size_t before = count();
        ASSERT_TRUE(m_board.Signal(signal));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (count() == before && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GT(count(), before) << m_board.Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    CBoardProcess m_board;
    std::unique_ptr<CTargetLink> m_link;
    std::unique_ptr<CMonitorTarget> m_target;
    std::unique_ptr<CDebugEngine> m_engine;
    std::optional<StopEvent> m_ran; // a run to a place that got there by single steps
};

TEST_F(EngineSession, StepOverRunToAndStepOutOnTheExample) {
    const std::uint16_t entry = Label("entry");
    const std::uint16_t addEntry = Label("add_entry");
    ASSERT_GE(m_engine->AddBreakpoint(entry), 0);
    ASSERT_EQ(m_engine->Continue(CTargetLink::kProgramStart), 1);
    auto stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_reason, StopReason::kBreakpoint);
    ASSERT_EQ(stop->m_pc, entry);
    const std::uint8_t sumBefore = Register(4);

    // CLR A and MOVC are single steps; then the LCALL add_entry runs whole.
    std::uint16_t pc = stop->m_pc;
    for (int i = 0; i < 2; ++i) {
        std::optional<StopEvent> step;
        ASSERT_EQ(m_engine->StepOver(pc, step), 1);
        ASSERT_TRUE(step.has_value());
        pc = step->m_pc;
    }
    std::uint8_t opcode = 0;
    ASSERT_EQ(m_engine->ReadCode(pc, std::span(&opcode, 1)), 1);
    ASSERT_EQ(opcode, 0x12);
    std::optional<StopEvent> none;
    ASSERT_EQ(m_engine->StepOver(pc, none), 1);
    EXPECT_FALSE(none.has_value());
    stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_reason, StopReason::kStep);
    EXPECT_EQ(stop->m_pc, pc + 3);
    EXPECT_EQ(stop->m_error, 1);
    EXPECT_EQ(Register(4), sumBefore + 1); // add_entry added the table's first entry, 1
    EXPECT_EQ(m_link->GetBreakpointCount(), 1);

    // Into add_entry at the next pass of the loop, then out of it to the instruction after
    // the call, with the stack as before the call. The breakpoint on entry would come first.
    pc = stop->m_pc;
    ASSERT_EQ(m_engine->RemoveBreakpoint(entry), 1);
    TargetRegisters regs;
    ASSERT_EQ(m_engine->ReadRegisters(regs), 1);
    const std::uint8_t callerSp = regs.m_sp;
    ASSERT_EQ(m_engine->RunToAddress(pc, addEntry, m_ran), 1);
    stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_reason, StopReason::kTarget);
    ASSERT_EQ(stop->m_pc, addEntry);
    ASSERT_EQ(m_engine->ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_sp, callerSp + 2);
    EXPECT_EQ(m_link->GetBreakpointCount(), 0);
    ASSERT_EQ(m_engine->StepOut(stop->m_pc, m_ran), 1);
    stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_reason, StopReason::kStep);
    EXPECT_EQ(stop->m_pc, pc); // the return address: the same call returns there
    ASSERT_EQ(m_engine->ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_sp, callerSp);
    EXPECT_EQ(m_link->GetBreakpointCount(), 0);
    EXPECT_EQ(m_engine->TemporaryCount(), 0);
}

TEST_F(EngineSession, CodeReadFromTheBoardNeverShowsThePatch) {
    const std::uint16_t entry = Label("entry");
    ASSERT_GE(m_engine->AddBreakpoint(entry), 0);
    // An engine that has the file but not the download reads every byte from the board.
    CDebugEngine fresh(*m_target, nullptr);
    ASSERT_TRUE(fresh.LoadProgram(ExampleHex("counter")));
    std::uint8_t code[3] = {};
    EXPECT_EQ(fresh.CodeBytesToFetch(entry, 3), 3u);
    ASSERT_EQ(fresh.ReadCode(entry, code), 1);
    const auto file = HexFileBytes(ExampleHex("counter"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(code[i], file.at(static_cast<std::uint16_t>(entry + i))) << i;
    }
}

// The C example with its timer interrupt: into the interrupt routine, out of it to the code it
// interrupted, and a step over the call of add_up while the timer keeps interrupting.
TEST_F(EngineSession, InterruptRoutineAndCallOfTheCProgram) {
    ASSERT_EQ(m_link->DownloadFile(ExampleHex("table_sum"), nullptr), 1);
    ASSERT_TRUE(m_engine->LoadProgram(ExampleHex("table_sum")));
    ASSERT_EQ(m_engine->SymbolNote(), "");
    m_engine->NoteDownloaded();
    const Symbol* isr = m_engine->Symbols().Find("timer0_isr");
    const Symbol* addUp = m_engine->Symbols().Find("add_up");
    const Symbol* main = m_engine->Symbols().Find("main");
    ASSERT_TRUE(isr && addUp && main);

    ASSERT_EQ(m_engine->RunToAddress(CTargetLink::kProgramStart, isr->m_address, m_ran), 1);
    auto stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_reason, StopReason::kTarget);
    ASSERT_EQ(stop->m_pc, isr->m_address);
    TargetRegisters regs;
    ASSERT_EQ(m_engine->ReadRegisters(regs), 1);
    const std::uint8_t isrSp = regs.m_sp;
    std::uint8_t ret[2] = {};
    ASSERT_EQ(
        m_engine->ReadData(MemorySpace::InternalData, static_cast<std::uint8_t>(isrSp - 1), ret),
        1);
    const auto interrupted = static_cast<std::uint16_t>(ret[1] << 8 | ret[0]);
    ASSERT_EQ(m_engine->StepOut(stop->m_pc, m_ran), 1);
    stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_reason, StopReason::kStep);
    EXPECT_EQ(stop->m_pc, interrupted);
    ASSERT_EQ(m_engine->ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_sp, isrSp - 2);
    EXPECT_EQ(m_link->GetBreakpointCount(), 0);

    // main's call of add_up, found in the image: LCALL with add_up's address.
    std::uint16_t call = 0;
    for (std::uint16_t a = main->m_address; a < main->m_address + 0x60 && call == 0; ++a) {
        std::uint8_t b[3] = {};
        ASSERT_EQ(m_engine->ReadCode(a, b), 1);
        if (b[0] == 0x12 && (b[1] << 8 | b[2]) == addUp->m_address) {
            call = a;
        }
    }
    ASSERT_NE(call, 0);
    ASSERT_EQ(m_engine->RunToAddress(stop->m_pc, call, m_ran), 1);
    stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    ASSERT_EQ(stop->m_pc, call);
    ASSERT_EQ(m_engine->ReadRegisters(regs), 1);
    const std::uint8_t callerSp = regs.m_sp;
    std::optional<StopEvent> none;
    ASSERT_EQ(m_engine->StepOver(call, none), 1);
    stop = WaitStop();
    ASSERT_TRUE(stop.has_value());
    EXPECT_EQ(stop->m_reason, StopReason::kStep);
    EXPECT_EQ(stop->m_pc, call + 3);
    ASSERT_EQ(m_engine->ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_sp, callerSp);
    EXPECT_EQ(m_link->GetBreakpointCount(), 0);
}

TEST_F(EngineSession, ABoardRestartedUnderTheSessionIsNoticedAndLeavesAFreshBoard) {
    const std::uint16_t entry = Label("entry");
    m_engine->SetBoardChecks(true);
    struct Case {
        const char* name;
        int signal;
        bool running;
    };
    const Case cases[] = {{"reset while running", SIGUSR1, true},
                          {"reset while stopped", SIGUSR1, false},
                          {"power cycle while stopped", SIGUSR2, false},
                          {"power cycle while running", SIGUSR2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!m_engine->ImageOnBoard()) {
            ASSERT_EQ(m_engine->Download(ExampleHex("counter"), nullptr), 1);
        }
        ASSERT_EQ(m_engine->SetBreakpoints(std::span<const std::uint16_t>(&entry, 1)), 1);
        // A healthy session first: a stop at the breakpoint, a step, a pause while it runs.
        ASSERT_EQ(m_engine->Continue(CTargetLink::kProgramStart), 1);
        std::optional<StopEvent> stop = WaitStop();
        ASSERT_TRUE(stop.has_value());
        ASSERT_EQ(stop->m_pc, entry);
        StopEvent step;
        ASSERT_EQ(m_engine->StepInstruction(entry, step), 1);
        ASSERT_EQ(m_engine->RemoveBreakpoint(entry), 1);
        ASSERT_EQ(m_engine->Continue(step.m_pc), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        StopEvent paused;
        ASSERT_EQ(m_engine->Pause(paused), 1);
        EXPECT_EQ(paused.m_error, 1);
        ASSERT_GE(m_engine->AddBreakpoint(entry), 0);
        EXPECT_FALSE(m_engine->TakeBoardReset());

        const bool power = c.signal == SIGUSR2;
        const LinkResult expected = power ? debug_code::kProgramGone : debug_code::kBoardReset;
        if (c.running) {
            ASSERT_EQ(m_engine->Continue(paused.m_pc), 1);
            Restart(c.signal);
            ASSERT_EQ(m_engine->Pause(paused), 1);
            EXPECT_EQ(paused.m_pc, CTargetLink::kProgramStart);
            EXPECT_EQ(paused.m_error, expected);
        } else {
            Restart(c.signal);
            EXPECT_EQ(m_engine->StepInstruction(paused.m_pc, step), expected);
        }
        EXPECT_TRUE(m_engine->TakeBoardReset());
        EXPECT_FALSE(m_engine->TakeBoardReset()); // said once
        EXPECT_EQ(m_engine->BoardResetNote(), DebugErrorText(expected));
        EXPECT_FALSE(m_engine->IsRunning());
        EXPECT_EQ(m_engine->Pc(), CTargetLink::kProgramStart);
        EXPECT_EQ(m_engine->TemporaryCount(), 0);
        EXPECT_EQ(m_engine->ImageOnBoard(), !power);
        // The code RAM kept the patch after the reset button, and lost it with the power.
        EXPECT_EQ(m_engine->Breakpoints().size(), power ? 0u : 1u);
        if (!power) {
            ASSERT_EQ(m_engine->Continue(CTargetLink::kProgramStart), 1);
            stop = WaitStop();
            ASSERT_TRUE(stop.has_value());
            EXPECT_EQ(stop->m_pc, entry);
        }
    }
}

TEST_F(EngineSession, WithoutTheChecksAResetShowsOnlyInTheReadsOfAStop) {
    // The GUI's traffic: a Pause, then what its register and SFR windows read. A monitor in
    // its reset state shows there (SP 07h, IE without EA and ES) only when both were read.
    struct Case {
        const char* name;
        bool reset;
        bool readSfrs;
        bool told;
    };
    const Case cases[] = {{"reset, registers and SFRs read", true, true, true},
                          {"reset, only the registers read", true, false, false},
                          {"no reset", false, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_engine->Continue(CTargetLink::kProgramStart), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        if (c.reset) {
            Restart(SIGUSR1);
        }
        StopEvent paused;
        ASSERT_EQ(m_engine->Pause(paused), 1);
        EXPECT_EQ(paused.m_pc == CTargetLink::kProgramStart, c.reset);
        TargetRegisters registers;
        ASSERT_EQ(m_engine->ReadRegisters(registers), 1);
        if (c.readSfrs) {
            SfrBlock block{};
            ASSERT_EQ(m_engine->ReadSfrs(block), 1);
        }
        m_engine->NoteReadsAtStop();
        EXPECT_EQ(m_engine->TakeBoardReset(), c.told);
        EXPECT_FALSE(m_engine->TakeBoardReset());
        EXPECT_TRUE(m_engine->ImageOnBoard()); // nothing read tells a power cycle
        if (c.told) {
            EXPECT_EQ(m_engine->BoardResetNote(), DebugErrorText(debug_code::kBoardReset));
        }
    }
}

TEST_F(EngineSession, AProgramThatWritesItsOwnCodeIsNoRestart) {
    // Clears its table at 8020h-803Fh through the code RAM and loops; 8040h-804Fh stays.
    std::vector<std::uint8_t> program = {
        0x90, 0x80, 0x20, // 8000 MOV DPTR,#8020h
        0xE4,             // 8003 CLR A
        0xF0,             // 8004 MOVX @DPTR,A
        0xA3,             // 8005 INC DPTR
        0xE5, 0x82,       // 8006 MOV A,DPL
        0xB4, 0x40, 0xF8, // 8008 CJNE A,#40h,8003h
        0x80, 0xFE,       // 800B SJMP $
    };
    program.resize(0x20, 0x00);
    program.resize(0x50, 0x5A);
    constexpr std::uint16_t kLoop = 0x800B;
    const TempDir dir;
    const std::string hex = dir.Write("writes_code.ihx", IntelHexText(0x8000, program));
    ASSERT_TRUE(m_engine->LoadProgram(hex));
    ASSERT_EQ(m_engine->Download(hex, nullptr), 1);
    m_engine->SetBoardChecks(true);

    const auto runToLoop = [&] {
        ASSERT_EQ(m_engine->Continue(CTargetLink::kProgramStart), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        StopEvent paused;
        ASSERT_EQ(m_engine->Pause(paused), 1);
        ASSERT_EQ(paused.m_pc, kLoop);
        std::uint8_t cleared = 0xFF;
        ASSERT_EQ(m_link->ReadBoardCode(0x8030, cleared), 1);
        ASSERT_EQ(cleared, 0x00);
    };
    // The monitor still holds the stop: the changed bytes are the program's own work.
    runToLoop();
    StopEvent step;
    EXPECT_EQ(m_engine->StepInstruction(kLoop, step), 1);
    EXPECT_EQ(step.m_pc, kLoop);
    EXPECT_FALSE(m_engine->TakeBoardReset());
    EXPECT_TRUE(m_engine->ImageOnBoard());

    // The reset button keeps the code RAM, changed bytes and all: a reset, not a power cycle.
    Restart(SIGUSR1);
    EXPECT_EQ(m_engine->StepInstruction(kLoop, step), debug_code::kBoardReset);
    EXPECT_TRUE(m_engine->TakeBoardReset());
    EXPECT_TRUE(m_engine->ImageOnBoard());

    // Switched off and on, the code RAM holds none of it.
    runToLoop();
    Restart(SIGUSR2);
    EXPECT_EQ(m_engine->StepInstruction(kLoop, step), debug_code::kProgramGone);
    EXPECT_TRUE(m_engine->TakeBoardReset());
    EXPECT_FALSE(m_engine->ImageOnBoard());
}

} // namespace

} // namespace zandrel
