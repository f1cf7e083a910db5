#include "link/posix_serial_channel.h"
#include "link/steady_tick_clock.h"
#include "link/target_link.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace zandrel {

namespace {

// A pseudo-terminal pair with the test playing the board on the master side, and a program
// directory whose COM1 entry names the slave.
class PtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(::openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
        m_slaveName = name;
        ASSERT_EQ(::symlink(name, m_entry.c_str()), 0);
    }
    void TearDown() override {
        CloseMaster();
        if (m_slave >= 0) {
            ::close(m_slave);
        }
    }
    void CloseMaster() {
        if (m_master >= 0) {
            ::close(m_master);
            m_master = -1;
        }
    }
    // The board's end: one byte, waiting generously for it.
    int BoardRead() {
        pollfd pfd{m_master, POLLIN, 0};
        if (::poll(&pfd, 1, 10000) != 1) {
            return -1;
        }
        std::uint8_t b = 0;
        return ::read(m_master, &b, 1) == 1 ? b : -1;
    }
    void BoardWrite(std::uint8_t b) { ASSERT_EQ(::write(m_master, &b, 1), 1); }
    // Waits until the slave side has a byte to read, without taking it.
    bool SlaveReadable() {
        pollfd pfd{m_slave, POLLIN, 0};
        return ::poll(&pfd, 1, 10000) == 1;
    }
    termios SlaveSettings() {
        termios tio{};
        EXPECT_EQ(::tcgetattr(m_slave, &tio), 0);
        return tio;
    }

    TempDir m_tempDir;
    const std::string m_dir = m_tempDir.Dir();
    const std::string m_entry = m_tempDir.Path("COM1");
    std::string m_slaveName;
    int m_master = -1;
    int m_slave = -1;
};

TEST_F(PtyTest, DevicePathFollowsTheComEntryElseTheStandardPorts) {
    const PosixSerialChannel channel(m_dir);
    EXPECT_EQ(channel.DevicePath(1), m_dir + "/COM1");
    EXPECT_EQ(channel.DevicePath(2), "/dev/ttyS1");
    EXPECT_EQ(channel.DevicePath(4), "/dev/ttyS3");
    EXPECT_EQ(channel.DevicePath(0), "");
    EXPECT_EQ(channel.DevicePath(5), "");
    EXPECT_EQ(PosixSerialChannel(m_dir + "/").DevicePath(1), m_dir + "/COM1");
}

// An installed zandrel keeps its COMn links in the configuration folder; the program
// directory's entry still wins.
TEST_F(PtyTest, DevicePathLooksInTheConfigurationFolderAfterTheProgramDirectory) {
    const TempDir config;
    ASSERT_EQ(::symlink("/dev/null", config.Path("COM1").c_str()), 0);
    ASSERT_EQ(::symlink(m_slaveName.c_str(), config.Path("COM2").c_str()), 0);
    const PosixSerialChannel channel(m_dir, config.Dir());
    EXPECT_EQ(channel.DevicePath(1), m_dir + "/COM1");
    EXPECT_EQ(channel.DevicePath(2), config.Path("COM2"));
    EXPECT_EQ(channel.DevicePath(3), "/dev/ttyS2");

    CTargetLink link(m_dir, config.Dir() + "/");
    EXPECT_EQ(link.OpenPort(2, 2), 1);
}

TEST_F(PtyTest, EveryBaudIndexSetsTheLineSpeedAnd8N1) {
    const speed_t speeds[] = {B1200, B2400, B4800, B9600, B19200, B57600, B115200};
    CTargetLink link(m_dir);
    for (int index = 1; index <= 7; ++index) {
        ASSERT_EQ(link.OpenPort(1, index), 1) << index;
        const termios tio = SlaveSettings();
        EXPECT_EQ(::cfgetospeed(&tio), speeds[index - 1]) << index;
        EXPECT_EQ(::cfgetispeed(&tio), speeds[index - 1]) << index;
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    }
}

TEST_F(PtyTest, PortAndBaudOutsideTheirRangesAreRefusedAndCloseTheOpenPort) {
    PosixSerialChannel channel(m_dir);
    EXPECT_EQ(channel.Open(5), -1);
    EXPECT_EQ(channel.Open(0), -1);
    EXPECT_EQ(channel.Open(1), 0);
    EXPECT_EQ(channel.Configure(0), -1);
    EXPECT_EQ(channel.Configure(8), -1);

    CTargetLink link(m_dir);
    ASSERT_EQ(link.OpenPort(1, 2), 1);
    const int fd = link.GetFd();
    EXPECT_GE(fd, 0);
    EXPECT_EQ(link.OpenPort(5, 2), 0);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1); // the descriptor is closed
    EXPECT_EQ(link.GetFd(), -1);
    EXPECT_EQ(link.OpenPort(1, 0), 0);
    EXPECT_EQ(link.SendByte(0x81), -1);
}

TEST_F(PtyTest, APortWithoutDeviceIsRefused) {
    ::unlink(m_entry.c_str());
    ASSERT_EQ(::symlink((m_dir + "/nirgends").c_str(), m_entry.c_str()), 0);
    CTargetLink link(m_dir);
    EXPECT_EQ(link.OpenPort(1, 2), 0);
    EXPECT_FALSE(link.IsOpen());
}

TEST_F(PtyTest, ReopenOnTheSamePortChangesTheSpeedAndBytesStillFlow) {
    CTargetLink link(m_dir);
    ASSERT_EQ(link.OpenPort(1, 2), 1);
    ASSERT_EQ(link.OpenPort(1, 4), 1);
    const termios tio = SlaveSettings();
    EXPECT_EQ(::cfgetospeed(&tio), B9600);
    EXPECT_EQ(link.SendByte(0x81), 1);
    EXPECT_EQ(BoardRead(), 0x81);
    BoardWrite('K');
    EXPECT_EQ(link.ReceiveByteWait(10000), 'K');
}

TEST_F(PtyTest, BytesGoOutAndComeInOneAtATime) {
    CTargetLink link(m_dir);
    ASSERT_EQ(link.OpenPort(1, 4), 1);
    EXPECT_EQ(link.ReceiveByte(), -2);
    EXPECT_EQ(link.SendByte(0x1A5), 1);
    EXPECT_EQ(link.SendByte(0x00), 1);
    EXPECT_EQ(BoardRead(), 0xA5);
    EXPECT_EQ(BoardRead(), 0x00);
    BoardWrite(0xFF);
    BoardWrite(0x11);
    ASSERT_TRUE(SlaveReadable());
    EXPECT_EQ(link.ReceiveByteWait(10000), 0xFF);
    EXPECT_EQ(link.ReceiveByteWait(10000), 0x11);
    EXPECT_EQ(link.ReceiveByteWait(0), -2);
}

TEST_F(PtyTest, EachDirectionIsFlushedOnItsOwn) {
    PosixSerialChannel channel(m_dir);
    ASSERT_EQ(channel.Open(1), 0);
    ASSERT_EQ(channel.Configure(4), 0);
    std::uint8_t b = 0;

    // Flushing what goes out keeps what came in.
    BoardWrite('A');
    ASSERT_TRUE(SlaveReadable());
    channel.FlushTransmit();
    EXPECT_EQ(channel.ReadByte(b), 1);
    EXPECT_EQ(b, 'A');

    // Flushing what came in drops it and keeps what goes out.
    BoardWrite('B');
    ASSERT_TRUE(SlaveReadable());
    EXPECT_EQ(channel.WriteByte('C'), 1);
    channel.FlushReceive();
    EXPECT_EQ(channel.ReadByte(b), 0);
    EXPECT_EQ(BoardRead(), 'C');
}

TEST_F(PtyTest, AVanishedFarEndIsAnErrorNotAnEndlessWait) {
    PosixSerialChannel channel(m_dir);
    ASSERT_EQ(channel.Open(1), 0);
    ASSERT_EQ(channel.Configure(4), 0);
    ::close(m_slave);
    m_slave = -1;
    CloseMaster();
    std::uint8_t b = 0;
    EXPECT_TRUE(channel.WaitReadable(60000)); // would run the full minute if hang-up went unseen
    EXPECT_EQ(channel.ReadByte(b), -1);
    EXPECT_EQ(channel.ReadByte(b), -1); // the error stays until it is cleared
    EXPECT_EQ(channel.WriteByte(0x81), 0);
    channel.ClearError();
    EXPECT_EQ(channel.ReadByte(b), -1); // and comes back, the line is still gone
}

TEST_F(PtyTest, AVanishedFarEndThatDoesNotComeBackLeavesTheLinkClosed) {
    CTargetLink link(m_dir);
    ASSERT_EQ(link.OpenPort(1, 4), 1);
    ::close(m_slave);
    m_slave = -1;
    CloseMaster();
    // The terminal is gone with both its ends, and so is COM1 (as the board leaves it): the
    // same path is tried again, not the standard port that a missing entry would mean.
    ASSERT_EQ(::unlink(m_entry.c_str()), 0);
    EXPECT_EQ(link.SendByte(0x81), -1);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(link.ReceiveByte(), -1);
    EXPECT_EQ(link.Probe(), -1);
    EXPECT_EQ(link.GetPort(), 1);
    EXPECT_EQ(link.GetBaudIndex(), 4);
}

TEST_F(PtyTest, ABoardThatComesBackUnderTheSameNameIsReachedAgain) {
    CTargetLink link(m_dir);
    ASSERT_EQ(link.OpenPort(1, 4), 1);
    ::close(m_slave);
    m_slave = -1;
    CloseMaster();
    // The board starts again on a new terminal and points COM1 at it.
    char name[256] = {};
    ASSERT_EQ(::openpty(&m_master, &m_slave, name, nullptr, nullptr), 0);
    ASSERT_EQ(::unlink(m_entry.c_str()), 0);
    ASSERT_EQ(::symlink(name, m_entry.c_str()), 0);
    std::thread board([this] {
        if (BoardRead() == 0x81) {
            BoardWrite('K');
        }
    });
    EXPECT_EQ(link.Probe(), 1);
    board.join();
    EXPECT_TRUE(link.IsOpen());
    termios tio = SlaveSettings();
    EXPECT_EQ(::cfgetispeed(&tio), B9600);
}

} // namespace

} // namespace zandrel
