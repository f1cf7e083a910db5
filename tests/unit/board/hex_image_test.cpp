#include "hex_image.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace zandrel {

namespace {

TEST(HexImage, ReadsDataRecordsAndExtendedAddresses) {
    CHexImage image;
    std::string error;
    const std::string text = ":0300000002000EED\r\n"
                             ":02800000AABB19\n"
                             "\n"
                             ":020000020100FB\n" // segment 0100h: base 1000h
                             ":01000000FF00\n"   // lands at 1000h
                             ":0400000300000000F9\n"
                             ":00000001FF\n";
    ASSERT_EQ(image.Parse(text, "p.hex", error), 0) << error;
    EXPECT_EQ(image.bytes()[0x0000], 0x02);
    EXPECT_EQ(image.bytes()[0x0002], 0x0E);
    EXPECT_EQ(image.bytes()[0x8000], 0xAA);
    EXPECT_EQ(image.bytes()[0x8001], 0xBB);
    EXPECT_EQ(image.bytes()[0x1000], 0xFF);
    EXPECT_TRUE(image.present(0x1000));
    EXPECT_FALSE(image.present(0x0003));
    EXPECT_EQ(image.lowest(), 0x0000u);
    EXPECT_EQ(image.highest(), 0x8001u);
}

TEST(HexImage, RejectsMalformedFilesNamingTheLine) {
    struct Row {
        const char* text;
        const char* message;
    };
    const Row rows[] = {
        {":0300000002000EEE\n:00000001FF\n", "Zeile 1: Prüfsummenfehler"},
        {":00000001FF\n:0100000000FF\n", "Zeile 2: Daten nach dem Endesatz"},
        {"0300000002000EED\n", "Zeile 1: Satz beginnt nicht mit „:“"},
        {":0300000002000EE\n", "Zeile 1: Satz hat eine falsche Länge"},
        {":030000000200XXED\n", "Zeile 1: ungültiges Zeichen"},
        {":0400000002000EEC\n", "Zeile 1: Satzlänge passt nicht"},
        {":02FFFF00AABB9B\n:00000001FF\n", "Zeile 1: Daten liegen über FFFFh"},
        {":020000040001F9\n", "Zeile 1: Daten liegen über FFFFh"},
        {":0300000002000EED\n", "Endesatz fehlt"},
        {":00000001FF\n", "enthält keine Daten"},
        {":00000006FA\n", "unbekannter Satztyp"},
        {"", "Endesatz fehlt"},
    };
    for (const Row& r : rows) {
        CHexImage image;
        std::string error;
        EXPECT_EQ(image.Parse(r.text, "p.hex", error), -1) << r.text;
        EXPECT_NE(error.find(r.message), std::string::npos) << r.text << " -> " << error;
        EXPECT_EQ(error.rfind("p.hex", 0), 0u) << error;
    }
}

TEST(HexImage, MissingFile) {
    CHexImage image;
    std::string error;
    EXPECT_EQ(image.Load("/nonexistent/mon.hex", error), -1);
    EXPECT_NE(error.find("„/nonexistent/mon.hex“ lässt sich nicht öffnen"), std::string::npos);
}

TEST(HexImage, RefusesWhatIsNoRegularFileAndWhatIsTooLarge) {
    TempDir dir;
    const std::string fifo = dir.Path("fifo.hex");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    for (const std::string& path : {std::string("/dev/zero"), fifo, dir.Dir()}) {
        CHexImage image;
        std::string error;
        EXPECT_EQ(image.Load(path, error), -1);
        EXPECT_EQ(error, "„" + path + "“ lässt sich nicht öffnen (keine gewöhnliche Datei)");
    }
    // Blank lines are allowed, so only the size tells this one apart.
    const std::string limit(CHexImage::kMaxFileBytes, '\n');
    for (const std::size_t size : {CHexImage::kMaxFileBytes, CHexImage::kMaxFileBytes + 1}) {
        const std::string path =
            dir.Write("big.hex", limit + std::string(size - limit.size(), '\n'));
        CHexImage image;
        std::string error;
        EXPECT_EQ(image.Load(path, error), -1);
        EXPECT_EQ(error, size > CHexImage::kMaxFileBytes
                             ? "„" + path + "“ ist zu groß für ein Abbild von 64 KB"
                             : path + ": Endesatz fehlt");
    }
}

} // namespace

} // namespace zandrel
