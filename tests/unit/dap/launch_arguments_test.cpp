#include "dap/launch_arguments.h"
#include "debug/sim_target.h"
#include "debug/target_connection.h"
#include "link/target_link.h"
#include "sim/simulator.h"

#include "temp_dir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zandrel {

namespace {
using json = nlohmann::json;

TEST(DapLaunchArguments, DefaultsAndChoices) {
    TempDir dir;
    const std::string hex = dir.Write("p.hex", ":00000001FF\n");
    struct Case {
        json given;
        int baud;
        int baudIndex;
        int controller;
        bool virtualBoard;
        std::string port;
    };
    const Case cases[] = {
        {json::object(), 2400, 2, 1, false, "COM1"},
        {{{"controller", "80535"}}, 9600, 4, 3, false, "COM1"},
        {{{"controller", 8052}, {"baud", "19200"}}, 19200, 5, 2, false, "COM1"},
        {{{"controller", 8052}, {"baud", 115200}}, 115200, 7, 2, false, "COM1"},
        {{{"baud", "57600"}, {"board", "virtual"}}, 57600, 6, 1, true, "COM1"},
        {{{"baud", 1200}, {"board", "virtual"}, {"port", "com3"}}, 1200, 1, 1, true, "com3"},
        {{{"port", "/dev/ttyUSB0"}, {"controller", "8051"}}, 2400, 2, 1, false, "/dev/ttyUSB0"},
    };
    for (const Case& c : cases) {
        json given = c.given;
        given["program"] = hex;
        LaunchArguments args;
        ASSERT_EQ(CheckLaunchArguments(given, args), "") << given.dump();
        EXPECT_EQ(args.m_baud, c.baud) << given.dump();
        EXPECT_EQ(args.m_baudIndex, c.baudIndex) << given.dump();
        EXPECT_EQ(static_cast<int>(args.m_chip), c.controller) << given.dump();
        EXPECT_EQ(args.m_virtualBoard, c.virtualBoard) << given.dump();
        EXPECT_EQ(args.m_port, c.port) << given.dump();
        EXPECT_TRUE(args.m_download);
        EXPECT_FALSE(args.m_stopOnEntry);
    }
    LaunchArguments args;
    ASSERT_EQ(CheckLaunchArguments({{"program", hex},
                                    {"download", false},
                                    {"stopOnEntry", true},
                                    {"boardArgs", {"--unthrottled"}}},
                                   args),
              "");
    EXPECT_FALSE(args.m_download);
    EXPECT_TRUE(args.m_stopOnEntry);
    EXPECT_EQ(args.m_boardArgs, std::vector<std::string>{"--unthrottled"});
    EXPECT_FALSE(args.m_coverage);
    // A file to write at the end counts from the start.
    LaunchArguments counted;
    ASSERT_EQ(
        CheckLaunchArguments(
            {{"program", hex}, {"board", "simulator"}, {"callgrind", "p.callgrind"}}, counted),
        "");
    EXPECT_TRUE(counted.m_coverage);
    EXPECT_EQ(counted.m_historyMb, 0);
    LaunchArguments budget;
    ASSERT_EQ(CheckLaunchArguments(
                  {{"program", hex}, {"board", "simulator"}, {"historyMB", "1024"}}, budget),
              "");
    EXPECT_EQ(budget.m_historyMb, 1024);
    EXPECT_EQ(counted.m_callgrind, "p.callgrind");
    EXPECT_EQ(counted.m_lcov, "");
}

TEST(DapLaunchArguments, WrongValuesSayWhat) {
    TempDir dir;
    const std::string hex = dir.Write("p.hex", ":00000001FF\n");
    const std::pair<json, const char*> cases[] = {
        {json::array(), "Startargumente fehlen"},
        {{{"program", 5}}, "„program“ fehlt"},
        {{{"program", hex}, {"baud", 9601}}, "Baudrate „9601“"},
        {{{"program", hex}, {"baud", "fast"}}, "Baudrate „\"fast\"“"},
        {{{"program", hex}, {"controller", 8048}}, "Controller „8048“"},
        {{{"program", hex}, {"port", "COM5"}}, "Schnittstelle „COM5“"},
        {{{"program", hex}, {"port", 1}}, "„port“ muss"},
        {{{"program", hex}, {"download", 1}}, "„download“ muss true oder false sein"},
        {{{"program", hex}, {"boardArgs", {1}}}, "„boardArgs“ muss"},
        {{{"program", dir.Dir()}}, "Datei kann nicht geöffnet werden: "},
        {{{"program", hex}, {"board", "simulator"}, {"lcov", ""}}, "„lcov“ muss der Pfad"},
        {{{"program", hex}, {"board", "simulator"}, {"callgrind", 1}}, "„callgrind“ muss"},
        {{{"program", hex}, {"board", "simulator"}, {"coverage", "ja"}}, "„coverage“ muss true"},
        {{{"program", hex}, {"board", "simulator"}, {"historyMB", 0}},
         "„historyMB“ muss eine Zahl von 1 bis 65536"},
        {{{"program", hex}, {"board", "simulator"}, {"historyMB", "viel"}}, "„historyMB“ muss"},
        {{{"program", hex}, {"historyMB", 100}}, "„historyMB“ gilt nur im Simulator"},
        // Only the simulator counts.
        {{{"program", hex}, {"lcov", "a.info"}}, "zählen im Simulator"},
        {{{"program", hex}, {"board", "virtual"}, {"coverage", true}}, "zählen im Simulator"},
    };
    for (const auto& [given, message] : cases) {
        LaunchArguments args;
        const std::string error = CheckLaunchArguments(given, args);
        EXPECT_NE(error.find(message), std::string::npos) << given.dump() << " -> " << error;
    }
}

TEST(DapLaunchArguments, TheHistoryBudgetReachesTheSimulator) {
    TempDir dir;
    for (const std::size_t bytes : {std::size_t{0}, std::size_t{8} << 20}) {
        CTargetConnection connection;
        TargetChoice choice;
        choice.m_kind = TargetChoice::Kind::kSimulator;
        choice.m_historyBytes = bytes;
        std::vector<std::string> notes;
        bool noAnswer = false;
        ASSERT_EQ(connection.Open(choice, dir.Dir() + "/", notes, noAnswer), "");
        ASSERT_NE(connection.Simulator(), nullptr);
        EXPECT_EQ(connection.Simulator()->Simulator().History().Budget(),
                  bytes != 0 ? bytes : SimOptions{}.m_historyBytes);
    }
}

TEST(DapLaunchArguments, ComPorts) {
    EXPECT_EQ(ComPortNumber("COM1"), 1);
    EXPECT_EQ(ComPortNumber("com4"), 4);
    EXPECT_EQ(ComPortNumber("COM0"), 0);
    EXPECT_EQ(ComPortNumber("COM5"), 0);
    EXPECT_EQ(ComPortNumber("COM10"), 0);
    EXPECT_EQ(ComPortNumber("/dev/ttyS0"), 0);
}
} // namespace

} // namespace zandrel
