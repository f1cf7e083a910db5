#include "pty_bridge.h"
#include "pty_test_line.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace zandrel {

namespace {

std::string LinkTarget(const std::string& path) {
    char target[PATH_MAX];
    ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    return n < 0 ? "" : std::string(target, static_cast<size_t>(n));
}

bool Exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

std::string ReadFromBridge(CPtyBridge& bridge, size_t count) {
    std::string got;
    for (int i = 0; i < 200 && got.size() < count; ++i) {
        std::uint8_t b[64];
        int n = bridge.Read(b, sizeof b);
        got.append(reinterpret_cast<char*>(b), static_cast<size_t>(n));
        if (n == 0) {
            usleep(5000);
        }
    }
    return got;
}

TEST(PtyBridge, LinksThePseudoTerminalAndRemovesTheLinkOnClose) {
    TempDir dir;
    const std::string link = dir.Dir() + "/COM1";
    CPtyBridge bridge;
    std::string error;
    ASSERT_EQ(bridge.Open(link, 2400, error), 0) << error;
    EXPECT_EQ(LinkTarget(link), bridge.SlaveName());
    EXPECT_EQ(bridge.LinkPath(), link);
    EXPECT_EQ(bridge.LineSpeed(), 2400) << "the board's own rate until the PC sets one";
    bridge.Close();
    EXPECT_FALSE(Exists(link));
}

TEST(PtyBridge, SeesThePcLineSpeedAndSurvivesThePcClosingAndReopening) {
    TempDir dir;
    const std::string link = dir.Dir() + "/COM2";
    CPtyBridge bridge;
    std::string error;
    ASSERT_EQ(bridge.Open(link, 9600, error), 0) << error;
    PtyTestLine pc;
    ASSERT_TRUE(pc.Open(link, 4800));
    EXPECT_EQ(bridge.LineSpeed(), 4800);
    pc.Write("ab");
    EXPECT_EQ(ReadFromBridge(bridge, 2), "ab");
    pc.Close();

    // Nobody on the PC side: reads give nothing rather than an error, writes are dropped.
    std::uint8_t b[8];
    EXPECT_EQ(bridge.Read(b, sizeof b), 0);
    std::uint8_t x = 'x';
    bridge.Write(&x, 1);

    ASSERT_TRUE(pc.Open(link, 19200));
    EXPECT_EQ(bridge.LineSpeed(), 19200);
    pc.ReadAvailable();
    pc.Write("c");
    EXPECT_EQ(ReadFromBridge(bridge, 1), "c");
    std::uint8_t reply[] = {'O', 'K'};
    EXPECT_EQ(bridge.Write(reply, 2), 2);
    std::string got;
    for (int i = 0; i < 200 && got.size() < 2; ++i) {
        got += pc.ReadAvailable();
        usleep(5000);
    }
    EXPECT_EQ(got, "OK");
}

TEST(PtyBridge, ReplacesAStaleLinkButNoOrdinaryFile) {
    TempDir dir;
    const std::string link = dir.Dir() + "/COM1";
    ASSERT_EQ(symlink("/dev/pts/nonexistent", link.c_str()), 0);
    CPtyBridge bridge;
    std::string error;
    ASSERT_EQ(bridge.Open(link, 2400, error), 0) << error;
    EXPECT_EQ(LinkTarget(link), bridge.SlaveName());
    bridge.Close();

    const std::string file = dir.Dir() + "/COM3";
    std::ofstream(file) << "keep";
    EXPECT_EQ(bridge.Open(file, 2400, error), -1);
    EXPECT_NE(error.find("keine symbolische Verknüpfung"), std::string::npos) << error;
    EXPECT_TRUE(Exists(file));
}

TEST(PtyBridge, LeavesALinkThatNoLongerPointsAtItsTerminal) {
    TempDir dir;
    const std::string link = dir.Dir() + "/COM1";
    CPtyBridge bridge;
    std::string error;
    ASSERT_EQ(bridge.Open(link, 2400, error), 0) << error;
    // Another board took the name over meanwhile.
    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    bridge.Close();
    EXPECT_EQ(LinkTarget(link), "/dev/null");
}

TEST(PtyBridge, MissingDirectory) {
    CPtyBridge bridge;
    std::string error;
    EXPECT_EQ(bridge.Open("/nonexistent-dir/COM1", 2400, error), -1);
    EXPECT_NE(error.find("lässt sich nicht anlegen"), std::string::npos) << error;
    EXPECT_FALSE(bridge.IsOpen());
}

TEST(PtyBridge, SpeedConstants) {
    EXPECT_EQ(CPtyBridge::SpeedToBaud(B0), 0);
    EXPECT_EQ(CPtyBridge::SpeedToBaud(B2400), 2400);
    EXPECT_EQ(CPtyBridge::SpeedToBaud(B9600), 9600);
    EXPECT_EQ(CPtyBridge::SpeedToBaud(B115200), 115200);
    EXPECT_EQ(CPtyBridge::BaudToSpeed(1200), static_cast<unsigned>(B1200));
    EXPECT_EQ(CPtyBridge::BaudToSpeed(4800), static_cast<unsigned>(B4800));
    EXPECT_EQ(CPtyBridge::BaudToSpeed(12345), static_cast<unsigned>(B9600)) << "unknown rate";
}

} // namespace

} // namespace zandrel
