#include "support/fake_monitor.h"

#include <iterator>

namespace zandrel {

FakeMonitor::FakeMonitor(FakeSerialChannel& line) : m_line(line) {
    m_line.SetSendHook([this](std::uint8_t b) { OnByte(b); });
}

FakeMonitor::~FakeMonitor() {
    m_line.SetSendHook({});
}

void FakeMonitor::SetPath(std::vector<Visit> path) {
    m_path = std::move(path);
    m_at = 0;
}

void FakeMonitor::LoadCode(std::uint16_t address, const std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        m_code[static_cast<std::uint16_t>(address + i)] = bytes[i];
    }
}

void FakeMonitor::LoseReplyByte(int nth) {
    m_loseAt = m_replyBytes + nth;
}

void FakeMonitor::CutReplies(int nth) {
    m_cutAt = m_replyBytes + nth;
}

void FakeMonitor::LoseSentByte(int nth) {
    m_loseSentAt = m_sentBytes + nth;
}

void FakeMonitor::HealLine() {
    m_loseAt = -1;
    m_cutAt = -1;
    m_loseSentAt = -1;
}

void FakeMonitor::Reply(std::vector<int> bytes) {
    std::vector<int> sent;
    for (const int b : bytes) {
        const int n = m_replyBytes++;
        if (n != m_loseAt && (m_cutAt < 0 || n < m_cutAt)) {
            sent.push_back(b);
        }
    }
    m_line.Incoming(std::move(sent));
}

void FakeMonitor::FailNth(std::uint8_t command, int nth) {
    m_failAt[command] = Count(command) + nth;
}

int FakeMonitor::Count(std::uint8_t command) const {
    const auto it = m_counts.find(command);
    return it == m_counts.end() ? 0 : it->second;
}

std::size_t FakeMonitor::ArgumentCount() const {
    switch (m_command[0]) {
    case 0x87: // count, address high and low, the data, the checksum
        return m_command.size() < 2 ? 1 : 4u + m_command[1];
    case 0x8F:
    case 0x91:
    case 0x93:
    case 0x9B:
    case 0xA1:
    case 0xA7:
    case 0xA9:
        return 2;
    case 0x95:
        return 5;
    case 0x9F:
        return 14;
    case 0xA3:
        return 3;
    case 0xA5:
        return 1;
    default:
        return 0;
    }
}

void FakeMonitor::OnByte(std::uint8_t b) {
    if (m_sentBytes++ == m_loseSentAt) {
        return;
    }
    // The monitor's inter-byte time-out: a half command whose next byte is late is dropped.
    constexpr std::uint64_t kArgumentTimeoutMs = 100;
    const std::uint64_t now = m_line.Clock().Time();
    if (!m_command.empty() && now - m_lastByteMs > kArgumentTimeoutMs) {
        m_command.clear();
    }
    m_lastByteMs = now;
    if (m_command.empty() && (b < 0x81 || b > 0xA9 || (b & 1) == 0)) {
        return; // no command byte: the monitor's loop passes over it
    }
    if (m_running && m_command.empty() && b != 0x8D) {
        return; // a running program's monitor hears only the stop byte
    }
    m_command.push_back(b);
    if (m_command.size() < 1 + ArgumentCount()) {
        return;
    }
    const std::uint8_t command = m_command[0];
    const int n = m_counts[command]++;
    const auto fail = m_failAt.find(command);
    if (fail != m_failAt.end() && fail->second == n) {
        m_command.clear();
        return;
    }
    Execute();
    m_command.clear();
}

void FakeMonitor::Execute() {
    const std::vector<std::uint8_t>& c = m_command;
    const auto addr = [&c](std::size_t i) {
        return static_cast<std::uint16_t>(c[i] << 8 | c[i + 1]);
    };
    switch (c[0]) {
    case 0x81:
        Reply({'K'});
        break;
    case 0x89:
    case 0x8B:
        m_running = true;
        Reply({'U'});
        break;
    case 0x8D:
        m_running = false;
        Reply({Pc() >> 8, Pc() & 0xFF});
        break;
    case 0x8F: {
        const auto pc = static_cast<std::uint16_t>(c[2] << 8 | c[1]);
        if (pc != Pc()) {
            m_complaints.push_back("continue at a PC the program is not at");
        }
        Reply({'U'});
        RunOn();
        break;
    }
    case 0x91: {
        const auto pc = static_cast<std::uint16_t>(c[2] << 8 | c[1]);
        if (pc != Pc()) {
            m_complaints.push_back("step at a PC the program is not at");
        }
        if (m_patches.count(pc) != 0) {
            m_complaints.push_back("step on a patch");
        }
        if (m_at + 1 < m_path.size()) {
            ++m_at;
        }
        Reply({Pc() >> 8, Pc() & 0xFF});
        break;
    }
    case 0x93: {
        const std::uint16_t a = addr(1);
        std::array<std::uint8_t, 3> saved{};
        for (int i = 0; i < 3; ++i) {
            const auto at = static_cast<std::uint16_t>(a + i);
            saved[i] = m_code[at];
            m_code[at] = kPatch[i];
        }
        m_patches[a] = saved;
        Reply({saved[0], saved[1], saved[2]});
        break;
    }
    case 0x95: {
        const std::uint16_t a = addr(1);
        for (int i = 0; i < 3; ++i) {
            m_code[static_cast<std::uint16_t>(a + i)] = c[3 + i];
        }
        m_patches.erase(a);
        Reply({'U'});
        break;
    }
    case 0x97: {
        std::vector<int> reply(128, 0);
        reply[0x81 - 0x80] = m_path.empty() ? 7 : m_path[m_at].m_sp;
        reply.push_back('U');
        Reply(reply);
        break;
    }
    case 0x9D: {
        const int sp = m_path.empty() ? 7 : m_path[m_at].m_sp;
        Reply({1, 2, sp, 0, 0, 0, m_iram[0], m_iram[1], m_iram[2], m_iram[3], m_iram[4], m_iram[5],
               m_iram[6], m_iram[7]});
        break;
    }
    case 0x9B:
    case 0x9F:
        Reply({'U'});
        break;
    case 0xA1:
        Reply({m_code[addr(1)]});
        break;
    case 0xA3: {
        const std::uint16_t a = addr(1);
        m_code[a] = c[3];
        // A patch overwritten with other code is no longer a breakpoint.
        for (auto it = m_patches.begin(); it != m_patches.end();) {
            const auto offset = static_cast<std::uint16_t>(a - it->first);
            it = offset < 3 ? m_patches.erase(it) : std::next(it);
        }
        Reply({'U'});
        break;
    }
    case 0xA5:
        Reply({m_iram[c[1]]});
        break;
    case 0xA7:
        m_iram[c[1]] = c[2];
        Reply({'U'});
        break;
    case 0xA9:
        Reply({m_code[addr(1)]});
        break;
    case 0x87: {
        const std::uint16_t a = addr(2);
        for (std::size_t i = 0; i < c[1]; ++i) {
            m_code[static_cast<std::uint16_t>(a + i)] = c[4 + i];
        }
        Reply({'1'});
        break;
    }
    default:
        m_complaints.push_back("unknown command " + std::to_string(c[0]));
    }
}

void FakeMonitor::RunOn() {
    // A patch at the PC runs at once: the PC side steps out of the one it continues from,
    // and a step out of it that lands on another patch is reported from there.
    const auto report = [this] {
        const auto ret = static_cast<std::uint16_t>(Pc() + 3);
        Reply({0xBB, ret >> 8, ret & 0xFF});
    };
    if (!m_path.empty() && m_patches.count(Pc()) != 0) {
        report();
        return;
    }
    while (m_at + 1 < m_path.size()) {
        ++m_at;
        if (m_patches.count(m_path[m_at].m_pc) != 0) {
            report();
            return;
        }
    }
    m_running = true; // off the end of the path: it runs until stopped
}

} // namespace zandrel
