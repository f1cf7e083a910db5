// Where an installed program and a build tree find their data and their configuration.
#include "files/program_dir.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

namespace {

// Sets an environment variable for one test (each case runs in a process of its own, but
// the value must not leak into the next check of the same case).
class EnvValue {
public:
    EnvValue(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
            m_had = true;
        }
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~EnvValue() {
        if (m_had) {
            ::setenv(m_name, m_old.c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    EnvValue(const EnvValue&) = delete;
    EnvValue& operator=(const EnvValue&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// A package unpacked under root: usr/bin and usr/share/zandrel; a build tree beside it.
class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"usr/bin", "usr/sbin", "usr/share/zandrel", "build/bin"}) {
            std::filesystem::create_directories(m_root.Path(dir));
        }
    }
    std::string Dir(const char* relative) const { return m_root.Dir() + "/" + relative; }

    TempDir m_root;
};

TEST_F(InstalledTree, DataDirectoryOnlyBesideAnInstalledBinDirectory) {
    struct Case {
        const char* m_executableDir;
        const char* m_dataDir; // empty: not installed
    };
    const Case cases[] = {
        {"usr/bin/", "usr/share/zandrel/"},
        {"build/bin/", ""}, // a build tree has no share/zandrel beside bin
        {"usr/sbin/", ""},  // only bin itself
        {"usr/", ""},
        {"usr/bin", ""}, // the executable directory always ends in '/'
    };
    for (const Case& c : cases) {
        const std::string expected = c.m_dataDir[0] == '\0' ? "" : Dir(c.m_dataDir);
        EXPECT_EQ(InstalledDataDirOf(Dir(c.m_executableDir)), expected) << c.m_executableDir;
    }
    EXPECT_EQ(InstalledDataDirOf("bin/"), "");
    EXPECT_EQ(InstalledDataDirOf(""), "");
}

TEST_F(InstalledTree, InstalledProgramKeepsItsConfigurationInTheUserFolder) {
    const EnvValue xdg("XDG_CONFIG_HOME", m_root.Path("xdg").c_str());
    const ProgramDirs installed = ProgramDirsOf(Dir("usr/bin/"));
    EXPECT_EQ(installed.m_program, Dir("usr/share/zandrel/"));
    EXPECT_EQ(installed.m_config, m_root.Path("xdg") + "/zandrel/");

    // A build tree keeps everything in its own writable directory, as before.
    const ProgramDirs build = ProgramDirsOf(Dir("build/bin/"));
    EXPECT_EQ(build.m_program, Dir("build/bin/"));
    EXPECT_EQ(build.m_config, "");
}

TEST_F(InstalledTree, UnwritableProgramDirectoryKeepsItsConfigurationInTheUserFolder) {
    const EnvValue xdg("XDG_CONFIG_HOME", m_root.Path("xdg").c_str());
    const std::string dir = Dir("build/bin/");
    ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    if (::access(dir.c_str(), W_OK) == 0) {
        ::chmod(dir.c_str(), 0755);
        GTEST_SKIP() << "this user may write into any directory (root), so none is unwritable";
    }
    const ProgramDirs dirs = ProgramDirsOf(dir);
    ::chmod(dir.c_str(), 0755);
    EXPECT_EQ(dirs.m_program, dir);
    EXPECT_EQ(dirs.m_config, m_root.Path("xdg") + "/zandrel/");
}

TEST(UserConfigDir, FollowsXdgConfigHomeElseHome) {
    struct Case {
        const char* m_xdg; // nullptr: unset
        const char* m_home;
        const char* m_expected;
    };
    const Case cases[] = {
        {"/x/cfg", "/h", "/x/cfg/zandrel/"},
        {"/x/cfg/", "/h", "/x/cfg/zandrel/"},
        {"relative/cfg", "/h", "/h/.config/zandrel/"}, // relative values are ignored
        {"", "/h", "/h/.config/zandrel/"},
        {nullptr, "/h/", "/h/.config/zandrel/"},
    };
    for (const Case& c : cases) {
        const EnvValue xdg("XDG_CONFIG_HOME", c.m_xdg);
        const EnvValue home("HOME", c.m_home);
        EXPECT_EQ(UserConfigDir(), c.m_expected) << (c.m_xdg ? c.m_xdg : "(unset)");
    }
}

// LoadConfig reads the working directory's file while there is one, else the folder's.
TEST(ConfigPaths, WorkingDirectoryFirstThenTheConfigurationFolder) {
    const TempDir work;
    const std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(work.Dir());
    const std::string missing = ConfigReadPath("/cfg/zandrel/");
    const std::string withoutFolder = ConfigReadPath("");
    work.Write("zandrel.cfg", "x");
    const std::string present = ConfigReadPath("/cfg/zandrel/");
    std::filesystem::current_path(previous);

    EXPECT_EQ(missing, "/cfg/zandrel/zandrel.cfg");
    EXPECT_EQ(withoutFolder, "zandrel.cfg");
    EXPECT_EQ(present, "zandrel.cfg");
    EXPECT_EQ(ConfigWritePath("/usr/share/zandrel/", "/cfg/zandrel/"), "/cfg/zandrel/zandrel.cfg");
    EXPECT_EQ(ConfigWritePath("/build/bin/", ""), "/build/bin/zandrel.cfg");
}

TEST(MakeDirs, CreatesMissingParentsAndAcceptsWhatExists) {
    const TempDir root;
    const std::string deep = root.Path("a/b/zandrel");
    EXPECT_TRUE(MakeDirs(deep + "/"));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
    EXPECT_TRUE(MakeDirs(deep));
    root.Write("file", "");
    EXPECT_FALSE(MakeDirs(root.Path("file/zandrel")));
    EXPECT_FALSE(MakeDirs(""));
}

} // namespace

} // namespace zandrel
