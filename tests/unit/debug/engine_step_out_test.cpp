#include "debug/debug_result.h"
#include "engine_fixture.h"

namespace zandrel {

namespace {

// 8040 LCALL 8060, 8043-8047 NOP, 8048 SJMP 8048; 8060 INC A, 8061 RET; the image ends at
// 806Fh. A temporary at the return address 8043 covers nothing the program enters.
const std::vector<std::uint8_t> kProgram = [] {
    std::vector<std::uint8_t> p(0x30, 0x00);
    const std::uint8_t code[] = {0x12, 0x80, 0x60, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0xFE};
    std::copy(std::begin(code), std::end(code), p.begin());
    p[0x20] = 0x04;
    p[0x21] = 0x22;
    return p;
}();

class StepOutTest : public EngineTest {};

// Where the stack holds no return address, step out is refused before anything is planted:
// before, it ran to whatever two bytes lay below SP and the program never stopped.
TEST_F(StepOutTest, IsRefusedWhereTheStackHoldsNoReturnAddress) {
    struct Case {
        const char* what;
        bool download;
        std::uint8_t sp;
        std::uint8_t high, low; // the bytes at SP and SP-1
        LinkResult result;
    };
    const Case cases[] = {
        {"SP as after reset", true, 0x07, 0x80, 0x43, debug_code::kNoReturnAddress},
        {"SP inside register bank 0", true, 0x08, 0x80, 0x43, debug_code::kNoReturnAddress},
        {"zeros below SP", true, 0x30, 0x00, 0x00, debug_code::kNoReturnAddress},
        {"an address outside the program", true, 0x30, 0x80, 0x70, debug_code::kNoReturnAddress},
        {"no program known, an address in the monitor", false, 0x30, 0x01, 0x23,
         debug_code::kNoReturnAddress},
        {"the caller's return address", true, 0x30, 0x80, 0x43, 1},
        {"no program known, an address in the code RAM", false, 0x30, 0x80, 0x43, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.download) {
            Download(0x8040, kProgram);
        } else {
            m_engine.ForgetProgram();
        }
        m_engine.NoteStop(StopReason::kPause, 0x8060); // a fresh stop: registers read anew
        m_board.SetPath({{0x8060, c.sp}, {0x8061, c.sp}, {0x8043, 0x2E}});
        m_board.Iram()[c.sp] = c.high;
        m_board.Iram()[static_cast<std::uint8_t>(c.sp - 1)] = c.low;
        const int plantsBefore = m_board.Count(0x93);
        EXPECT_EQ(m_engine.StepOut(0x8060, m_ran), c.result);
        if (c.result < 0) {
            EXPECT_EQ(m_board.Count(0x93), plantsBefore);
            EXPECT_FALSE(m_engine.IsRunning());
            EXPECT_FALSE(DebugErrorText(c.result).empty());
        } else {
            ASSERT_TRUE(WaitStop().has_value());
        }
    }
}

} // namespace

} // namespace zandrel
