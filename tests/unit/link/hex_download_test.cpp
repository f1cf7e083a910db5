#include "link/download_progress.h"
#include "link/download_progress_factory.h"
#include "link/link_busy_observer.h"
#include "link/transfer_hex_file.h"
#include "link_fixture.h"
#include "support/temp_dir.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace zandrel {

namespace {

constexpr const char* kTwoRecords = ":03800000020030CB\n"
                                    ":02801000E4F5FF\n"
                                    ":00000001FF\n";

class RecordingProgress : public DownloadProgress {
public:
    void SetTotal(std::uint32_t total) override { m_log += "total" + std::to_string(total) + " "; }
    void SetSent(std::uint32_t sent) override { m_log += "sent" + std::to_string(sent) + " "; }
    void RepaintNow() override { m_log += "paint "; }
    std::string m_log;
};

class RecordingFactory : public DownloadProgressFactory {
public:
    DownloadProgress* CreateProgress(int left, int top, int right, int bottom,
                                     std::string_view title) override {
        m_log += "create " + std::to_string(left) + "," + std::to_string(top) + "," +
                 std::to_string(right) + "," + std::to_string(bottom) + " " + std::string(title);
        if (m_refuse) {
            return nullptr;
        }
        m_window = std::make_unique<RecordingProgress>();
        return m_window.get();
    }
    void DestroyProgress(DownloadProgress* window) override {
        m_log += window == m_window.get() ? " destroy" : " destroy-unknown";
        m_windowLog = m_window->m_log;
        m_window.reset();
    }
    std::unique_ptr<RecordingProgress> m_window;
    std::string m_log;
    std::string m_windowLog;
    bool m_refuse = false;
};

class HexTest : public LinkTest {
protected:
    std::string Write(const std::string& contents) {
        const std::string name = "f" + std::to_string(m_written++) + ".obj";
        m_lastFile = m_dir.Write(name, contents);
        EXPECT_EQ(m_dir.Read(name), contents) << "cannot write " << m_lastFile;
        return m_lastFile;
    }
    // Acknowledges the first n download records with "1" as soon as each is complete.
    void AckRecords(int n) {
        m_line.SetSendHook([this, n](std::uint8_t b) {
            if (++m_pos == 2) {
                m_length = b + 5; // command, count, address high and low, data, checksum
            }
            if (m_pos == m_length) {
                m_pos = 0;
                if (++m_acked <= n) {
                    m_line.Incoming({'1'});
                }
            }
        });
    }

    TempDir m_dir;
    int m_written = 0;
    std::string m_lastFile;
    int m_pos = 0;
    int m_length = 0;
    int m_acked = 0;
};

TEST_F(HexTest, CheckHexFileCases) {
    struct Case {
        const char* name;
        std::string contents;
        LinkResult result;
        std::uint32_t total;
    };
    const std::string longRecord = ":FF800000" + std::string(255 * 2, 'A') + "00\n";
    const Case cases[] = {
        {"two records", kTwoRecords, 1, 5},
        {"text before and blank lines between",
         "Erzeugt vom Assembler\r\n\r\n:03800000020030CB\r\n\n\n:00000001FF\r\n", 1, 3},
        {"only the end record", ":00000001FF\n", 1, 0},
        {"end record counts too", ":02000001AABB97\n", 1, 2},
        {"letters for a checksum", ":02000001AABBxx\n", 0, 0},
        {"no end record", ":03800000020030CB\n", 0, 0},
        {"nothing after a last complete line", ":0380000002003", 0, 0},
        {"records after the end are ignored", ":00000001FF\n:0380000002\n:zz", 1, 0},
        {"types 02 to 05 count", ":020000021000EC\n:0400000500008000F7\n:00000001FF\n", 1, 6},
        {"lower case", ":03800000020030cb\n:00000001ff\n", 1, 3},
        {"white space inside values", ": 03 80 00 00 02 00 30 CB\n:00000001FF\n", 1, 3},
        {"255 data bytes", longRecord + ":00000001FF\n", 1, 255},
        {"empty file", "", 0, 0},
        {"text only", "kein Hex\n", 0, 0},
        {"cut in the header", ":0380", 0, 0},
        {"cut in the data", ":038000000200", 0, 0},
        {"cut before the checksum", ":00000001", 0, 0},
        {"letter in the data", ":03800000020G30CB\n:00000001FF\n", 0, 0},
        {"sign in the count", ":+3800000020030CB\n:00000001FF\n", 0, 0},
        {"colon in the data", ":0380000002:030CB\n:00000001FF\n", 0, 0},
    };
    for (const auto& c : cases) {
        std::uint32_t total = 0xDEAD;
        EXPECT_EQ(CTargetLink::CheckHexFile(Write(c.contents), total), c.result) << c.name;
        EXPECT_EQ(total, c.result == 1 ? c.total : 0xDEADu) << c.name;
    }
    EXPECT_EQ(m_line.Trace(), "");
}

TEST_F(HexTest, EveryCutOfAFileBeforeItsEndRecordIsRefused) {
    const std::string full = kTwoRecords;
    const std::size_t endRecord = full.find(":00000001FF");
    // Up to the end record's first checksum digit, which alone would be a valid value.
    for (std::size_t n = 0; n < endRecord + 9; ++n) {
        std::uint32_t total = 0;
        EXPECT_EQ(CTargetLink::CheckHexFile(Write(full.substr(0, n)), total), 0) << n;
        EXPECT_EQ(m_link.DownloadFile(m_lastFile, nullptr), -3) << n;
    }
    EXPECT_EQ(m_line.Sent().size(), 0u);
}

TEST_F(HexTest, FilesThatCannotBeOpened) {
    std::uint32_t total = 0;
    EXPECT_EQ(CTargetLink::CheckHexFile(m_dir.Path("fehlt.obj"), total), 0);
    EXPECT_EQ(CTargetLink::CheckHexFile(m_dir.Dir(), total), 0);
    EXPECT_EQ(CTargetLink::CheckHexFile(m_dir.Dir() + "/", total), 0);
    EXPECT_EQ(m_link.DownloadFile(m_dir.Dir(), nullptr), -2);
    EXPECT_EQ(m_link.DownloadFile(m_dir.Path("fehlt.obj"), nullptr), -2);
    const std::string fifo = m_dir.Path("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(CTargetLink::CheckHexFile(fifo, total), 0); // must not block
}

TEST_F(HexTest, AReadOnlyFileIsReadable) {
    const std::string path = Write(kTwoRecords);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    std::uint32_t total = 0;
    EXPECT_EQ(CTargetLink::CheckHexFile(path, total), 1);
    AckRecords(2);
    EXPECT_EQ(m_link.DownloadFile(path, nullptr), 1);
}

TEST_F(HexTest, DownloadSendsEachRecordWithoutItsTypeAndWaitsForOne) {
    Plant(0x8000, {1, 2, 3});
    AckRecords(2);
    RecordingFactory factory;
    EXPECT_EQ(m_link.DownloadFile(Write(kTwoRecords), &factory), 1);
    EXPECT_EQ(m_line.Trace(), "R 87 03 80 00 02 00 30 CB 87 02 80 10 E4 F5 FF");
    EXPECT_EQ(factory.m_log, "create 10,10,210,150 Download destroy");
    EXPECT_EQ(factory.m_windowLog, "total0 total5 sent0 sent3 paint sent5 paint ");
    EXPECT_EQ(m_link.GetBreakpointCount(), 0);
}

TEST_F(HexTest, RecordsOfOtherTypesGoAsDataAndALongRecordAsOneCommand) {
    const std::string longRecord = ":FF800000" + std::string(255 * 2, 'A') + "5C\n";
    AckRecords(2);
    EXPECT_EQ(
        m_link.DownloadFile(Write(":020000021000EC\n" + longRecord + ":00000001FF\n"), nullptr), 1);
    const auto& sent = m_line.Sent();
    ASSERT_EQ(sent.size(), 7u + 260u);
    EXPECT_EQ(std::vector<std::uint8_t>(sent.begin(), sent.begin() + 7),
              (std::vector<std::uint8_t>{0x87, 0x02, 0x00, 0x00, 0x10, 0x00, 0xEC}));
    EXPECT_EQ(sent[7], 0x87);
    EXPECT_EQ(sent[8], 0xFF);
    EXPECT_EQ(sent[9 + 2 + 254], 0xAA);
    EXPECT_EQ(sent.back(), 0x5C);
}

TEST(RecordAckTimeout, GrowsWithTheLineTimeOfTheRecord) {
    FakeClock clock;
    FakeSerialChannel line(clock);
    CTargetLink link(line, clock);
    struct Case {
        int baudIndex;
        std::size_t bytes;
        std::uint32_t timeout;
    };
    // A 255-byte record (260 bytes) needs 1084 ms at 2400 Bd: more than the bare 1000 ms.
    const Case cases[] = {{1, 260, 3167}, {2, 260, 2084}, {4, 260, 1271}, {5, 5, 1003}, {7, 260, 1023}};
    for (const auto& c : cases) {
        ASSERT_EQ(link.OpenPort(1, c.baudIndex), 1);
        EXPECT_EQ(link.RecordAckTimeoutMs(c.bytes), c.timeout) << c.baudIndex;
    }
}

TEST_F(HexTest, OnlyAnEndRecordSendsNothing) {
    RecordingFactory factory;
    EXPECT_EQ(m_link.DownloadFile(Write(":00000001FF\n:03800000020030CB\n"), &factory), 1);
    EXPECT_EQ(m_line.Trace(), "R");
    EXPECT_EQ(factory.m_windowLog, "total0 total0 sent0 ");
}

TEST_F(HexTest, MalformedFilesNeverReachTheBoard) {
    Plant(0x8000, {1, 2, 3});
    RecordingFactory factory;
    for (const char* contents : {":03800000020030CB\n", ":03800000020030CB\n:0000", "",
                                 ":03800000020030CB\n:02801000E4ZZFF\n:00000001FF\n"}) {
        EXPECT_EQ(m_link.DownloadFile(Write(contents), &factory), -3) << contents;
    }
    EXPECT_EQ(m_line.Sent().size(), 0u);
    EXPECT_EQ(m_link.GetBreakpointCount(), 0);
    EXPECT_EQ(factory.m_window, nullptr);
}

TEST_F(HexTest, ARecordNotAcknowledgedEndsTheDownloadThere) {
    Plant(0x8000, {1, 2, 3});
    const std::string path =
        Write(":03800000020030CB\n:02801000E4F5FF\n:01802000227D\n:00000001FF\n");
    struct Case {
        int reply;
        std::uint32_t delay;
        LinkResult result;
    };
    // The 7-byte second record needs 30 ms on the line at 2400 Bd, on top of the 1000 ms.
    ASSERT_EQ(m_link.GetBaudIndex(), 2);
    const Case cases[] = {{'0', 0, -9}, {'U', 0, -9}, {'1', 1029, 1}, {'1', 1030, -9}};
    for (const auto& c : cases) {
        m_line.ClearTrace();
        m_line.Answer(8, {'1'});
        m_line.Answer(7, {c.reply}, c.delay);
        m_line.Answer(6, {'1'});
        RecordingFactory factory;
        EXPECT_EQ(m_link.DownloadFile(path, &factory), c.result) << c.delay;
        EXPECT_EQ(m_line.Sent().size(), c.result == 1 ? 21u : 15u);
        EXPECT_EQ(factory.m_log, "create 10,10,210,150 Download destroy");
        EXPECT_EQ(m_link.GetBreakpointCount(), 0);
        m_line.AdvanceTime(2000);
        while (m_line.PendingSteps() > 0) {
            m_link.SendByte(0);
        }
    }
}

class BusyLog : public LinkBusyObserver {
public:
    void OnBusyBegin() override { m_log += "["; }
    void OnBusyEnd() override { m_log += "]"; }
    std::string m_log;
};

TEST_F(HexTest, AWholeDownloadIsOneBusySpell) {
    BusyLog busy;
    m_link.SetBusyObserver(&busy);
    AckRecords(2);
    EXPECT_EQ(m_link.DownloadFile(Write(kTwoRecords), nullptr), 1);
    EXPECT_EQ(busy.m_log, "[]");
}

TEST_F(HexTest, WithoutAProgressWindowTheDownloadGoesOn) {
    RecordingFactory factory;
    factory.m_refuse = true;
    AckRecords(2);
    EXPECT_EQ(m_link.DownloadFile(Write(kTwoRecords), &factory), 1);
    EXPECT_EQ(factory.m_log, "create 10,10,210,150 Download");
    EXPECT_EQ(m_line.Sent().size(), 15u);
}

TEST_F(HexTest, TransferHexFileFillsTheWindow) {
    RecordingProgress window;
    AckRecords(2);
    EXPECT_EQ(TransferHexFile(&window, m_link, Write(kTwoRecords)), 1);
    EXPECT_EQ(window.m_log, "total0 total5 sent0 sent3 paint sent5 paint ");
    EXPECT_EQ(m_line.Trace(), "87 03 80 00 02 00 30 CB 87 02 80 10 E4 F5 FF");
    RecordingProgress second;
    EXPECT_EQ(TransferHexFile(&second, m_link, m_dir.Path("fehlt.obj")), -2);
    EXPECT_EQ(second.m_log, "total0 ");
}

} // namespace

namespace {
// Counts the repaint calls of a long wait and answers the download's question as told.
class CancellingObserver : public LinkBusyObserver {
public:
    void OnBusyBegin() override {}
    void OnBusyEnd() override {}
    void OnBusyWait() override { ++m_waits; }
    bool CancelRequested() override { return ++m_asked >= m_cancelAtAsk; }
    int m_waits = 0;
    int m_asked = 0;
    int m_cancelAtAsk = 1000;
};

TEST_F(HexTest, ALongAcknowledgementWaitRepaintsInSlices) {
    CancellingObserver observer;
    m_link.SetBusyObserver(&observer);
    m_line.Answer(8, {'1'}, 500);
    m_line.Answer(7, {'1'});
    Mark();
    EXPECT_EQ(m_link.DownloadFile(Write(kTwoRecords), nullptr), 1);
    EXPECT_GE(Elapsed(), 500u);
    // One call per empty slice; the slice in which the "1" comes needs none.
    const int slices = 500 / int(LinkBusyObserver::kBusySliceMs);
    EXPECT_GE(observer.m_waits, slices - 1);
    EXPECT_LE(observer.m_waits, slices);
    // Asked once, between the two records.
    EXPECT_EQ(observer.m_asked, 1);
}

TEST_F(HexTest, ACancelEndsTheDownloadBetweenTwoRecords) {
    const std::string path =
        Write(":03800000020030CB\n:02801000E4F5FF\n:01802000227D\n:00000001FF\n");
    for (const int askToCancel : {1, 2}) {
        Plant(0x8000, {1, 2, 3});
        CancellingObserver observer;
        observer.m_cancelAtAsk = askToCancel;
        m_link.SetBusyObserver(&observer);
        RecordingFactory factory;
        m_acked = 0;
        AckRecords(3);
        m_line.ClearTrace();
        EXPECT_EQ(m_link.DownloadFile(path, &factory), link_code::kDownloadCancelled);
        // Whole records only: the first, or the first two.
        EXPECT_EQ(m_line.Sent().size(), askToCancel == 1 ? 8u : 15u) << askToCancel;
        EXPECT_EQ(factory.m_log, "create 10,10,210,150 Download destroy");
        EXPECT_EQ(m_link.GetBreakpointCount(), 0);
        m_link.SetBusyObserver(nullptr);
        m_line.SetSendHook({});
        m_pos = 0;
    }
}
} // namespace

} // namespace zandrel
