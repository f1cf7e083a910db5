// The C example on zandrel-board, debugged by its source lines: a breakpoint on a line, the
// three line steps, every variable against the board's memory, and an edit that changes what
// the program decides.

#include "board_process.h"
#include "debug/call_stack.h"
#include "debug/debug_engine.h"
#include "debug/expression_evaluator.h"
#include "debug/line_breakpoint.h"
#include "debug/line_stepper.h"
#include "debug/monitor_target.h"
#include "debug/variable_reader.h"
#include "link/target_link.h"
#include "unit/debug/example_program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

namespace zandrel {

namespace {

// Runs a compiled C example on a simulated 8052 board and checks source-level debugging against
// it. The fixture starts the board process, links to its monitor, loads the same program into
// engine and board, and reads the debug info that ties addresses to lines and variables. Tests
// then run to a line, step, evaluate expressions or walk the call stack. Each run or step is
// asynchronous: the engine sets the program going, and WaitForStop polls until the board's break
// report has become a stop event.
constexpr int kBaudIndex9600 = 4;

class SourceSession : public ::testing::Test {
protected:
    // The order is a chain: the port needs the running board, the engine needs the target on that
    // link, and the value access needs both the filled debug info and the engine. The ASSERTs end
    // the setup at the first link that fails.
    void SetUp() override {
        ASSERT_TRUE(m_board.Start({"--type", "8052", "--baud", "9600", "--monitor",
                                   std::string(ZANDREL_BIN_DIR) + "/mon5196.hex", "--unthrottled"}))
            << m_board.Output();
        m_link = std::make_unique<CTargetLink>(m_board.Dir());
        // The index has to select the same rate as the --baud argument the board was started with.
        ASSERT_EQ(m_link->OpenPort(1, kBaudIndex9600), 1);
        m_target = std::make_unique<CMonitorTarget>(*m_link);
        m_engine = std::make_unique<CDebugEngine>(*m_target, nullptr);
        const std::string hex = example::Path("sensor_log.hex");
        ASSERT_TRUE(m_engine->LoadProgram(hex));
        // The hex file already loaded into the engine now goes over the link to the board; the
        // engine is told of it after the download has succeeded.
        ASSERT_EQ(m_link->DownloadFile(hex, nullptr), 1);
        m_engine->NoteDownloaded();
        ASSERT_EQ(CCdbReader::ReadFile(example::Path("sensor_log.cdb"), m_info), 1);
        m_access = std::make_unique<CValueAccess>(m_info, *m_engine);
        m_reader = std::make_unique<CVariableReader>(*m_access);
        m_evaluator = std::make_unique<CExpressionEvaluator>(*m_access);
    }
    void TearDown() override {
        m_engine.reset();
        m_link.reset();
        m_board.Stop();
    }

    // Waits for the stop the engine makes of the board's break report.
    StopEvent WaitForStop() {
        // A stop that does not come within 20 seconds is recorded as a failure, and an empty event
        // goes back so that the caller's own checks still run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto stop = m_engine->OnBreakReport()) {
                return *stop;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "no stop";
        return {};
    }

    // Plants a breakpoint on the line holding text and runs (from the start the first time)
    // until it is hit; the breakpoint is lifted again.
    void RunToLine(std::string_view text, bool restart) {
        std::uint16_t address = 0;
        std::string error;
        ASSERT_TRUE(
            CLineBreakpoint::Resolve(m_info, "sensor_log.c", example::LineOf(text), address, error))
            << error;
        ASSERT_GE(m_engine->AddBreakpoint(address), 0);
        ASSERT_EQ(restart ? m_engine->Restart() : m_engine->Continue(m_engine->Pc()), 1);
        const StopEvent stop = WaitForStop();
        EXPECT_EQ(stop.m_reason, StopReason::kBreakpoint);
        ASSERT_EQ(stop.m_pc, address);
        // Lifting the breakpoint keeps it from stopping later steps and runs, and lets a test
        // expect an empty breakpoint list at its end.
        ASSERT_EQ(m_engine->RemoveBreakpoint(address), 1);
    }

    // Gives 0 for an address that belongs to no source line, which no LineOf result should match.
    int Line() const {
        const CdbLine* line = m_info.LineAt(m_engine->Pc());
        return line != nullptr ? line->line : 0;
    }

    // One line step may take several runs of the board: Begin starts it, and each stop's PC goes
    // to Resume until the outcome is no longer Running. The result is the source line reached.
    int Step(CLineStepper::Kind kind) {
        CLineStepper stepper(m_info, *m_engine, *m_engine);
        std::uint16_t pc = m_engine->Pc();
        CLineStepper::Outcome o = stepper.Begin(kind, pc);
        while (o == CLineStepper::Outcome::Running) {
            const StopEvent stop = WaitForStop();
            EXPECT_EQ(stop.m_reason, StopReason::kStep);
            pc = stop.m_pc;
            o = stepper.Resume(pc);
        }
        EXPECT_EQ(o, CLineStepper::Outcome::Stopped) << stepper.Error();
        EXPECT_EQ(pc, m_engine->Pc());
        return Line();
    }

    std::string Eval(std::string_view text) {
        DebugValue v;
        std::string error;
        if (!m_evaluator->Evaluate(text, v, error)) {
            // The error text is returned as the value, so a failed comparison in a test shows the
            // reason.
            return "error: " + error;
        }
        return m_reader->ValueText(v, false);
    }

    // The bytes of a symbol read by the monitor's own memory commands, past every cache.
    std::vector<std::uint8_t> RawBytes(const DebugValue& v) {
        std::vector<std::uint8_t> out;
        for (const ValuePlace::Byte& b : v.place.bytes) {
            std::uint8_t byte = 0;
            // Xdata and Code have their own memory spaces; a byte from anywhere else is read as
            // internal data.
            const MemorySpace space =
                b.space == ValuePlace::Space::Xdata  ? MemorySpace::ExternalData
                : b.space == ValuePlace::Space::Code ? MemorySpace::Program
                                                     : MemorySpace::InternalData;
            EXPECT_EQ(m_link->ReadMemory(space, b.address, byte), 1);
            out.push_back(byte);
        }
        return out;
    }

    CBoardProcess m_board;
    std::unique_ptr<CTargetLink> m_link;
    std::unique_ptr<CMonitorTarget> m_target;
    std::unique_ptr<CDebugEngine> m_engine;
    CDebugInfo m_info;
    std::unique_ptr<CValueAccess> m_access;
    std::unique_ptr<CVariableReader> m_reader;
    std::unique_ptr<CExpressionEvaluator> m_evaluator;
};

using example::LineOf;
using K = CLineStepper::Kind;

TEST_F(SourceSession, ABreakpointOnACLineIsHitAndTheLineStepsLandWhereTheSourceSays) {
    RunToLine("unsigned int depth = sum_to(4);", true);
    EXPECT_EQ(Line(), LineOf("unsigned int depth = sum_to(4);"));
    // Over takes the whole recursion of sum_to in one step and stops at the next line of the
    // caller.
    EXPECT_EQ(Step(K::Over), LineOf("for (i = 0; i < 6; i++) {"));
    RunToLine("cur.value = scaled(window[1], cur.channel);", false);
    EXPECT_EQ(Step(K::Into), LineOf("int v = raw * gains[channel & 3];"));
    EXPECT_EQ(Step(K::Over), LineOf("v += offset;"));
    // Out lands on the calling line again, not the one after it, because the returned value has
    // still to be stored in cur.value.
    EXPECT_EQ(Step(K::Out), LineOf("cur.value = scaled(window[1], cur.channel);"));
    EXPECT_EQ(Step(K::Over), LineOf("cur.stamp = depth + passes;"));
    // Float arithmetic runs through library code without lines.
    RunToLine("average = total / (float)(passes + 1);", false);
    // Into finds no source line to stop at in the library code, so it ends on the next line like a
    // step over.
    EXPECT_EQ(Step(K::Into), LineOf("alarm = last.value > limit;"));
    // Neither the steps nor RunToLine may leave a breakpoint behind.
    EXPECT_EQ(m_engine->TemporaryCount(), 0);
    EXPECT_EQ(m_engine->Breakpoints().size(), 0u);
}

TEST_F(SourceSession, EveryVariableReadsBackWhatTheBoardHolds) {
    RunToLine("cur.stamp = depth + passes;", true);
    std::map<std::string, std::string> seen;
    std::vector<VariableNode> all = m_reader->Globals(false);
    for (const VariableNode& n : m_reader->Locals(m_engine->Pc(), false)) {
        all.push_back(n);
    }
    for (const VariableNode& n : all) {
        // Locals come after the globals in the list, so a local would replace a global of the same
        // name here.
        seen[n.name] = n.value;
        // A node without a byte place has nothing to compare with raw memory, but its text is
        // already in the map.
        if (n.object.place.kind != ValuePlace::Kind::Bytes) {
            continue;
        }
        std::vector<std::uint8_t> bytes;
        std::string error;
        ASSERT_EQ(m_access->Read(n.object, bytes, error), 1) << n.name;
        EXPECT_EQ(bytes, RawBytes(n.object)) << n.name;
    }
    // And what the source makes them in the first pass.
    EXPECT_EQ(seen["passes"], "0");
    // sum_to(4) is 4 + 3 + 2 + 1 = 10.
    EXPECT_EQ(seen["depth"], "10");
    EXPECT_EQ(seen["window"], "{0, 3, 6, 9, 12, 15}");
    EXPECT_EQ(seen["limit"], "40 '('");
    EXPECT_EQ(seen["offset"], "-3");
    EXPECT_EQ(Eval("cur.channel"), "0");
    EXPECT_EQ(Eval("cur.value"), "0"); // window[1] = 3, gain 1, offset -3
    EXPECT_EQ(Eval("*win_ptr"), "6");
    EXPECT_EQ(Eval("gain_ptr[2]"), "8");
    EXPECT_EQ(Eval("*any_ptr"), "15");
    EXPECT_EQ(Eval("flags[1]"), "90 'Z'");

    std::vector<StackFrame> frames;
    std::string note;
    ASSERT_EQ(CCallStack::Build(m_info, *m_engine, frames, note), 1);
    // The calls to sum_to and scaled have returned by this line, so main stands alone.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].function->name, "main");
}

TEST_F(SourceSession, AnEditedVariableChangesTheProgramsResult) {
    // The stop comes before the comparison is executed, so the edited value is the one it reads.
    RunToLine("alarm = last.value > limit;", true);
    EXPECT_EQ(Eval("mode"), "0");
    DebugValue reading;
    std::string error;
    ASSERT_TRUE(m_evaluator->Evaluate("last.value", reading, error));
    ASSERT_EQ(m_reader->SetValue(reading, "100", error), 1) << error; // past the limit of 40
    RunToLine("passes++;", false);
    EXPECT_EQ(Eval("mode"), "5"); // the alarm's mode, which the first pass never reaches
    std::uint8_t raw = 0;
    // Reads the byte straight from the board, so the 5 is proved to be in its memory and not just
    // in the evaluator's answer.
    ASSERT_EQ(
        m_link->ReadMemory(MemorySpace::InternalData, m_info.FindVariable("mode", 0)->address, raw),
        1);
    EXPECT_EQ(raw, 5);
}

TEST_F(SourceSession, TheCallStackOnTheBoardFollowsTheRecursion) {
    // This line is reached at the bottom of the recursion, with n = 4, 3, 2, 1 and 0 all active:
    // five frames of sum_to and one of main. Frame 0 is the innermost.
    RunToLine("return 0;", true);
    std::vector<StackFrame> frames;
    std::string note;
    ASSERT_EQ(CCallStack::Build(m_info, *m_engine, frames, note), 1);
    EXPECT_EQ(note, "");
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[5].function->name, "main");
    EXPECT_EQ(frames[4].line->line, LineOf("return kept[0] + sum_to(n - 1);"));
    EXPECT_EQ(Step(K::Out), LineOf("return kept[0] + sum_to(n - 1);"));
    // Each Out leaves one level, and the caller waits on the same recursive line, so the line
    // number repeats although the frame is another.
    EXPECT_EQ(Step(K::Out), LineOf("return kept[0] + sum_to(n - 1);"));
}

} // namespace

} // namespace zandrel
