// zandrel-dap on a program whose calls return to places no temporary breakpoint may take: step
// over and step out get there by single steps, and a long run of them leaves every request
// answered and ends at pause.
#include "dap_client.h"
#include "symbol_table.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace zandrel {

namespace {
using json = nlohmann::json;

const std::string kAdapter = std::string(ZANDREL_BIN_DIR) + "/zandrel-dap";
const std::string kProgram = std::string(ZANDREL_TEST_PROGRAMS_DIR) + "/return_jump";

int Label(const char* name) {
    return SymbolTableValue(kProgram + ".sym", name);
}

std::string Reference(int address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", address);
    return text;
}

class DapFallback : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dap.Start(kAdapter, m_tmp.Dir()));
        ASSERT_TRUE(m_dap
                        .Request("initialize",
                                 {{"adapterID", "zandrel"}, {"supportsProgressReporting", true}})
                        .value("success", false));
        const json launch = m_dap.Request("launch", {{"program", kProgram + ".hex"},
                                                     {"board", "virtual"},
                                                     {"controller", "8032"},
                                                     {"baud", 9600}});
        ASSERT_TRUE(launch.value("success", false)) << launch.dump();
        ASSERT_FALSE(m_dap.WaitEvent("initialized").empty());
    }

    // Plants an instruction breakpoint at address alone.
    void BreakAt(int address) {
        json list = json::array();
        if (address >= 0) {
            list.push_back({{"instructionReference", Reference(address)}});
        }
        const json answer = m_dap.Request("setInstructionBreakpoints", {{"breakpoints", list}});
        ASSERT_TRUE(answer.value("success", false)) << answer.dump();
    }

    // The next stopped event's reason, with the PC the stack trace gives then.
    std::string Stopped(int& pc) {
        const json stopped = m_dap.WaitEvent("stopped");
        const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
        EXPECT_TRUE(trace.value("success", false)) << trace.dump();
        pc = trace.value("success", false) ? std::stoi(trace["body"]["stackFrames"][0].value(
                                                           "instructionPointerReference", "-1"),
                                                       nullptr, 16)
                                           : -1;
        return stopped.empty() ? std::string() : stopped["body"].value("reason", "");
    }

    std::string Register(const char* name) {
        const json value = m_dap.Request("evaluate", {{"expression", name}, {"context", "watch"}});
        EXPECT_TRUE(value.value("success", false)) << value.dump();
        return value["body"].value("result", "");
    }

    TempDir m_tmp;
    CDapClient m_dap;
};

TEST_F(DapFallback, StepOverAndStepOutGetBackBySingleSteps) {
    ASSERT_GT(Label("first"), 0x8000);
    BreakAt(Label("first"));
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    int pc = -1;
    ASSERT_EQ(Stopped(pc), "breakpoint");
    ASSERT_EQ(pc, Label("first"));
    BreakAt(-1);

    // Into the routine and out again: its return address lies right before a routine it
    // calls, which a patch there would corrupt.
    ASSERT_TRUE(m_dap.Request("stepIn", {{"threadId", 1}}).value("success", false));
    EXPECT_EQ(Stopped(pc), "step");
    EXPECT_EQ(pc, Label("twice"));
    ASSERT_TRUE(m_dap.Request("stepOut", {{"threadId", 1}}).value("success", false));
    EXPECT_EQ(Stopped(pc), "step");
    EXPECT_EQ(pc, Label("after1"));
    EXPECT_EQ(Register("r6"), "2") << "inner ran twice, as written";

    // Over the second call of it, from a breakpoint on the call: its return address lies
    // one byte before a jump target.
    BreakAt(Label("second"));
    ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
    ASSERT_EQ(Stopped(pc), "breakpoint");
    ASSERT_EQ(pc, Label("second"));
    BreakAt(-1);
    ASSERT_TRUE(m_dap.Request("next", {{"threadId", 1}}).value("success", false));
    EXPECT_EQ(Stopped(pc), "step");
    EXPECT_EQ(pc, Label("after2"));
    EXPECT_EQ(Register("r6"), "4");
    EXPECT_EQ(Register("r7"), "0");
    EXPECT_EQ(m_dap.OutputText().find("nicht erreicht"), std::string::npos) << m_dap.OutputText();
}

TEST_F(DapFallback, ALongStepAnswersEveryRequestAndEndsAtPause) {
    BreakAt(Label("endless"));
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    int pc = -1;
    ASSERT_EQ(Stopped(pc), "breakpoint");
    ASSERT_EQ(pc, Label("endless"));
    BreakAt(-1);

    // The routine never returns: the adapter single-steps for as long as it may, and answers
    // meanwhile (an adapter busy with the steps would answer only after their stop, whose
    // reason would then be step, not pause).
    ASSERT_TRUE(m_dap.Request("next", {{"threadId", 1}}).value("success", false));
    for (int i = 0; i < 5; ++i) {
        const json threads = m_dap.Request("threads");
        EXPECT_TRUE(threads.value("success", false)) << threads.dump();
        // As while the program runs.
        const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
        EXPECT_FALSE(trace.value("success", true)) << trace.dump();
        EXPECT_EQ(trace.value("message", ""), "Das Programm läuft: zuerst anhalten");
    }
    // A wait of over a second is reported.
    ASSERT_FALSE(m_dap.WaitEvent("progressStart", 5000).empty());

    const json paused = m_dap.Request("pause", {{"threadId", 1}});
    ASSERT_TRUE(paused.value("success", false)) << paused.dump();
    EXPECT_FALSE(m_dap.WaitEvent("progressEnd", 5000).empty()) << "before the stop";
    EXPECT_EQ(Stopped(pc), "pause");
    EXPECT_EQ(pc, Label("forever"));
    EXPECT_EQ(m_dap.OutputText().find("nicht erreicht"), std::string::npos);

    // Nothing of the step is left on the board: the program runs on and stops where it loops.
    ASSERT_TRUE(m_dap.Request("continue", {{"threadId", 1}}).value("success", false));
    ASSERT_TRUE(m_dap.Request("pause", {{"threadId", 1}}).value("success", false));
    EXPECT_EQ(Stopped(pc), "pause");
    EXPECT_EQ(pc, Label("forever"));
}

TEST_F(DapFallback, BreakpointsSetDuringALongStepLeaveItAStep) {
    BreakAt(Label("endless"));
    ASSERT_TRUE(m_dap.Request("configurationDone").value("success", false));
    int pc = -1;
    ASSERT_EQ(Stopped(pc), "breakpoint");
    BreakAt(-1);
    ASSERT_TRUE(m_dap.Request("next", {{"threadId", 1}}).value("success", false));
    ASSERT_FALSE(m_dap.WaitEvent("progressStart", 5000).empty());

    // Off the step's way: planted between two steps, and the steps go on (a step turned into
    // a run would end its progress).
    json off =
        m_dap.Request("setInstructionBreakpoints",
                      {{"breakpoints", {{{"instructionReference", Reference(Label("main"))}}}}});
    ASSERT_TRUE(off.value("success", false)) << off.dump();
    EXPECT_TRUE(off["body"]["breakpoints"][0].value("verified", false)) << off.dump();
    EXPECT_TRUE(m_dap.WaitEvent("progressEnd", 500).empty()) << "the step still goes on";
    const json trace = m_dap.Request("stackTrace", {{"threadId", 1}});
    EXPECT_EQ(trace.value("message", ""), "Das Programm läuft: zuerst anhalten");

    // On its way: the next step stops there.
    const json on = m_dap.Request("setInstructionBreakpoints",
                                  {{"breakpoints",
                                    {{{"instructionReference", Reference(Label("main"))}},
                                     {{"instructionReference", Reference(Label("forever"))}}}}});
    ASSERT_TRUE(on.value("success", false)) << on.dump();
    EXPECT_EQ(Stopped(pc), "breakpoint");
    EXPECT_EQ(pc, Label("forever"));
    EXPECT_EQ(m_dap.OutputText().find("nicht erreicht"), std::string::npos);
}

} // namespace

} // namespace zandrel
