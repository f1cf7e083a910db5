#include "debug/cdb_reader.h"
#include "debug/listing_addresses.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace zandrel {

namespace {

// Cut from the relocated listing of a small program: a bit at bit address 0, a data byte whose
// area offset (0002) differs from its linked address (23h), a function, a line record.
constexpr const char* kListing = "                                    421 \t.area BSEG    (BIT)\n"
                                 "                           000000   422 G$alarm$0_0$0==.\n"
                                 "      000000                        423 _alarm::\n"
                                 "      000000                        424 \t.ds 1\n"
                                 "                           000002   430 Fprog$count$0_0$0==.\n"
                                 "      000023                        431 _count::\r\n"
                                 "                           000001   432 G$flag$0_0$0==.\n"
                                 "      000001                        433 _flag::\n"
                                 "                           000000   440 G$main$0$0 ==.\n"
                                 "      008010                        441 _main:\n"
                                 "                           000010   442 C$prog.c$12$1_0$2 ==.\n"
                                 "                           000003   450 G$odd$0_0$0==.\n"
                                 "                                    451 ; no label follows\n"
                                 "                           000004   452 G$far$0_0$0==.\n"
                                 "      123456                        453 _far::\n"
                                 "                           000005   454 Gbad$name$0_0$0==.\n"
                                 "      000005                        455 _bad::\n"
                                 "                           000006   456 G$x$y$0==.\n"
                                 "      000006                        457 _x::\n";

TEST(ListingAddresses, GivesTheLinkedAddressOfEveryNameTheDebugFileLacks) {
    // flag has its record already; the rest are no names, no labels or out of range.
    EXPECT_EQ(ListingAddressRecords(kListing, "S:G$flag$0_0$0({1}SB0$1:U),H,0,0\n"
                                              "L:G$flag$0_0$0:1\n"),
              "L:G$alarm$0_0$0:0\nL:Fprog$count$0_0$0:23\n");
    EXPECT_EQ(ListingAddressRecords(kListing, "L:G$flag$0_0$0:1"),
              "L:G$alarm$0_0$0:0\nL:Fprog$count$0_0$0:23\n");
    EXPECT_EQ(ListingAddressRecords("", ""), "");
    EXPECT_EQ(ListingAddressRecords("G$alarm$0_0$0==.\n_alarm::", ""), "");
}

TEST(ListingAddresses, GivesAnUnsignedTypeOfItsSizeToEveryLocalTheCompilerLeftUntyped) {
    constexpr const char* listing =
        "                                    395 \t.area\tOSEG    (OVR,DATA)\n"
        "                           000000   396 Lprog.f$a$1_0$5==.\n"
        "      000009                        397 _f_PARM_2:\n"
        "      000009                        398 \t.ds 1\n"
        "                           000001   399 Lprog.f$b$1_0$6==.\n"
        "      00000A                        400 _f_b_65536_6:\n"
        "      00000A                        401 \t.ds 4\n"
        "                           000005   402 Lprog.f$typed$1_0$7==.\n"
        "      00000E                        403 _f_typed_65536_7:\n"
        "      00000E                        404 \t.ds 2\n"
        "                           000007   405 G$glob$0_0$0==.\n"
        "      000010                        406 _glob::\n"
        "      000010                        407 \t.ds 1\n"
        "                                    410 \t.area ISEG    (DATA)\n"
        "                           000000   411 Lprog.f$i$1_0$8==.\n"
        "      000080                        412 _f_i_65536_8:\n"
        "      000080                        413 \t.ds 3\n"
        "                                    420 \t.area BSEG    (BIT)\n"
        "                           000000   421 Lprog.f$bit$1_0$9==.\n"
        "      000000                        422 _f_bit_65536_9:\n"
        "      000000                        423 \t.ds 1\n"
        "                                    430 \t.area XSEG    (XDATA)\n"
        "                           000000   431 Lprog.f$x$1_0$10==.\n"
        "      000100                        432 _f_x_65536_10:\n"
        "      000100                        433 \t.ds 2\n"
        "                           000002   434 Lprog.f$nolabel$1_0$11==.\n"
        "      000102                        435 \t.ds 2\n";
    // typed has its record; a global and a bit are left alone. A name without its label gets
    // its record too: the linker's record places it, or the variables say that nothing does.
    EXPECT_EQ(ListingUntypedRecords(listing, "S:Lprog.f$typed$1_0$7({2}SI:S),E,0,0\n"),
              "U:Lprog.f$a$1_0$5({1}SC:U),E,0,0\n"
              "U:Lprog.f$b$1_0$6({4}SL:U),E,0,0\n"
              "U:Lprog.f$i$1_0$8({3}DA3d,SC:U),G,0,0\n"
              "U:Lprog.f$x$1_0$10({2}SI:U),F,0,0\n"
              "U:Lprog.f$nolabel$1_0$11({2}SI:U),F,0,0\n");
}

TEST(ListingAddresses, TheListingBesideTheDebugFilePlacesABitVariable) {
    TempDir dir;
    const std::string cdb = dir.Write("prog.cdb", "M:prog\n"
                                                  "S:G$alarm$0_0$0({1}SB0$1:U),H,0,0\n"
                                                  "S:G$flag$0_0$0({1}SB0$1:U),H,0,0\n"
                                                  "S:Fprog$count$0_0$0({1}SC:U),E,0,0\n"
                                                  "L:G$flag$0_0$0:7\n");
    CDebugInfo info;
    ASSERT_EQ(CCdbReader::ReadFile(cdb, info), 1);
    EXPECT_FALSE(info.FindVariable("alarm", 0)->hasAddress);

    dir.Write("prog.rst", kListing);
    ASSERT_EQ(CCdbReader::ReadFile(cdb, info), 1);
    EXPECT_EQ(info.skippedRecords, 0);
    const struct {
        const char* name;
        std::uint16_t address;
    } cases[] = {{"alarm", 0x00}, {"flag", 0x07}, {"count", 0x23}};
    for (const auto& c : cases) {
        const CdbSymbol* s = info.FindVariable(c.name, 0);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_TRUE(s->hasAddress) << c.name;
        EXPECT_EQ(s->address, c.address) << c.name;
    }

    // A listing that is no listing changes nothing and reports nothing; a FIFO in the place of
    // the listing or the map is not opened, so nothing waits for a writer.
    dir.Write("prog.rst", std::string(4096, '\0') + "G$alarm$0_0$0==.\n\xff\xfe::\n");
    ASSERT_EQ(CCdbReader::ReadFile(cdb, info), 1);
    EXPECT_EQ(info.skippedRecords, 0);
    EXPECT_FALSE(info.FindVariable("alarm", 0)->hasAddress);
    std::filesystem::remove(dir.Path("prog.rst"));
    ASSERT_EQ(mkfifo(dir.Path("prog.rst").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.Path("prog.map").c_str(), 0600), 0);
    ASSERT_EQ(CCdbReader::ReadFile(cdb, info), 1);
    EXPECT_FALSE(info.FindVariable("alarm", 0)->hasAddress);
    EXPECT_TRUE(info.FindVariable("flag", 0)->hasAddress);
}

} // namespace

} // namespace zandrel
