// Interrupt routines found from the program's vector table, for a program without debug file.
#include "engine_fixture.h"

#include "debug/interrupt_routines.h"
#include "debug/program_image.h"
#include "debug/symbol_table.h"

namespace zandrel {

namespace {

// 8000 LJMP 8030h over the vectors; 800B LJMP 8040h (timer 0); 8040 PUSH ACC, MOV A,#1,
// POP ACC, RETI at 8046h; 8030 SJMP 8030h.
std::vector<std::uint8_t> TimerProgram() {
    std::vector<std::uint8_t> p(0x50, 0x00);
    auto put = [&](std::size_t at, std::initializer_list<std::uint8_t> bytes) {
        for (const std::uint8_t b : bytes) {
            p[at++] = b;
        }
    };
    put(0x00, {0x02, 0x80, 0x30});
    put(0x0B, {0x02, 0x80, 0x40});
    put(0x30, {0x80, 0xFE});
    put(0x40, {0xC0, 0xE0, 0x74, 0x01, 0xD0, 0xE0, 0x32});
    return p;
}

std::vector<InterruptRoutine> Find(const std::vector<std::uint8_t>& bytes,
                                   const CSymbolTable& symbols = CSymbolTable()) {
    TempDir dir;
    CProgramImage image;
    EXPECT_TRUE(image.LoadHex(dir.Write("p.hex", IntelHexText(0x8000, bytes))));
    return FindInterruptRoutines(image, symbols);
}

} // namespace

TEST(InterruptRoutines, TheVectorsJumpGivesTheRoutineUpToItsReti) {
    const std::vector<InterruptRoutine> found = Find(TimerProgram());
    ASSERT_EQ(found.size(), 1U);
    EXPECT_EQ(found[0].m_vector, 0x800B);
    EXPECT_EQ(found[0].m_first, 0x8040);
    EXPECT_EQ(found[0].m_last, 0x8046);
    EXPECT_EQ(found[0].m_name, "8040h");
    for (const std::uint16_t in : {0x800B, 0x800D, 0x8040, 0x8044, 0x8046}) {
        EXPECT_TRUE(found[0].Contains(in)) << std::hex << in;
    }
    for (const std::uint16_t out : {0x800A, 0x800E, 0x803F, 0x8047, 0x8030}) {
        EXPECT_FALSE(found[0].Contains(out)) << std::hex << out;
    }
    // A name from the .map or the listing names it.
    CSymbolTable symbols;
    symbols.Add(Symbol{"_timer0_isr", 0x8040, SymbolKind::kCode, "", 0});
    EXPECT_EQ(Find(TimerProgram(), symbols).at(0).m_name, "_timer0_isr");
}

TEST(InterruptRoutines, BytesThatAreNoVectorTableGiveNone) {
    using Patch = std::pair<std::size_t, std::vector<std::uint8_t>>;
    struct Row {
        const char* what;
        std::vector<Patch> patches;
    };
    const Row rows[] = {
        {"no jump at the start: 8003h on is the program's code", {{0x00, {0x00, 0x00, 0x00}}}},
        {"the start jumps to 800Bh: the slot is the program's code", {{0x00, {0x02, 0x80, 0x0B}}}},
        {"the slot holds no jump", {{0x0B, {0x00, 0x00, 0x00}}}},
        {"the routine has no RETI in the image", {{0x46, {0x22}}}},
        {"the jump leaves the image", {{0x0B, {0x02, 0x90, 0x00}}}},
        {"a RET before the RETI: code the program calls", {{0x42, {0x22}}}},
        // A compiler's program without interrupts: 8000 LJMP 8006h, 8003 LJMP main, which
        // returns before the RETI that follows.
        {"the program's start at 8003h",
         {{0x00, {0x02, 0x80, 0x06, 0x02, 0x80, 0x40}},
          {0x0B, {0x00, 0x00, 0x00}},
          {0x44, {0x22}}}},
    };
    for (const Row& r : rows) {
        std::vector<std::uint8_t> p = TimerProgram();
        for (const auto& [at, bytes] : r.patches) {
            std::copy(bytes.begin(), bytes.end(), p.begin() + static_cast<std::ptrdiff_t>(at));
        }
        EXPECT_TRUE(Find(p).empty()) << r.what;
    }
    // An AJMP in the slot, and the slot of serial port counted up to the start's target.
    std::vector<std::uint8_t> p = TimerProgram();
    p[0x0B] = 0x01; // AJMP 8040h
    p[0x0C] = 0x40;
    p[0x0D] = 0x00;
    p[0x23] = 0x02; // LJMP 8040h at the serial port's slot
    p[0x24] = 0x80;
    p[0x25] = 0x40;
    const std::vector<InterruptRoutine> found = Find(p);
    ASSERT_EQ(found.size(), 2U);
    EXPECT_EQ(found[0].m_vector, 0x800B);
    EXPECT_EQ(found[1].m_vector, 0x8023);
}

TEST_F(EngineTest, AStepIntoATimersRoutineIsToldWithoutTheDebugFile) {
    Download(0x8000, TimerProgram());
    // Interrupted at 8030h: the vector's jump, the routine, back in the program.
    m_board.SetPath(
        {{0x8030, 0x50}, {0x800B, 0x52}, {0x8040, 0x52}, {0x8042, 0x54}, {0x8030, 0x50}});
    const char* expected[] = {"8040h", "", "", ""}; // entered at the slot, inside, left
    std::uint16_t pc = 0x8030;
    for (const char* routine : expected) {
        StopEvent stop;
        ASSERT_EQ(m_engine.StepInstruction(pc, stop), 1);
        pc = stop.m_pc;
        EXPECT_EQ(m_engine.EnteredInterruptRoutine(), routine) << std::hex << pc;
    }
}

} // namespace zandrel
