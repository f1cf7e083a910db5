#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zandrel {

namespace {

CommandLineResult Parse(std::vector<const char*> args, BoardSettings& settings, std::string& text) {
    args.insert(args.begin(), "zandrel-board");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), settings, text);
}

TEST(CommandLine, DefaultsAreThe8031At2400BaudOnCom1) {
    BoardSettings s;
    std::string text;
    ASSERT_EQ(Parse({}, s, text), CommandLineResult::kRun);
    EXPECT_EQ(s.chip, ChipType::k8051);
    EXPECT_EQ(s.baud, 2400);
    EXPECT_EQ(s.linkName, "COM1");
    EXPECT_TRUE(s.linkDir.empty());
    EXPECT_TRUE(s.monitorPath.empty());
    EXPECT_FALSE(s.unthrottled);
    EXPECT_FALSE(s.loopback);
    EXPECT_EQ(s.ramBytes, 32768u);
    EXPECT_FALSE(s.batch());
}

TEST(CommandLine, ReadsEveryOptionInShortLongAndSeparateForms) {
    BoardSettings s;
    std::string text;
    ASSERT_EQ(Parse({"-t", "8052", "--baud=9600", "-m/x/mon.hex", "--port", "COM3", "-d", "/tmp",
                     "-ul", "--ram=8K", "--ram-fault=9012", "--ram-fault", "A000:0F:05"},
                    s, text),
              CommandLineResult::kRun)
        << text;
    EXPECT_EQ(s.chip, ChipType::k8052);
    EXPECT_EQ(s.baud, 9600);
    EXPECT_EQ(s.monitorPath, "/x/mon.hex");
    EXPECT_EQ(s.linkName, "COM3");
    EXPECT_EQ(s.linkDir, "/tmp");
    EXPECT_TRUE(s.unthrottled);
    EXPECT_TRUE(s.loopback);
    EXPECT_EQ(s.ramBytes, 8192u);
    ASSERT_EQ(s.faults.size(), 2u);
    EXPECT_EQ(s.faults[0].address, 0x9012);
    EXPECT_EQ(s.faults[0].stuckMask, 0xFF);
    EXPECT_EQ(s.faults[0].stuckValue, 0x00);
    EXPECT_EQ(s.faults[1].address, 0xA000);
    EXPECT_EQ(s.faults[1].stuckMask, 0x0F);
    EXPECT_EQ(s.faults[1].stuckValue, 0x05);
}

TEST(CommandLine, TypesAndTheirMonitorImages) {
    struct Row {
        const char* type;
        const char* baud;
        ChipType chip;
        const char* image;
    };
    const Row rows[] = {
        {"8031", nullptr, ChipType::k8051, "mon5124.hex"},
        {"8031", "1200", ChipType::k8051, "mon5112.hex"},
        {"8052", "19200", ChipType::k8052, "mon5119.hex"},
        {"8051", "4800", ChipType::k8051, "mon5148.hex"},
        {"8032", "9600", ChipType::k8052, "mon5196.hex"},
        {"8052", "2400", ChipType::k8052, "mon5124.hex"},
        {"80535", nullptr, ChipType::k80535, "mon535.hex"},
        {"80535", "9600", ChipType::k80535, "mon535.hex"},
        {"8051", "57600", ChipType::k8051, "mon5157.hex"},
        {"8052", "57600", ChipType::k8052, "mon5157.hex"},
        {"8032", "115200", ChipType::k8052, "mon5211.hex"},
    };
    for (const Row& r : rows) {
        BoardSettings s;
        std::string text;
        std::vector<const char*> args = {"--type", r.type};
        if (r.baud) {
            args.push_back("--baud");
            args.push_back(r.baud);
        }
        ASSERT_EQ(Parse(args, s, text), CommandLineResult::kRun) << r.type << ": " << text;
        EXPECT_EQ(s.chip, r.chip) << r.type;
        EXPECT_EQ(DefaultMonitorName(s.chip, s.baud), r.image) << r.type;
    }
}

TEST(CommandLine, BatchOptions) {
    BoardSettings s;
    std::string text;
    ASSERT_EQ(
        Parse({"--batch", "p.hex", "--start=8000h", "--stop", "0x8123", "--cycles=5000"}, s, text),
        CommandLineResult::kRun)
        << text;
    EXPECT_TRUE(s.batch());
    EXPECT_EQ(s.start, 0x8000);
    EXPECT_TRUE(s.stopGiven);
    EXPECT_EQ(s.stop, 0x8123);
    EXPECT_EQ(s.cycleLimit, 5000u);

    ASSERT_EQ(Parse({"--trace", "spur.txt", "--trace-limit=20"}, s, text), CommandLineResult::kRun)
        << text;
    EXPECT_EQ(s.tracePath, "spur.txt");
    EXPECT_EQ(s.traceLimit, 20u);

    ASSERT_EQ(Parse({"--stimuli", "ein.txt"}, s, text), CommandLineResult::kRun) << text;
    EXPECT_EQ(s.stimuliPath, "ein.txt");
}

TEST(CommandLine, HelpAndVersion) {
    BoardSettings s;
    std::string text;
    EXPECT_EQ(Parse({"--help"}, s, text), CommandLineResult::kHelp);
    EXPECT_NE(text.find("Aufruf: zandrel-board"), std::string::npos);
    EXPECT_NE(text.find("--loopback"), std::string::npos);
    EXPECT_EQ(Parse({"-t", "8052", "-h"}, s, text), CommandLineResult::kHelp);
    EXPECT_EQ(Parse({"--version"}, s, text), CommandLineResult::kHelp);
    EXPECT_NE(text.find("zandrel-board"), std::string::npos);
}

TEST(CommandLine, BadInputGetsAGermanMessage) {
    struct Row {
        std::vector<const char*> args;
        const char* message;
    };
    const Row rows[] = {
        {{"-x"}, "unbekannte Option „-x“"},
        {{"--foo"}, "unbekannte Option „--foo“"},
        {{"--unthrottled=1"}, "nimmt keinen Wert"},
        {{"datei.hex"}, "überzähliges Argument „datei.hex“"},
        {{"--type"}, "braucht einen Wert"},
        {{"-t", "8033"}, "Controller-Typ „8033“ unbekannt"},
        {{"--baud=600"},
         "Baudrate „600“ nicht möglich (erlaubt: 1200, 2400, 4800, 9600, 19200, 57600, 115200)"},
        {{"--baud=38400"}, "Baudrate „38400“ nicht möglich"},
        {{"-t", "80535", "-b", "2400"}, "der 80535-Monitor arbeitet nur mit 9600 Baud"},
        {{"-t", "80535", "-b", "1200"}, "nur mit 9600 Baud"},
        {{"-t", "80535", "-b", "115200"}, "nur mit 9600 Baud"},
        {{"-t", "8051", "-b", "115200"},
         "115200 Baud gibt nur der Monitor des 8032/8052 (Timer 2)"},
        {{"-b", "115200"}, "nur der Monitor des 8032/8052"},
        {{"--port=a/b"}, "Name der Verknüpfung „a/b“ ungültig"},
        {{"--port="}, "Name der Verknüpfung „“ ungültig"},
        {{"--ram=40K"}, "RAM-Größe „40K“ ungültig"},
        {{"--ram=1000"}, "RAM-Größe „1000“ ungültig"},
        {{"--ram=-1"}, "RAM-Größe „-1“ ungültig"},
        {{"--ram-fault=12345"}, "RAM-Fehler „12345“ ungültig"},
        {{"--ram-fault=9000:00"}, "RAM-Fehler „9000:00“ ungültig"},
        {{"--ram-fault=9000:1:2:3"}, "RAM-Fehler „9000:1:2:3“ ungültig"},
        {{"--batch=p.hex", "--start=G000"}, "Adresse „G000“ ungültig"},
        {{"--batch=p.hex", "--stop=10000"}, "Adresse „10000“ ungültig"},
        {{"--batch=p.hex", "--cycles=0"}, "Zyklenzahl „0“ ungültig"},
        {{"--batch=p.hex", "--cycles=12x"}, "Zyklenzahl „12x“ ungültig"},
        {{"--stop=8000"}, "gehören zu --batch"},
        {{"--trace-limit=5"}, "--trace-limit gehört zu --trace"},
        {{"--trace=spur.txt", "--trace-limit=0"}, "Zeilenzahl „0“ ungültig"},
        {{"--trace="}, "braucht einen Dateinamen"},
        {{"-l", "--trace=spur.txt"}, "--trace und --loopback schließen sich aus"},
        {{"--batch=p.hex", "-l"}, "schließen sich aus"},
        {{"--stimuli="}, "Option „--stimuli“ braucht einen Dateinamen"},
        {{"--stimuli"}, "braucht einen Wert"},
        {{"-l", "--stimuli=ein.txt"}, "--stimuli und --loopback schließen sich aus"},
    };
    for (const Row& r : rows) {
        BoardSettings s;
        std::string text;
        EXPECT_EQ(Parse(r.args, s, text), CommandLineResult::kError) << r.message;
        EXPECT_NE(text.find(r.message), std::string::npos) << "got: " << text;
    }
}

TEST(CommandLine, NineFaultsAreTooMany) {
    std::vector<const char*> args;
    const char* cells[] = {"9000", "9001", "9002", "9003", "9004", "9005", "9006", "9007", "9008"};
    for (const char* c : cells) {
        args.push_back("--ram-fault");
        args.push_back(c);
    }
    BoardSettings s;
    std::string text;
    EXPECT_EQ(Parse(args, s, text), CommandLineResult::kError);
    EXPECT_NE(text.find("höchstens 8"), std::string::npos);
}

} // namespace

} // namespace zandrel
