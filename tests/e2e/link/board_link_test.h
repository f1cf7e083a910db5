#pragma once

#include "board_process.h"
#include "e2e_support.h"
#include "support/hex_text.h"

#include "link/target_link.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zandrel {

/// A link on COM1 to zandrel-board running the image of the test's parameter, with the few
/// steps the program tests take on it.
class BoardLinkTest : public ::testing::TestWithParam<BoardImage> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_board.Start(BoardOptionsFor(GetParam())))
            << "zandrel-board did not start: " << m_board.Output();
        m_link = std::make_unique<CTargetLink>(m_board.Dir());
        ASSERT_EQ(m_link->OpenPort(1, GetParam().baudIndex), 1);
    }

    void TearDown() override {
        m_link.reset();
        m_board.Stop();
    }

    // Downloads the program to 8000h, plants a breakpoint at loop and runs until it is reached.
    void RunToLoop(const std::vector<std::uint8_t>& program, std::uint16_t loop) {
        const std::string path = WriteTempFile(IntelHexText(0x8000, program));
        ASSERT_EQ(m_link->DownloadFile(path, nullptr), 1);
        std::remove(path.c_str());
        ASSERT_GE(m_link->SetBreakpoint(loop), 0);
        ASSERT_EQ(m_link->Continue(nullptr, 0x8000), 1);
        ExpectBreakAt(loop);
    }

    void ExpectBreakAt(std::uint16_t loop) {
        std::uint16_t pc = 0;
        ASSERT_EQ(WaitForBreakReport(*m_link, pc), 1) << "no breakpoint report";
        EXPECT_EQ(pc, loop);
    }

    SfrBlock Sfrs() {
        SfrBlock block{};
        EXPECT_EQ(m_link->ReadSfrBlock(block), 1);
        return block;
    }

    std::uint8_t Idata(std::uint8_t address) {
        std::uint8_t value = 0;
        EXPECT_EQ(m_link->ReadMemory(MemorySpace::InternalData, address, value), 1);
        return value;
    }

    CBoardProcess m_board;
    std::unique_ptr<CTargetLink> m_link;
};

} // namespace zandrel
