#include "support/link_fuzz_harness.h"

#include "link/hex_record_reader.h"
#include "link/serial_channel.h"
#include "link/target_link.h"
#include "link/transfer_hex_file.h"
#include "support/fake_clock.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <sys/mman.h>
#include <unistd.h>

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
// line goes quiet and waits run out, so every operation ends.
class NoiseChannel : public SerialChannel {
public:
    NoiseChannel(std::span<const std::uint8_t> data, FakeClock& clock)
        : m_data(data), m_clock(clock) {}

    int Open(int) override { return 0; }
    int Configure(int) override { return 0; }
    void Close() override {}
    void FlushTransmit() override {}
    void FlushReceive() override {}
    int WriteByte(std::uint8_t) override {
        int c = 0;
        return Next(c) && c == 0xFF ? 0 : 1;
    }
    int ReadByte(std::uint8_t& value) override {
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
        value = static_cast<std::uint8_t>(byte);
        return 1;
    }
    void ClearError() override { m_error = false; }
    bool WaitReadable(std::uint32_t timeoutMs) override {
        int c = 0;
        if (!Next(c)) {
            m_clock.Advance(timeoutMs);
            return false;
        }
        m_clock.Advance(std::min<std::uint32_t>(timeoutMs, static_cast<std::uint32_t>(c) * 8));
        return true;
    }
    int Fd() const override { return -1; }

private:
    bool Next(int& value) {
        if (m_pos >= m_data.size()) {
            return false;
        }
        value = m_data[m_pos++];
        return true;
    }

    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
    FakeClock& m_clock;
    bool m_error = false;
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
    NoiseChannel channel(data, clock);
    CTargetLink link(channel, clock);
    if (link.OpenPort(1, 4) != 1) {
        return "open failed";
    }
    std::string fault;
    const auto expect = [&fault](const char* what, LinkResult r,
                                 std::initializer_list<LinkResult> allowed) {
        if (fault.empty() && !OneOf(r, allowed)) {
            fault = std::string(what) + " returned " + std::to_string(r);
        }
    };
    const auto byteOrFailure = [&fault](const char* what, LinkResult r) {
        if (fault.empty() && (r < -2 || r > 255)) {
            fault = std::string(what) + " returned " + std::to_string(r);
        }
    };

    std::uint16_t value16 = 0;
    expect("Probe", link.Probe(), {1, -1});
    expect("TestRam", link.TestRam(value16), {1, 0, -1});
    expect("QueryRamSize", link.QueryRamSize(value16), {1, -1});
    expect("TestLevelConverter", link.TestLevelConverter(), {1, 0});
    byteOrFailure("ReceiveByte", link.ReceiveByte());
    byteOrFailure("ReceiveByteWait", link.ReceiveByteWait(100));
    for (std::uint16_t address : {0x8000, 0x8001, 0x8003, 0xFFFE}) {
        const LinkResult r = link.SetBreakpoint(address);
        if (fault.empty() && (r < -1 || r > 19)) {
            fault = "SetBreakpoint returned " + std::to_string(r);
        }
    }
    expect("Continue", link.Continue(nullptr, 0x8000), {1, -1, -10});
    std::uint16_t pc = 0x8001;
    expect("SingleStep", link.SingleStep(pc), {1, -1});
    expect("ReadBreakReport", link.ReadBreakReport(pc), {1, 0});
    expect("Stop", link.Stop(pc), {1, -1});
    expect("StartPlain", link.StartPlain(nullptr), {1, -1});
    expect("Restart", link.Restart(nullptr), {1, -1});
    TargetRegisters registers;
    expect("ReadRegisters", link.ReadRegisters(registers), {1, -1});
    expect("WriteRegisters", link.WriteRegisters(registers), {1, -1});
    SfrBlock block{};
    expect("ReadSfrBlock", link.ReadSfrBlock(block), {1, -1});
    expect("WriteSfr", link.WriteSfr(0xD0, 0x18), {1, -1});
    std::uint8_t byte = 0;
    for (const MemorySpace space :
         {MemorySpace::InternalData, MemorySpace::ExternalData, MemorySpace::Program}) {
        expect("ReadMemory", link.ReadMemory(space, 0x7FFF, byte), {1, -1});
        expect("WriteMemory", link.WriteMemory(space, 0x8000, 0x12), {1, -1});
    }
    expect("RemoveAllBreakpoints", link.RemoveAllBreakpoints(), {1, -1});
    if (fault.empty() && (link.GetBreakpointCount() < 0 || link.GetBreakpointCount() > 20)) {
        fault = "breakpoint count " + std::to_string(link.GetBreakpointCount());
    }
    return fault;
}
