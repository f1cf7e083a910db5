#pragma once

#include "link/target_link.h"
#include "support/fake_clock.h"
#include "support/fake_rx_observer.h"
#include "support/fake_serial_channel.h"

#include <gtest/gtest.h>

namespace zandrel {

// A link opened on the fake line, with the trace of the open cleared.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(m_link.OpenPort(1, 2), 1);
        m_line.ClearTrace();
    }

    // Milliseconds of fake time since the call to Mark().
    void Mark() { m_mark = m_clock.Time(); }
    std::uint64_t Elapsed() const { return m_clock.Time() - m_mark; }

    // Plants a breakpoint through the line and forgets the traffic.
    void Plant(std::uint16_t address, std::vector<int> saved) {
        m_line.Answer(3, std::move(saved));
        ASSERT_GE(m_link.SetBreakpoint(address), 0);
        m_line.ClearTrace();
    }

    FakeClock m_clock;
    FakeSerialChannel m_line{m_clock};
    FakeRxObserver m_observer{m_line};
    CTargetLink m_link{m_line, m_clock};
    std::uint64_t m_mark = 0;
};

} // namespace zandrel
