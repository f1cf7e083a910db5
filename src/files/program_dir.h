#pragma once

#include <string>
#include <string_view>

namespace zandrel {

/// The directory part of a program file path, trailing '/' included: the last character is
/// dropped, at least once, until the rest ends with '/'. Empty if the path holds no '/'.
std::string ProgramDirOf(std::string_view programPath);

/// The directory of the running executable (from /proc/self/exe) with its trailing '/'.
/// Empty if the link cannot be read.
std::string ExecutableDir();

/// The data directory of an installed program: for an executable directory <prefix>/bin/
/// whose sibling <prefix>/share/zandrel/ exists, that sibling; empty for any other directory
/// (a build tree, a copy made by the installer).
std::string InstalledDataDirOf(std::string_view executableDir);

/// The user's own configuration folder for zandrel: $XDG_CONFIG_HOME/zandrel/ when that
/// variable holds an absolute path, else ~/.config/zandrel/; empty without a home directory.
std::string UserConfigDir();

/// Where the running program keeps its files, each with a trailing '/'.
struct ProgramDirs {
    /// The SFR files and monitor images: the installed data directory, else the executable's.
    std::string m_program;
    /// Where zandrel.cfg is written and COMn links are looked up besides m_program: empty
    /// while m_program is the executable's own writable directory; the user's configuration
    /// folder for an installed program (its data belong to the package) or an unwritable one.
    std::string m_config;
};

/// The directories of a program whose executable lies in executableDir.
ProgramDirs ProgramDirsOf(std::string_view executableDir);

/// The directory that holds the running program's SFR files and monitor images: the
/// m_program of ProgramDirsOf(ExecutableDir()). Empty if the executable cannot be found.
std::string ProgramDir();

/// Creates dir and its missing parents (mode 0700 for new ones, as a configuration folder
/// wants). Returns true if dir exists as a directory afterwards.
bool MakeDirs(const std::string& dir);

/// The file the configuration is read from: "zandrel.cfg" in the working directory while
/// there is one, else the one in configDir (when configDir is not empty).
std::string ConfigReadPath(const std::string& configDir);

/// The file the configuration is written to: the one in configDir when that is not empty,
/// else the one in programDir.
std::string ConfigWritePath(const std::string& programDir, const std::string& configDir);

} // namespace zandrel
