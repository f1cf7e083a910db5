#include "support/link_fuzz_harness.h"

#include "link/hex_record_reader.h"
#include "link/rx_notify_observer.h"
#include "link/serial_channel.h"
#include "link/target_link.h"
#include "link/transfer_hex_file.h"
#include "support/fake_clock.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <map>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace zandrel {

namespace {
// A board that acknowledges every download record at once and counts the bytes sent.
class AckingChannel : public SerialChannel {
public:
    int Open(int) override { return 0; }
    int Configure(int) override { return 0; }
    void Close() override {}
    void FlushTransmit() override {}
    void FlushReceive() override {}
    int WriteByte(std::uint8_t) override {
        ++m_sent;
        return 1;
    }
    int ReadByte(std::uint8_t& value) override {
        value = '1';
        return 1;
    }
    void ClearError() override {}
    bool WaitReadable(std::uint32_t) override { return true; }
    int Fd() const override { return -1; }

    std::size_t m_sent = 0;
};

// A line whose every event is decided by the next input byte; once the input is used up the
// line goes quiet and waits run out, so every operation ends. In steady mode every read
// delivers one chosen byte (1 ms apart), so long exchanges such as 20 plantings get through.
// It reads the commands off the wire: what each planting (93h) got back, and whether each
// lifting (95h) names a breakpoint the link holds with its bytes.
class NoiseChannel : public SerialChannel {
public:
    NoiseChannel(std::span<const std::uint8_t> data, FakeClock& clock, std::string& fault)
        : m_data(data), m_clock(clock), m_fault(fault) {}

    void Watch(const CTargetLink* link) { m_link = link; }
    bool Next(int& value) {
        if (m_pos >= m_data.size()) {
            return false;
        }
        value = m_data[m_pos++];
        return true;
    }
    bool More() const { return m_pos < m_data.size(); }
    void SetSteady(int value) { m_steady = value; }
    std::size_t Sent() const { return m_sent; }
    /// Returns true if a planting of address got exactly these bytes back (a table may hold
    /// one address twice, each slot with the answer of its own planting).
    /// Takes the bytes of a slot as answered: a byte written under a planted breakpoint goes
    /// into its saved bytes.
    void Replanted(std::uint16_t address, const std::array<std::uint8_t, 3>& saved) {
        m_planted[address].push_back(saved);
    }
    bool Planted(std::uint16_t address, const std::array<std::uint8_t, 3>& saved) const {
        const auto it = m_planted.find(address);
        return it != m_planted.end() &&
               std::find(it->second.begin(), it->second.end(), saved) != it->second.end();
    }

    int Open(int) override { return 0; }
    int Configure(int) override { return 0; }
    void Close() override {}
    void FlushTransmit() override {}
    void FlushReceive() override { m_command.clear(); }
    int WriteByte(std::uint8_t value) override {
        // A refused byte still counts for the exchange: the link does not look at the result,
        // and this line answers as if it had gone out.
        OnWire(value);
        int c = 0;
        if (m_steady < 0 && Next(c) && c == 0xFF) {
            return 0;
        }
        ++m_sent;
        return 1;
    }
    int ReadByte(std::uint8_t& value) override {
        if (m_steady >= 0) {
            m_clock.Advance(1);
            return Deliver(static_cast<std::uint8_t>(m_steady), value);
        }
        int c = 0;
        if (m_error) {
            return -1;
        }
        if (!Next(c) || c % 8 == 0) {
            return 0;
        }
        if (c % 8 == 1) {
            m_error = true;
            return -1;
        }
        int byte = 0;
        if (!Next(byte)) {
            return 0;
        }
        return Deliver(static_cast<std::uint8_t>(byte), value);
    }
    void ClearError() override { m_error = false; }
    bool WaitReadable(std::uint32_t timeoutMs) override {
        int c = 0;
        if (m_steady >= 0) {
            return true;
        }
        if (!Next(c)) {
            m_clock.Advance(timeoutMs);
            return false;
        }
        m_clock.Advance(std::min<std::uint32_t>(timeoutMs, static_cast<std::uint32_t>(c) * 8));
        return true;
    }
    // A descriptor that exists, so the link hands its observer one.
    int Fd() const override { return s_null; }

private:
    int Deliver(std::uint8_t byte, std::uint8_t& value) {
        value = byte;
        if (m_command.size() == 3 && m_command[0] == 0x93 && m_saved.size() < 3) {
            m_saved.push_back(byte);
            if (m_saved.size() == 3) {
                m_planted[static_cast<std::uint16_t>(m_command[1] << 8 | m_command[2])].push_back(
                    {m_saved[0], m_saved[1], m_saved[2]});
            }
        }
        return 1;
    }
    // Every command starts right after a flush of the receive queue.
    void OnWire(std::uint8_t value) {
        m_command.push_back(value);
        if (m_command.size() == 3 && m_command[0] == 0x93) {
            m_saved.clear();
        }
        if (m_command.size() == 6 && m_command[0] == 0x95 && m_link != nullptr && m_fault.empty()) {
            const CBreakpointTable& table = m_link->GetBreakpointTable();
            const auto address = static_cast<std::uint16_t>(m_command[1] << 8 | m_command[2]);
            bool held = false;
            for (int i = 0; i < table.Count(); ++i) {
                const BreakpointSlot slot = table.Slot(i);
                held = held || (table.Address(i) == address && slot.m_saved[0] == m_command[3] &&
                                slot.m_saved[1] == m_command[4] && slot.m_saved[2] == m_command[5]);
            }
            if (!held) {
                m_fault = "lifted a breakpoint the table does not hold";
            }
        }
    }

    static inline const int s_null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
    FakeClock& m_clock;
    std::string& m_fault;
    const CTargetLink* m_link = nullptr;
    bool m_error = false;
    int m_steady = -1;
    std::size_t m_sent = 0;
    std::vector<std::uint8_t> m_command;
    std::vector<std::uint8_t> m_saved;
    std::map<std::uint16_t, std::vector<std::array<std::uint8_t, 3>>> m_planted;
};

// Checks what the link tells its observer against the link's own state.
class CheckingObserver : public RxNotifyObserver {
public:
    explicit CheckingObserver(std::string& fault) : m_fault(fault) {}
    void Watch(const CTargetLink* link) { m_link = link; }
    void OnRxNotifyEnabled(int fd) override {
        if (m_fault.empty() && (!m_link->IsOpen() || fd != m_link->GetFd() || fd < 0)) {
            m_fault = "observer told to watch a descriptor the link does not have";
        }
        m_watching = true;
    }
    void OnRxNotifyDisabled() override { m_watching = false; }
    bool Watching() const { return m_watching; }

private:
    const CTargetLink* m_link = nullptr;
    std::string& m_fault;
    bool m_watching = false;
};

// A file in memory with a path the link can open.
class MemoryFile {
public:
    explicit MemoryFile(std::span<const std::uint8_t> contents)
        : m_fd(::memfd_create("zandrel-fuzz", MFD_CLOEXEC)) {
        if (m_fd >= 0) {
            std::size_t done = 0;
            while (done < contents.size()) {
                const ssize_t n = ::write(m_fd, contents.data() + done, contents.size() - done);
                if (n <= 0) {
                    break;
                }
                done += static_cast<std::size_t>(n);
            }
        }
    }
    ~MemoryFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_fd); }
    bool Ok() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Bytes the download sends for the records of the file up to its end record.
std::size_t ExpectedWire(const std::string& path) {
    std::FILE* file = HexRecordReader::OpenObjectFile(path);
    if (file == nullptr) {
        return 0;
    }
    HexRecordReader reader(file);
    HexRecord record;
    std::size_t bytes = 0;
    while (reader.Next(record) == HexRecordReader::kRecord &&
           record.m_type != HexRecord::kEndType) {
        bytes += 5u + record.m_count;
    }
    std::fclose(file);
    return bytes;
}

bool OneOf(LinkResult r, std::initializer_list<LinkResult> allowed) {
    return std::find(allowed.begin(), allowed.end(), r) != allowed.end();
}
} // namespace

std::string FuzzHexFile(std::span<const std::uint8_t> contents) {
    const MemoryFile file(contents);
    if (!file.Ok()) {
        return {};
    }
    std::uint32_t total = 0xDEADBEEF;
    const LinkResult checked = CTargetLink::CheckHexFile(file.Path(), total);
    if (checked != 0 && checked != 1) {
        return "CheckHexFile returned " + std::to_string(checked);
    }
    if (checked == 0 && total != 0xDEADBEEF) {
        return "CheckHexFile stored a total for a refused file";
    }

    AckingChannel channel;
    FakeClock clock;
    CTargetLink link(channel, clock);
    link.OpenPort(1, 2);
    const LinkResult sent = TransferHexFile(nullptr, link, file.Path());
    if (checked == 1 && sent != 1) {
        return "accepted file, download returned " + std::to_string(sent);
    }
    if (checked == 0 && sent != -3) {
        return "refused file, download returned " + std::to_string(sent);
    }
    if (checked == 0 && channel.m_sent != 0) {
        return "a refused file reached the line";
    }
    if (checked == 1 && channel.m_sent != ExpectedWire(file.Path())) {
        return "download sent " + std::to_string(channel.m_sent) + " bytes, records hold " +
               std::to_string(ExpectedWire(file.Path()));
    }
    return {};
}

std::string FuzzLinkReplies(std::span<const std::uint8_t> data) {
    FakeClock clock;
    clock.Set(data.empty() ? 0 : 0xFFFFFF00u + data[0]); // close to the wrap of the counter
    std::string fault;
    NoiseChannel channel(data, clock, fault);
    CheckingObserver observer(fault); // outlives the link, which tells it at the end
    CTargetLink link(channel, clock);
    channel.Watch(&link);
    observer.Watch(&link);
    if (link.OpenPort(1, 4) != 1) {
        return "open failed";
    }
    const auto expect = [&fault](const char* what, LinkResult r,
                                 std::initializer_list<LinkResult> allowed) {
        if (fault.empty() && !OneOf(r, allowed)) {
            fault = std::string(what) + " returned " + std::to_string(r);
        }
    };
    const auto check = [&fault](bool ok, const char* what) {
        if (fault.empty() && !ok) {
            fault = what;
        }
    };
    const auto byte = [&channel]() {
        int v = 0;
        channel.Next(v);
        return static_cast<std::uint8_t>(v);
    };
    const auto word = [&byte]() {
        const int high = byte();
        return static_cast<std::uint16_t>(high << 8 | byte());
    };
    // Every slot must hold what the board answered to the planting of its address.
    const auto tableTrue = [&]() {
        const CBreakpointTable& table = link.GetBreakpointTable();
        check(table.Count() >= 0 && table.Count() <= 20, "breakpoint count out of range");
        for (int i = 0; i < table.Count() && fault.empty(); ++i) {
            check(channel.Planted(table.Address(i), table.Slot(i).m_saved),
                  "a breakpoint slot holds bytes the board did not send");
        }
    };

    for (int op = 0; op < 96 && channel.More() && fault.empty(); ++op) {
        std::uint16_t value16 = 0;
        std::uint16_t pc = word();
        const std::uint16_t before = pc;
        switch (byte() % 24) {
        case 0:
            expect("Probe", link.Probe(), {1, -1});
            break;
        case 1:
            expect("TestRam", link.TestRam(value16), {1, 0, -1});
            break;
        case 2:
            expect("QueryRamSize", link.QueryRamSize(value16), {1, -1});
            break;
        case 3:
            expect("TestLevelConverter", link.TestLevelConverter(), {1, 0});
            break;
        case 4: {
            const LinkResult r = link.ReceiveByteWait(byte());
            check(r >= -2 && r <= 255, "ReceiveByteWait out of range");
            break;
        }
        case 5:
        case 6: {
            const int count = link.GetBreakpointCount();
            const std::size_t sent = channel.Sent();
            const LinkResult r = link.SetBreakpoint(pc);
            if (count == 20) {
                check(r == -8 && channel.Sent() == sent, "a 21st breakpoint reached the line");
            } else if (r >= 0) {
                check(r == count && link.GetBreakpointAddress(r) == pc,
                      "a planted breakpoint is not in the next slot");
            } else {
                check(r == -1 && link.GetBreakpointCount() == count, "failed planting recorded");
            }
            break;
        }
        case 7: {
            const int count = link.GetBreakpointCount();
            const LinkResult r = link.RemoveBreakpoint(byte() % 22);
            check(r == 1 ? link.GetBreakpointCount() == count - 1
                         : r == -1 && link.GetBreakpointCount() == count,
                  "lifting changed the table wrongly");
            break;
        }
        case 8:
            expect("RemoveAllBreakpoints", link.RemoveAllBreakpoints(), {1, -1});
            break;
        case 9:
            expect("Continue", link.Continue(&observer, pc), {1, -1, -10});
            check(observer.Watching(), "Continue left the notification off");
            break;
        case 10: {
            const LinkResult r = link.SingleStep(pc);
            expect("SingleStep", r, {1, -1, -10});
            check(r == 1 || pc == before, "a failed step moved the PC");
            break;
        }
        case 11: {
            const LinkResult r = link.Stop(pc);
            expect("Stop", r, {1, -1});
            check(r == 1 || pc == before, "a failed stop moved the PC");
            check(!observer.Watching(), "Stop left the notification on");
            check(!link.IsProgramRunning(), "a program runs after Stop");
            break;
        }
        case 12:
        case 13: {
            // A report may come in pieces over several notifications.
            for (int k = byte() % 4; k >= 0; --k) {
                const bool running = link.IsProgramRunning();
                const LinkResult r = link.ReadBreakReport(pc);
                expect("ReadBreakReport", r, {1, 0});
                check(r == 1 ? running && !link.IsProgramRunning() : pc == before,
                      "a report changed the PC while nothing ran");
                if (r == 1) {
                    break;
                }
            }
            break;
        }
        case 14:
            expect("StartPlain", link.StartPlain(&observer), {1, -1});
            break;
        case 15:
            expect("Restart", link.Restart(&observer), {1, -1});
            break;
        case 16: {
            TargetRegisters registers;
            expect("ReadRegisters", link.ReadRegisters(registers), {1, -1});
            expect("WriteRegisters", link.WriteRegisters(registers), {1, -1});
            break;
        }
        case 17: {
            SfrBlock block{};
            expect("ReadSfrBlock", link.ReadSfrBlock(block), {1, -1});
            expect("WriteSfr", link.WriteSfr(byte(), byte()), {1, -1});
            break;
        }
        case 18: {
            std::uint8_t value = 0x5A;
            const auto space = static_cast<MemorySpace>(byte() % 3);
            const LinkResult r = link.ReadMemory(space, pc, value);
            expect("ReadMemory", r, {1, -1});
            check(r == 1 || value == 0x5A, "a failed read stored a byte");
            const std::uint8_t written = byte();
            const LinkResult w = link.WriteMemory(space, pc, written);
            expect("WriteMemory", w, {1, -1});
            const CBreakpointTable& table = link.GetBreakpointTable();
            const bool codeRam = space == MemorySpace::ExternalData && pc >= 0x8000;
            bool covered = false;
            bool taken = false;
            for (int i = 0; codeRam && w == 1 && i < table.Count(); ++i) {
                const auto offset = static_cast<std::uint16_t>(pc - table.Address(i));
                if (offset <= 2) {
                    covered = true;
                    taken = taken || table.Slot(i).m_saved[offset] == written;
                    channel.Replanted(table.Address(i), table.Slot(i).m_saved);
                }
            }
            check(!covered || taken, "a byte written under a breakpoint is not in its bytes");
            break;
        }
        case 19:
        case 20: {
            // A download over this line, of one of a few good files or of a bad one.
            static const char* const kFiles[] = {
                ":03800000020030CB\n:02801000E4F5FF\n:00000001FF\n",
                ":020000021000EC\n:01802000227D\n:00000001FF\n",
                ":03800000020030CB\n:0280",
            };
            const std::size_t pick = byte() % std::size(kFiles);
            const std::string text = kFiles[pick];
            const MemoryFile file(
                std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
            const std::size_t sent = channel.Sent();
            const LinkResult r = link.DownloadFile(file.Path(), nullptr);
            if (pick == 2) {
                check(r == -3 && channel.Sent() == sent, "a refused file reached the line");
            } else {
                expect("DownloadFile", r, {1, -9});
            }
            check(link.GetBreakpointCount() == 0, "breakpoints left after a download");
            break;
        }
        case 21:
            channel.SetSteady(byte());
            break;
        case 22:
            channel.SetSteady(-1);
            break;
        default:
            link.ForgetBreakpoints();
            break;
        }
        tableTrue();
    }
    return fault;
}

} // namespace zandrel
