#include "engine_fixture.h"

namespace zandrel {

namespace {

class MemoryTest : public EngineTest {};

TEST_F(MemoryTest, CodeComesFromTheImageAndNeverShowsThePatch) {
    Download(0x8000, {0x02, 0x80, 0x30, 0x74, 0x55});
    m_board.LoadCode(0x8005, {0xE4, 0xF5, 0x90, 0x22}); // beyond the image: read from the board
    PlantUser(0x8003);
    PlantUser(0x8006);
    std::uint8_t code[9] = {};
    EXPECT_EQ(m_engine.CodeBytesToFetch(0x8000, 9), 4u);
    ASSERT_EQ(m_engine.ReadCode(0x8000, code), 1);
    const std::uint8_t want[9] = {0x02, 0x80, 0x30, 0x74, 0x55, 0xE4, 0xF5, 0x90, 0x22};
    EXPECT_TRUE(std::equal(std::begin(code), std::end(code), std::begin(want)));
    EXPECT_EQ(m_board.Count(0xA9), 4);
    // Known for the rest of this stop: a second read costs nothing.
    ASSERT_EQ(m_engine.ReadCode(0x8000, code), 1);
    EXPECT_EQ(m_board.Count(0xA9), 4);
    EXPECT_EQ(m_engine.CodeBytesToFetch(0x8000, 9), 0u);
}

// Under a breakpoint the board holds the monitor's patch: the memory dialog's reads, the stop,
// the code RAM's image and the marks of changed values have the program's bytes.
TEST_F(MemoryTest, TheMemoryDialogsReadsKeepTheProgramsBytesForTheStop) {
    const std::vector<std::uint8_t> program = {0x74, 0x55, 0xF5, 0x90, 0x80, 0xFE};
    Download(0x8000, program);
    m_board.SetPath({{0x8000, 0x07}, {0x8002, 0x07}});
    PlantUser(0x8002);
    ASSERT_EQ(m_board.Code()[0x8002], 0x12) << "the fixture plants an LCALL";
    StopEvent stop;
    ASSERT_EQ(m_engine.StepInstruction(0x8000, stop), 1); // a stop before the dialog's read
    for (const MemorySpace space : {MemorySpace::ExternalData, MemorySpace::Program}) {
        for (std::uint16_t a = 0x8000; a < 0x8006; ++a) {
            std::uint8_t shown = 0;
            ASSERT_EQ(m_engine.FetchByte(space, a, shown), 1);
            EXPECT_EQ(shown, program[a - 0x8000]) << std::hex << a;
            EXPECT_EQ(m_engine.Current().Memory(space, a), program[a - 0x8000]) << std::hex << a;
            EXPECT_EQ(m_engine.Image().At(a), program[a - 0x8000]) << std::hex << a;
        }
    }
    std::uint8_t code[6] = {};
    ASSERT_EQ(m_engine.ReadCode(0x8000, code), 1);
    EXPECT_TRUE(std::equal(std::begin(code), std::end(code), program.begin()));

    // Lifted before the next stop: the patch's bytes going away is no change of the program.
    ASSERT_EQ(m_engine.RemoveBreakpoint(0x8002), 1);
    ASSERT_EQ(m_engine.StepInstruction(0x8002, stop), 1);
    m_board.Code()[0x8005] = 0xFD; // the program's own change shows
    for (std::uint16_t a = 0x8000; a < 0x8006; ++a) {
        std::uint8_t shown = 0;
        ASSERT_EQ(m_engine.FetchByte(MemorySpace::Program, a, shown), 1);
        EXPECT_EQ(m_engine.MemoryChanged(MemorySpace::Program, a), a == 0x8005) << std::hex << a;
    }
}

TEST_F(MemoryTest, WithoutADownloadEveryCodeByteIsAskedFor) {
    Download(0x8000, {0x11, 0x22});
    ASSERT_TRUE(m_engine.LoadProgram(m_dir.Path("prog.hex"))); // opened again, not downloaded
    std::uint8_t code[2] = {};
    EXPECT_EQ(m_engine.CodeBytesToFetch(0x8000, 2), 2u);
    ASSERT_EQ(m_engine.ReadCode(0x8000, code), 1);
    EXPECT_EQ(code[0], 0x11);
    EXPECT_EQ(m_board.Count(0xA9), 2);
}

TEST_F(MemoryTest, DataReadsAreKeptForTheStopAndRegistersServeTheirBank) {
    Download(0x8000, {0x00, 0x00});
    m_board.SetPath({{0x8000, 0x07}, {0x8001, 0x07}});
    m_board.Iram()[3] = 0x33;
    m_board.Iram()[0x30] = 0x99;
    TargetRegisters regs;
    ASSERT_EQ(m_engine.ReadRegisters(regs), 1);
    std::uint8_t bytes[2] = {};
    ASSERT_EQ(m_engine.ReadData(MemorySpace::InternalData, 0x03, std::span(bytes, 1)), 1);
    EXPECT_EQ(bytes[0], 0x33);
    EXPECT_EQ(m_board.Count(0xA5), 0); // R3 of bank 0 came with the registers
    ASSERT_EQ(m_engine.ReadData(MemorySpace::InternalData, 0x30, std::span(bytes, 1)), 1);
    ASSERT_EQ(m_engine.ReadData(MemorySpace::InternalData, 0x30, std::span(bytes, 1)), 1);
    EXPECT_EQ(bytes[0], 0x99);
    EXPECT_EQ(m_board.Count(0xA5), 1);
    // A step begins a new stop: the values are asked for again, the old ones are the previous.
    StopEvent stop;
    ASSERT_EQ(m_engine.StepInstruction(0x8000, stop), 1);
    m_board.Iram()[0x30] = 0x98;
    ASSERT_EQ(m_engine.ReadData(MemorySpace::InternalData, 0x30, std::span(bytes, 1)), 1);
    EXPECT_EQ(bytes[0], 0x98);
    EXPECT_EQ(m_engine.Previous().Memory(MemorySpace::InternalData, 0x30), 0x99);
    EXPECT_EQ(m_engine.Current().Memory(MemorySpace::InternalData, 0x30), 0x98);
    EXPECT_EQ(m_engine.Previous().m_registers->m_sp, 0x07);
}

TEST_F(MemoryTest, WritesReachTheBoardAndTheImageOfTheCodeRam) {
    Download(0x8000, {0x00, 0x00});
    const std::uint8_t bytes[2] = {0xAB, 0xCD};
    ASSERT_EQ(m_engine.WriteData(MemorySpace::ExternalData, 0x8000, bytes), 1);
    EXPECT_EQ(m_board.Code()[0x8001], 0xCD);
    std::uint8_t code[2] = {};
    ASSERT_EQ(m_engine.ReadCode(0x8000, code), 1);
    EXPECT_EQ(code[1], 0xCD);
    EXPECT_EQ(m_board.Count(0xA9), 0);
    m_board.FailNth(0xA7, 0);
    EXPECT_EQ(m_engine.WriteData(MemorySpace::InternalData, 0x40, bytes), -1);
}

TEST_F(MemoryTest, TheSourceLevelCodeReadsSfrsFromOneBlockPerStop) {
    Download(0x8000, {0x00, 0x00});
    m_board.SetPath({{0x8000, 0x2F}, {0x8001, 0x2F}});
    TargetMemory& memory = m_engine;
    std::uint8_t sp = 0;
    std::uint8_t p1 = 0;
    ASSERT_EQ(memory.ReadSfr(0x81, sp), 1);
    ASSERT_EQ(memory.ReadSfr(0x90, p1), 1);
    EXPECT_EQ(sp, 0x2F);
    EXPECT_EQ(m_board.Count(0x97), 1);
    ASSERT_EQ(memory.WriteSfr(0x90, 0x5A), 1);
    ASSERT_EQ(memory.ReadSfr(0x90, p1), 1);
    EXPECT_EQ(p1, 0x5A);
    EXPECT_EQ(m_board.Count(0x97), 1);
    StepControl& steps = m_engine;
    std::uint16_t next = 0;
    ASSERT_EQ(steps.Step(0x8000, next), 1);
    EXPECT_EQ(next, 0x8001);
    EXPECT_EQ(memory.Pc(), 0x8001);
    ASSERT_EQ(memory.ReadSfr(0x90, p1), 1);
    EXPECT_EQ(m_board.Count(0x97), 2);
}

TEST_F(MemoryTest, SpComesWithTheRegistersAndWritesShowInEveryView) {
    Download(0x8000, {0x00, 0x00});
    m_board.SetPath({{0x8000, 0x2F}, {0x8001, 0x2F}});
    m_board.Iram()[0] = 0x10;
    TargetMemory& memory = m_engine;
    std::uint8_t value = 0;
    // The stop's SP from the 14-byte register read, without the 128-byte block.
    ASSERT_EQ(memory.ReadSfr(0x81, value), 1);
    EXPECT_EQ(value, 0x2F);
    EXPECT_EQ(m_board.Count(0x9D), 1);
    EXPECT_EQ(m_board.Count(0x97), 0);

    // R0 read through memory before the block is asked for, then the block.
    std::uint8_t r0 = 0;
    StopEvent stop;
    ASSERT_EQ(m_engine.StepInstruction(0x8000, stop), 1);
    ASSERT_EQ(m_engine.ReadData(MemorySpace::InternalData, 0x00, std::span(&r0, 1)), 1);
    SfrBlock block{};
    ASSERT_EQ(m_engine.ReadSfrs(block), 1);
    EXPECT_EQ(m_board.Count(0x97), 1);

    TargetRegisters regs;
    regs.m_a = 0x42;
    regs.m_b = 0x43;
    regs.m_sp = 0x30;
    regs.m_dptr = 0x1234;
    regs.m_psw = 0x01;
    regs.m_r[0] = 0x77;
    ASSERT_EQ(m_engine.WriteRegisters(regs), 1);
    const std::pair<std::uint8_t, std::uint8_t> sfrs[] = {{0xE0, 0x42}, {0xF0, 0x43}, {0x81, 0x30},
                                                          {0x82, 0x34}, {0x83, 0x12}, {0xD0, 0x01}};
    for (const auto& [address, want] : sfrs) {
        ASSERT_EQ(memory.ReadSfr(address, value), 1);
        EXPECT_EQ(value, want) << std::hex << int(address);
        ASSERT_EQ(m_engine.ReadSfrs(block), 1);
        EXPECT_EQ(block[address - 0x80u], want) << std::hex << int(address);
    }
    ASSERT_EQ(m_engine.ReadData(MemorySpace::InternalData, 0x00, std::span(&r0, 1)), 1);
    EXPECT_EQ(r0, 0x77);

    // An SFR written shows in the registers; a PSW with another bank has them read again.
    ASSERT_EQ(memory.WriteSfr(0x83, 0xAB), 1);
    ASSERT_EQ(m_engine.ReadRegisters(regs), 1);
    EXPECT_EQ(regs.m_dptr, 0xAB34);
    EXPECT_EQ(m_board.Count(0x9D), 1);
    ASSERT_EQ(memory.WriteSfr(0xD0, 0x09), 1);
    ASSERT_EQ(m_engine.ReadRegisters(regs), 1);
    EXPECT_EQ(m_board.Count(0x9D), 2);
    EXPECT_EQ(m_board.Count(0x97), 1);
}

} // namespace

} // namespace zandrel
