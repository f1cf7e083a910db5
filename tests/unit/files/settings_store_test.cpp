/*
 * Exercises a line-based key=value store that keeps lines it cannot interpret and changes only
 * those of the key being set or removed. The first tests stay in memory, going from FromText
 * through Get, Set and Remove to Text, while the later ones put Load and Save around the same
 * steps in a temporary directory. What Load met decides what Save may do: a missing file may be
 * created, but one that could not be read has to stay as it is. Load and Save report 1 for success
 * and -1 for failure.
 */
#include "files/settings_store.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace zandrel {

namespace {
// Takes the place of write in FileCalls and fails at the first call with errno set, as the system
// call does, so a full disk needs no real one.
long FullDiskWrite(int, const void*, std::size_t) {
    errno = ENOSPC;
    return -1;
}
} // namespace

TEST(SettingsStore, ReadsKeysAtTheirFirstLineAndKeepsEveryLine) {
    // Mixes CR LF, bare LF and a last line without an end; Text() is expected to give LF
    // throughout and to close the last line.
    const std::string text = "# notes\r\nbaud=57600\r\nsession.1=/home/a b/x.cdb\n"
                             "junk without equals\n=empty key\nbaud=9600\nodd==x\nlast=no newline";
    const CSettingsStore store = CSettingsStore::FromText(text);
    struct Case {
        const char* key;
        std::optional<std::string> want;
    };
    // Only the first '=' splits a line, so "odd==x" yields "=x". The second baud line is kept in
    // the text but never read.
    const Case cases[] = {
        {"baud", "57600"},
        {"session.1", "/home/a b/x.cdb"},
        {"odd", "=x"},
        {"", "empty key"},
        {"last", "no newline"},
        {"junk without equals", {}},
        {"# notes", {}},
        {"Baud", {}},
        {"bau", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.Get(c.key), c.want) << c.key;
    }
    EXPECT_EQ(store.Text(), "# notes\nbaud=57600\nsession.1=/home/a b/x.cdb\njunk without "
                            "equals\n=empty key\nbaud=9600\nodd==x\nlast=no newline\n");
}

TEST(SettingsStore, SetReplacesTheFirstLineDropsRepeatsAndAppendsNewKeys) {
    // With a on three lines, Set writes into the first and drops the other two, so no older value
    // can surface later.
    CSettingsStore store = CSettingsStore::FromText("a=1\nkeep=me\na=2\n# c\na=3\n");
    EXPECT_TRUE(store.Set("a", "x=y"));
    EXPECT_TRUE(store.Set("new", ""));
    EXPECT_EQ(store.Text(), "a=x=y\nkeep=me\n# c\nnew=\n");
    EXPECT_EQ(store.Get("new"), "");
    store.Remove("a");
    store.Remove("absent");
    EXPECT_EQ(store.Text(), "keep=me\n# c\nnew=\n");
}

TEST(SettingsStore, RefusesWhatCannotBeALine) {
    CSettingsStore store = CSettingsStore::FromText("k=v\n");
    // Such keys would not read back as written: key "a=b" with value v gives "a=b=v", which is key
    // a with value "b=v".
    for (const char* key : {"", "a=b", "a\nb", "a\rb"}) {
        EXPECT_FALSE(store.Set(key, "v")) << key;
    }
    EXPECT_FALSE(store.Set("k", "two\nlines"));
    EXPECT_FALSE(store.Set("k", "cr\r"));
    EXPECT_EQ(store.Text(), "k=v\n");
}

TEST(SettingsStore, NumbersOnlyWhenWholeDecimalAndInRange) {
    const CSettingsStore store =
        CSettingsStore::FromText("ok=115200\nneg=-3\nsp= 5\ntail=5x\nbig=99999999999999999999\n"
                                 "hex=0x10\nempty=\nlow=1199\n");
    EXPECT_EQ(store.GetNumber("ok", 1, 200000), 115200);
    EXPECT_EQ(store.GetNumber("neg", -5, 5), -3);
    // The 5 in "sp" would be in range, so it is the blank alone that rules it out.
    for (const char* key : {"sp", "tail", "big", "hex", "empty", "missing"}) {
        EXPECT_EQ(store.GetNumber(key, -1000, 1000), std::nullopt) << key;
    }
    // A number out of range is not clamped: 1199 gives no value rather than 1200.
    EXPECT_EQ(store.GetNumber("low", 1200, 200000), std::nullopt);
}

TEST(SettingsStore, AFileRoundTripsWithTheKeysOfOthers) {
    TempDir dir;
    const std::string path = dir.Write("zandrel.ini", "simulator=1\nbaud=19200\n");
    CSettingsStore store;
    ASSERT_EQ(store.Load(path), 1);
    store.Set("baud", "115200");
    ASSERT_EQ(store.Save(path), 1);
    EXPECT_EQ(dir.Read("zandrel.ini"), "simulator=1\nbaud=115200\n");

    CSettingsStore fresh;
    EXPECT_EQ(fresh.Load(dir.Path("missing.ini")), -1);
    fresh.Set("a", "b");
    EXPECT_EQ(fresh.Save(dir.Path("missing.ini")), 1);
    EXPECT_EQ(dir.Read("missing.ini"), "a=b\n");
}

TEST(SettingsStore, WhatItCouldNotReadItNeverReplaces) {
    TempDir dir;
    const std::string big =
        dir.Write("big.ini", std::string(CSettingsStore::kMaxFileSize + 1, 'x'));
    const std::string fifo = dir.Path("fifo.ini");
    // Opening a FIFO for reading normally waits for a writer, so a Load that did so would hang
    // here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.Path("dir.ini").c_str(), 0700), 0);
    for (const std::string& path : {big, fifo, dir.Path("dir.ini")}) {
        CSettingsStore store;
        EXPECT_EQ(store.Load(path), -1) << path;
        EXPECT_EQ(store.Get("x"), std::nullopt);
        store.Set("baud", "57600");
        EXPECT_EQ(store.Save(path), -1) << path;
    }
    EXPECT_EQ(dir.Read("big.ini").size(), CSettingsStore::kMaxFileSize + 1);
}

TEST(SettingsStore, AFullDiskLeavesTheOldFile) {
    TempDir dir;
    const std::string path = dir.Write("zandrel.ini", "baud=57600\n");
    CSettingsStore store;
    ASSERT_EQ(store.Load(path), 1);
    store.Set("baud", "115200");
    // Only the write call is replaced; reading and fsync remain the system's.
    const FileCalls full{SystemFileCalls().m_read, FullDiskWrite, SystemFileCalls().m_fsync};
    EXPECT_EQ(store.Save(path, full), -1);
    EXPECT_EQ(dir.Read("zandrel.ini"), "baud=57600\n");
}

TEST(SettingsStore, LiesBesideTheConfiguration) {
    EXPECT_EQ(SettingsPathBeside("zandrel.cfg"), "zandrel.ini");
    EXPECT_EQ(SettingsPathBeside("/home/u/.config/zandrel/zandrel.cfg"),
              "/home/u/.config/zandrel/zandrel.ini");
    EXPECT_EQ(SettingsPathBeside("/opt/z/bin/zandrel.cfg"), "/opt/z/bin/zandrel.ini");
}

} // namespace zandrel
