/*
 * Checks the store that keeps one session per program path and saves them all to a text file. The
 * file has a header line with a version, then tab-separated records, each belonging to the program
 * line before it. What Load finds decides what may follow: a missing or damaged file may be
 * written by Save, but one reported as kNotOurs must stay as it is. The store holds at most
 * kMaxPrograms programs and drops the one put longest ago.
 */
#include "files/session_store.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zandrel {

namespace {

// Takes the place of the write call and fails at once, setting errno as a real write on a full
// disk does.
long FullDiskWrite(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}

// Every kind of record, with the characters a field has to carry through the file.
ProgramSession RichSession() {
    ProgramSession s;
    // Two windows share a name and one has a negative position: the list must keep its order and
    // its duplicates, and the numbers their sign.
    s.m_windows = {
        {"source", 10, -4, 420, 300}, {"memory", 0, 0, 200, 100}, {"memory", 30, 30, 200, 100}};
    SessionBreakpoint address;
    address.m_address = 0x8054;
    // Tab and newline separate fields and records in the file and the backslash starts an escape,
    // so all three have to be escaped to survive.
    address.m_logMessage = "R7 = {R7}\tund\nweiter \\ {ticks}";
    SessionBreakpoint line;
    line.m_kind = SessionBreakpoint::Kind::kLine;
    line.m_file = "dir with space/sensor_log.c";
    line.m_line = 118;
    line.m_condition = "i == 3";
    line.m_hitCondition = "% 2";
    SessionBreakpoint function;
    function.m_kind = SessionBreakpoint::Kind::kFunction;
    function.m_function = "sum_to";
    s.m_breakpoints = {address, line, function};
    s.m_watches = {"ticks + 1", "log[2].value"};
    s.m_dataBreakpoints = {{"XDATA:0010-0013", "2"}, {"IDATA:40", "3"}};
    return s;
}

} // namespace

TEST(SessionStore, EverySessionComesBackFromItsFileAsItWasPut) {
    TempDir dir;
    const std::string path = dir.Path("zandrel.sessions");
    CSessionStore store;
    // A missing file is an ordinary start: the store stays usable and may create the file later.
    EXPECT_EQ(store.Load(path), CSessionStore::LoadResult::kMissing);
    store.Put("/home/u/a b/prog.hex", RichSession());
    store.Put("/tmp/empty.hex", ProgramSession{});
    ASSERT_EQ(store.Save(path), 1);

    CSessionStore again;
    ASSERT_EQ(again.Load(path), CSessionStore::LoadResult::kRead);
    ASSERT_NE(again.Find("/home/u/a b/prog.hex"), nullptr);
    EXPECT_EQ(*again.Find("/home/u/a b/prog.hex"), RichSession());
    ASSERT_NE(again.Find("/tmp/empty.hex"), nullptr);
    EXPECT_EQ(*again.Find("/tmp/empty.hex"), ProgramSession{});
    // Paths are matched whole, so a mere prefix of a stored path finds nothing.
    EXPECT_EQ(again.Find("/home/u/a b/prog"), nullptr);
    // Equal text shows that the order of the programs survives as well, which a lookup by path
    // cannot tell.
    EXPECT_EQ(again.Text(), store.Text());
}

TEST(SessionStore, TheMostRecentProgramsAreKept) {
    CSessionStore store;
    // The <= puts one program more than the store holds, so exactly the first is pushed out.
    for (std::size_t i = 0; i <= CSessionStore::kMaxPrograms; ++i) {
        ProgramSession s;
        s.m_watches = {std::to_string(i)};
        store.Put("/p" + std::to_string(i) + ".hex", s);
    }
    EXPECT_EQ(store.Find("/p0.hex"), nullptr); // the oldest went
    ASSERT_NE(store.Find("/p1.hex"), nullptr);
    ProgramSession newer;
    newer.m_watches = {"new"};
    // Putting a known path moves it to the front without using another place. That leaves /p2.hex
    // as the oldest, and /q.hex then pushes it out.
    store.Put("/p1.hex", newer); // again: replaced, and now the most recent
    store.Put("/q.hex", ProgramSession{});
    ASSERT_NE(store.Find("/p1.hex"), nullptr);
    EXPECT_EQ(store.Find("/p1.hex")->m_watches, std::vector<std::string>{"new"});
    EXPECT_EQ(store.Find("/p2.hex"), nullptr);
    // The newest program comes first. Comparing the position with the length of the header proves
    // that the two lines follow it directly, with nothing in between.
    EXPECT_EQ(store.Text().find("program\t/q.hex\nprogram\t/p1.hex\n"),
              std::string("Zandrel-Sitzungen 1\n").size());
}

TEST(SessionStore, ADamagedFileGivesNoSessionsAndIsReplacedAtTheNextSave) {
    const std::string good = "Zandrel-Sitzungen 1\nprogram\t/a.hex\nwatch\tx\n";
    // Each text breaks one rule, among them a wrong or missing version line, a window of width 0
    // or with a number missing, an address above FFFF, line number 0, an empty file or program
    // name, a missing field, a cut or unknown escape and an unknown record.
    const char* damaged[] = {
        "",
        "Zandrel-Sitzungen 2\nprogram\t/a.hex\n",
        "program\t/a.hex\n",
        "Zandrel-Sitzungen 1\nwatch\tx\n", // a record before any program
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\nwindow\tsource\t1\t2\t0\t5\n",
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\nwindow\tsource\t1\t2\t3\n",
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\nwindow\tsource\t1\t2\t3\t99999999999\n",
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\naddress\t10000\t\t\t\n",
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\naddress\t80G4\t\t\t\n",
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\naddress\t-1\t\t\t\n",
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\nline\tx.c\t0\t\t\t\n",
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\nline\t\t3\t\t\t\n",
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\nfunction\tmain\t\t\n",
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\nwatch\tcut \\",
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\nwatch\t\\x\n",
        "Zandrel-Sitzungen 1\nprogram\t/a.hex\nbreakpoint\t8054\n",
        "Zandrel-Sitzungen 1\nprogram\t\n",
        "\x01\x02\xFF\xFE binary",
    };
    TempDir dir;
    const std::string path = dir.Path("zandrel.sessions");
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        // Valid records come first here, yet the whole file counts as damaged and /a.hex must not
        // be found: sessions are never taken over in part.
        dir.Write("zandrel.sessions", good + "\n" + text); // no blank line is a record
        CSessionStore store;
        EXPECT_EQ(store.Load(path), CSessionStore::LoadResult::kDamaged);
        EXPECT_EQ(store.Find("/a.hex"), nullptr);
        dir.Write("zandrel.sessions", text);
        EXPECT_EQ(store.Load(path), CSessionStore::LoadResult::kDamaged);
        // After kDamaged the store can still be filled and saved, and the file then holds exactly
        // its text.
        store.Put("/b.hex", ProgramSession{});
        EXPECT_EQ(store.Save(path), 1);
        EXPECT_EQ(dir.Read("zandrel.sessions"), store.Text());
    }
    dir.Write("zandrel.sessions", good);
    CSessionStore store;
    EXPECT_EQ(store.Load(path), CSessionStore::LoadResult::kRead);
    EXPECT_NE(store.Find("/a.hex"), nullptr);
}

TEST(SessionStore, WhatIsNoFileOfOursIsNeverReplaced) {
    TempDir dir;
    const std::string fifo = dir.Path("fifo.sessions");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // One byte above the limit is enough to make the file count as foreign.
    const std::string big =
        dir.Write("big.sessions", std::string(CSessionStore::kMaxFileSize + 1, 'x'));
    std::filesystem::create_directories(dir.Path("dir.sessions"));
    for (const std::string& path : {fifo, big, dir.Path("dir.sessions")}) {
        SCOPED_TRACE(path);
        CSessionStore store;
        EXPECT_EQ(store.Load(path), CSessionStore::LoadResult::kNotOurs);
        store.Put("/a.hex", ProgramSession{});
        // The refusal holds although the store now has a session to write.
        EXPECT_EQ(store.Save(path), -1);
    }
    // Only the big file is read back; reading the FIFO would wait for a writer.
    EXPECT_EQ(dir.Read("big.sessions").size(), CSessionStore::kMaxFileSize + 1);
}

TEST(SessionStore, AFailedWriteLeavesTheOldFile) {
    TempDir dir;
    const std::string path =
        dir.Write("zandrel.sessions", "Zandrel-Sitzungen 1\nprogram\t/a.hex\n");
    CSessionStore store;
    ASSERT_EQ(store.Load(path), CSessionStore::LoadResult::kRead);
    store.Put("/b.hex", RichSession());
    // Only the write is replaced, so the failure can come from nowhere else.
    const FileCalls full{SystemFileCalls().m_read, FullDiskWrite, SystemFileCalls().m_fsync};
    EXPECT_EQ(store.Save(path, full), -1);
    EXPECT_EQ(dir.Read("zandrel.sessions"), "Zandrel-Sitzungen 1\nprogram\t/a.hex\n");
}

TEST(SessionStore, LiesBesideTheSettings) {
    // A name without a directory stays relative, and otherwise the directory is kept and only the
    // ending changes.
    EXPECT_EQ(SessionPathBeside("zandrel.cfg"), "zandrel.sessions");
    EXPECT_EQ(SessionPathBeside("/home/u/.config/zandrel/zandrel.cfg"),
              "/home/u/.config/zandrel/zandrel.sessions");
}

} // namespace zandrel
