// Files opened by name: what is not a regular file is refused at once, and a disk that fails
// while the settings are written leaves the old settings in place.
#include "files/config_record.h"
#include "files/sfr_file.h"
#include "link/target_link.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

namespace {

// A disk that takes `budget` bytes and then fails writes with ENOSPC, and whose reads or
// flushes fail when told.
struct FailingDisk {
    static inline long s_budget = 0;
    static inline bool s_readFails = false;
    static inline bool s_fsyncFails = false;
    static inline long s_readsBeforeError = 0;

    static long Write(int fd, const void* data, std::size_t size) {
        if (s_budget <= 0) {
            errno = ENOSPC;
            return -1;
        }
        const long n = std::min<long>(s_budget, static_cast<long>(size));
        s_budget -= n;
        return SystemFileCalls().m_write(fd, data, static_cast<std::size_t>(n));
    }
    static long Read(int fd, void* data, std::size_t size) {
        if (s_readFails && s_readsBeforeError-- <= 0) {
            errno = EIO;
            return -1;
        }
        // One byte per call, so an error can come in the middle of the file.
        return SystemFileCalls().m_read(fd, data, size > 0 ? 1 : 0);
    }
    static int Fsync(int fd) {
        if (s_fsyncFails) {
            errno = EIO;
            return -1;
        }
        return SystemFileCalls().m_fsync(fd);
    }
    static constexpr FileCalls kCalls{Read, Write, Fsync};
};

std::size_t Entries(const TempDir& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Dir())) {
        ++n;
    }
    return n;
}

TEST(FileSafety, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
    // Each opener meets a FIFO (which would block for ever) and a directory of its file name.
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "FIFO" : "directory");
        TempDir dir;
        const std::string path = dir.Path("zandrel.cfg");
        ASSERT_EQ(fifo ? ::mkfifo(path.c_str(), 0666) : ::mkdir(path.c_str(), 0777), 0);

        ConfigRecord record;
        record.m_port = 3;
        EXPECT_EQ(LoadConfigFile(path, record), -1);
        EXPECT_EQ(record.m_port, 1);
        EXPECT_EQ(SaveConfigFile(path, record), -1);

        SfrTable table;
        table[0].m_name = "P0";
        std::int16_t line = 7;
        EXPECT_EQ(LoadSfrFile(path, table, line), sfr_code::kCannotOpen);
        EXPECT_EQ(table[0].m_name, "P0");
        EXPECT_EQ(line, 0);

        std::uint32_t total = 99;
        EXPECT_EQ(CTargetLink::CheckHexFile(path, total), 0);
        EXPECT_EQ(total, 99u);

        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(fifo ? S_ISFIFO(st.st_mode) : S_ISDIR(st.st_mode), true);
        EXPECT_EQ(Entries(dir), 1u);
    }
}

TEST(FileSafety, AFailingDiskLeavesTheOldSettings) {
    struct Case {
        const char* what;
        long budget;
        bool fsyncFails;
    };
    const Case cases[] = {
        {"disk full at once", 0, false},
        {"disk full after 7 bytes", 7, false},
        {"disk full one byte short", 29, false},
        {"flush to the disk fails", 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.Path("zandrel.cfg");
        ConfigRecord old;
        old.m_port = 4;
        old.m_extension = "hex";
        ASSERT_EQ(SaveConfigFile(path, old), 1);
        const std::string before = dir.Read("zandrel.cfg");
        ASSERT_EQ(before.size(), kConfigRecordSize);

        FailingDisk::s_budget = c.budget;
        FailingDisk::s_fsyncFails = c.fsyncFails;
        ConfigRecord next;
        next.m_port = 2;
        EXPECT_EQ(SaveConfigFile(path, next, FailingDisk::kCalls), -1);
        EXPECT_EQ(dir.Read("zandrel.cfg"), before);
        EXPECT_EQ(Entries(dir), 1u); // nothing half-written left beside it
        ConfigRecord read;
        EXPECT_EQ(LoadConfigFile(path, read), 1);
        EXPECT_EQ(read.m_port, 4);
        EXPECT_EQ(read.m_extension, "hex");
    }
    FailingDisk::s_fsyncFails = false;
}

TEST(FileSafety, SavingReplacesTheFileALinkNamesAndKeepsItsMode) {
    TempDir dir;
    const std::string real = dir.Write("settings.bin", std::string(40, 'x'));
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const std::string link = dir.Path("zandrel.cfg");
    ASSERT_EQ(::symlink("settings.bin", link.c_str()), 0);
    ConfigRecord record;
    record.m_controllerType = 3;
    ASSERT_EQ(SaveConfigFile(link, record), 1);

    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_size, static_cast<off_t>(kConfigRecordSize));
    ConfigRecord read;
    EXPECT_EQ(LoadConfigFile(link, read), 1);
    EXPECT_EQ(read.m_controllerType, 3);
    EXPECT_EQ(Entries(dir), 2u);
}

TEST(FileSafety, AWriteProtectedFileIsNotReplaced) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file, so no file is write-protected";
    }
    TempDir dir;
    const std::string path = dir.Write("zandrel.cfg", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(SaveConfigFile(path, ConfigRecord{}), -1);
    EXPECT_EQ(dir.Read("zandrel.cfg"), "old");
}

TEST(FileSafety, AReadErrorIsNoEndOfFile) {
    TempDir dir;
    ConfigRecord saved;
    saved.m_port = 3;
    const std::string cfg = dir.Path("zandrel.cfg");
    ASSERT_EQ(SaveConfigFile(cfg, saved), 1);
    const std::string sfr = dir.Write("k8031.sfr", "P0 = 80h\nSP = 81h\nDPL = 82h\n");
    for (const long after : {0L, 5L, 20L}) {
        SCOPED_TRACE(after);
        FailingDisk::s_readFails = true;
        FailingDisk::s_readsBeforeError = after;
        ConfigRecord record;
        EXPECT_EQ(LoadConfigFile(cfg, record, FailingDisk::kCalls), -1);
        EXPECT_EQ(record.m_port, 1);
        FailingDisk::s_readsBeforeError = after;
        SfrTable table;
        std::int16_t line = 0;
        EXPECT_EQ(LoadSfrFile(sfr, table, line, FailingDisk::kCalls), sfr_code::kCannotOpen);
    }
    FailingDisk::s_readFails = false;
    SfrTable table;
    std::int16_t line = 0;
    EXPECT_EQ(LoadSfrFile(sfr, table, line, FailingDisk::kCalls), sfr_code::kOk);
    EXPECT_EQ(table[2].m_name, "DPL");
}

} // namespace

} // namespace zandrel
