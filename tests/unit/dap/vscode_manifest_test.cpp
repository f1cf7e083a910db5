// The VS Code manifest describes what the adapter reads, and its configurations pass the
// adapter's own checks.
#include "dap/launch_arguments.h"

#include "temp_dir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace zandrel {

namespace {
using json = nlohmann::json;

json Debugger() {
    std::ifstream in(std::string(ZANDREL_SOURCE_DIR) + "/editors/vscode/package.json");
    const json manifest = json::parse(in);
    return manifest["contributes"]["debuggers"][0];
}

TEST(DapVscodeManifest, DescribesEveryLaunchAttribute) {
    const json debugger = Debugger();
    EXPECT_EQ(debugger["type"], "zandrel");
    const json& properties = debugger["configurationAttributes"]["launch"]["properties"];
    std::set<std::string> described;
    for (const auto& [key, property] : properties.items()) {
        described.insert(key);
        EXPECT_FALSE(property.value("description", "").empty()) << key;
    }
    const auto& keys = LaunchArgumentKeys();
    EXPECT_EQ(described, std::set<std::string>(keys.begin(), keys.end()));
}

TEST(DapVscodeManifest, ConfigurationsAndChoicesPassTheAdapter) {
    TempDir dir;
    const std::string hex = dir.Write("main.ihx", ":00000001FF\n");
    const json debugger = Debugger();
    std::vector<json> configurations(debugger["initialConfigurations"].begin(),
                                     debugger["initialConfigurations"].end());
    for (const json& snippet : debugger["configurationSnippets"]) {
        configurations.push_back(snippet["body"]);
    }
    ASSERT_GE(configurations.size(), 3u);
    for (json configuration : configurations) {
        EXPECT_EQ(configuration["type"], "zandrel");
        EXPECT_EQ(configuration["request"], "launch");
        configuration["program"] = hex;
        LaunchArguments args;
        EXPECT_EQ(CheckLaunchArguments(configuration, args), "") << configuration.dump();
    }
    const json& properties = debugger["configurationAttributes"]["launch"]["properties"];
    for (const char* key : {"baud", "controller", "board"}) {
        for (const json& choice : properties[key]["enum"]) {
            LaunchArguments args;
            EXPECT_EQ(CheckLaunchArguments({{"program", hex}, {key, choice}}, args), "")
                << key << " " << choice;
        }
    }
}
TEST(DapVscodeManifest, TheReadmeLaunchJsonPassesTheAdapter) {
    std::ifstream in(std::string(ZANDREL_SOURCE_DIR) + "/README.md");
    const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t section = readme.find("## VS Code");
    ASSERT_NE(section, std::string::npos);
    const std::size_t start = readme.find("```json\n", section);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = readme.find("```", start + 8);
    const json launch = json::parse(readme.substr(start + 8, end - start - 8));
    TempDir dir;
    for (json configuration : launch["configurations"]) {
        EXPECT_EQ(configuration["type"], "zandrel");
        const std::string program = configuration["program"];
        EXPECT_TRUE(program.starts_with("${workspaceFolder}/build/bin/examples/")) << program;
        configuration["program"] = dir.Write("p.hex", ":00000001FF\n");
        LaunchArguments args;
        EXPECT_EQ(CheckLaunchArguments(configuration, args), "") << configuration.dump();
    }
}
} // namespace

} // namespace zandrel
