#pragma once

#include "debug/debug_engine.h"
#include "debug/monitor_target.h"
#include "link/target_link.h"
#include "support/fake_clock.h"
#include "support/fake_monitor.h"
#include "support/fake_rx_observer.h"
#include "support/fake_serial_channel.h"
#include "support/hex_text.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zandrel {

// An engine on a link to the fake monitor, with a program image downloaded from a HEX file.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_link.OpenPort(1, 2), 1); }
    void TearDown() override {
        for (const std::string& complaint : m_board.Complaints()) {
            ADD_FAILURE() << complaint;
        }
    }

    // Writes bytes as a HEX file at address, loads it into engine and board, as a download does.
    void Download(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
        const std::string hex = IntelHexText(address, bytes);
        ASSERT_TRUE(m_engine.LoadProgram(m_dir.Write("prog.hex", hex)));
        m_board.LoadCode(address, bytes);
        m_engine.NoteDownloaded();
    }

    // Hands the engine break reports until it reports a stop (at most a few runs on).
    std::optional<StopEvent> WaitStop() {
        for (int i = 0; i < 10; ++i) {
            if (auto stop = m_engine.OnBreakReport()) {
                return stop;
            }
            if (!m_engine.IsRunning()) {
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    // Makes the slices of single steps under way until they end: their stop.
    std::optional<StopEvent> FinishSteps() {
        for (int i = 0; i < 100000 && m_engine.IsStepping(); ++i) {
            if (auto stop = m_engine.OnBreakReport()) {
                return stop;
            }
        }
        return std::nullopt;
    }

    void PlantUser(std::uint16_t address) { ASSERT_GE(m_engine.AddBreakpoint(address), 0); }

    TempDir m_dir;
    FakeClock m_clock;
    FakeSerialChannel m_line{m_clock};
    FakeRxObserver m_observer{m_line};
    CTargetLink m_link{m_line, m_clock};
    FakeMonitor m_board{m_line};
    CMonitorTarget m_target{m_link};
    CDebugEngine m_engine{m_target, &m_observer};
    std::optional<StopEvent> m_ran; // a run to a place that got there by single steps
};

} // namespace zandrel
