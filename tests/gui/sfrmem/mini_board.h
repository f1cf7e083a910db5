#pragma once

#include "support/fake_serial_channel.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zandrel {

/// A board monitor on the fake line for the SFR and memory commands: it answers the probe,
/// the SFR block and write, and the memory reads and writes from its own memories. External
/// RAM from 8000h is also the code memory there, as on the real board.
class MiniBoard {
public:
    explicit MiniBoard(FakeSerialChannel& line) : m_line(line) {
        line.SetSendHook([this](std::uint8_t byte) { OnByte(byte); });
        for (std::size_t i = 0; i < m_code.size(); ++i) {
            m_code[i] = static_cast<std::uint8_t>(i ^ 0x5A);
            m_xram[i] = static_cast<std::uint8_t>(i >> 3);
        }
        for (std::size_t i = 0; i < m_iram.size(); ++i) {
            m_iram[i] = static_cast<std::uint8_t>(0xFF - i);
        }
        for (std::size_t i = 0; i < m_sfr.size(); ++i) {
            m_sfr[i] = static_cast<std::uint8_t>(i * 3);
        }
    }
    ~MiniBoard() { m_line.SetSendHook({}); }

    MiniBoard(const MiniBoard&) = delete;
    MiniBoard& operator=(const MiniBoard&) = delete;

    /// Replies left before the board falls silent; negative: no limit.
    void SetRepliesLeft(int replies) { m_repliesLeft = replies; }

    std::array<std::uint8_t, 256> m_iram{};
    std::array<std::uint8_t, 128> m_sfr{};
    std::vector<std::uint8_t> m_xram = std::vector<std::uint8_t>(65536);
    std::vector<std::uint8_t> m_code = std::vector<std::uint8_t>(65536);

private:
    void OnByte(std::uint8_t byte) {
        m_command.push_back(byte);
        const auto need = [this](std::size_t n) { return m_command.size() >= n; };
        const auto word = [this] {
            return static_cast<std::uint16_t>(m_command[1] << 8 | m_command[2]);
        };
        switch (m_command[0]) {
        case 0x81:
            Reply({'K'});
            break;
        case 0x97: {
            std::vector<int> block(m_sfr.begin(), m_sfr.end());
            block.push_back('U');
            Reply(block);
            break;
        }
        case 0x9B:
            if (!need(3)) {
                return;
            }
            if (m_command[1] >= 0x80) {
                m_sfr[m_command[1] - 0x80u] = m_command[2];
            }
            Reply({'U'});
            break;
        case 0xA5:
            if (!need(2)) {
                return;
            }
            Reply({m_iram[m_command[1]]});
            break;
        case 0xA7:
            if (!need(3)) {
                return;
            }
            m_iram[m_command[1]] = m_command[2];
            Reply({'U'});
            break;
        case 0xA1:
            if (!need(3)) {
                return;
            }
            Reply({m_xram[word()]});
            break;
        case 0xA9:
            if (!need(3)) {
                return;
            }
            Reply({word() >= 0x8000 ? m_xram[word()] : m_code[word()]});
            break;
        case 0xA3:
            if (!need(4)) {
                return;
            }
            m_xram[word()] = m_command[3];
            Reply({'U'});
            break;
        default:
            break;
        }
        m_command.clear();
    }

    void Reply(const std::vector<int>& bytes) {
        if (m_repliesLeft == 0) {
            return;
        }
        if (m_repliesLeft > 0) {
            --m_repliesLeft;
        }
        m_line.Incoming(bytes);
    }

    FakeSerialChannel& m_line;
    std::vector<std::uint8_t> m_command;
    int m_repliesLeft = -1;
};

} // namespace zandrel
