#pragma once

#include "debug/debug_info.h"

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace zandrel {

/// What a front end keeps of a C program's debug information for its source windows: the
/// debug file read beside the object file, the sources read once each, and where an address
/// lies in them.
class CSourceSession {
public:
    /// The debug file that belongs to an object file: the same name ending in .cdb.
    static std::string DebugPathFor(const std::string& objectPath);

    /// Reads the debug file beside objectPath. Returns true if it holds line information;
    /// note says, in German, what was missing or skipped (empty when all is well).
    bool Load(const std::string& objectPath, std::string& note);
    void Clear();

    bool HasLines() const { return !m_info.cLines.empty(); }
    /// True when the last Load read the debug file (with or without lines).
    bool HasDebugFile() const { return m_debugFileRead; }
    const CDebugInfo& Info() const { return m_info; }

    /// The lines of a source the debug file names, read on first use; null with error when it
    /// is not there. path is where it was found.
    const std::vector<std::string>* Source(const std::string& file, std::string& path,
                                           std::string& error);

    /// The file and line of pc; false when no C line holds it.
    bool Where(std::uint16_t pc, std::string& file, int& line) const;

    /// The lines of file that start at one of the addresses (the breakpoint marks).
    std::set<int> LinesAt(const std::string& file, std::span<const std::uint16_t> addresses) const;

private:
    struct Loaded {
        std::string path;
        std::vector<std::string> lines;
        std::string error;
    };
    CDebugInfo m_info;
    bool m_debugFileRead = false;
    std::string m_debugPath;
    std::string m_objectPath;
    std::map<std::string, Loaded> m_sources;
};

} // namespace zandrel
