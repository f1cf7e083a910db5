#pragma once

#include "debug/debug_engine.h"
#include "debug/monitor_target.h"
#include "link/target_link.h"
#include "support/fake_clock.h"
#include "support/fake_monitor.h"
#include "support/fake_rx_observer.h"
#include "support/fake_serial_channel.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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
        std::string hex;
        for (std::size_t at = 0; at < bytes.size(); at += 16) {
            const std::size_t n = std::min<std::size_t>(16, bytes.size() - at);
            const auto a = static_cast<std::uint16_t>(address + at);
            unsigned sum = static_cast<unsigned>(n + (a >> 8) + (a & 0xFF));
            char head[16];
            std::snprintf(head, sizeof head, ":%02X%04X00", unsigned(n), unsigned(a));
            hex += head;
            for (std::size_t i = 0; i < n; ++i) {
                char byte[3];
                std::snprintf(byte, sizeof byte, "%02X", bytes[at + i]);
                hex += byte;
                sum += bytes[at + i];
            }
            char tail[8];
            std::snprintf(tail, sizeof tail, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
            hex += tail;
        }
        hex += ":00000001FF\n";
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

    void PlantUser(std::uint16_t address) { ASSERT_GE(m_engine.AddBreakpoint(address), 0); }

    TempDir m_dir;
    FakeClock m_clock;
    FakeSerialChannel m_line{m_clock};
    FakeRxObserver m_observer{m_line};
    CTargetLink m_link{m_line, m_clock};
    FakeMonitor m_board{m_line};
    CMonitorTarget m_target{m_link};
    CDebugEngine m_engine{m_target, &m_observer};
};
