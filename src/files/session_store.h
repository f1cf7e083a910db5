#pragma once

#include "files/program_session.h"
#include "link/file_calls.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zandrel {

/// The file of remembered sessions beside zandrel.ini.
inline constexpr std::string_view kSessionFileName = "zandrel.sessions";

/// The remembered sessions, one per program, keyed by the path of its object file, the most
/// recently used first. The file is text, a record a line with its fields separated by tabs
/// (a tab, a line end or a backslash inside a field written as \t, \n, \\).
class CSessionStore {
public:
    /// Programs beyond this many, the least recently used, are forgotten.
    static constexpr std::size_t kMaxPrograms = 20;
    static constexpr std::size_t kMaxFileSize = 1 << 20;

    enum class LoadResult : std::uint8_t {
        kRead,    ///< the sessions are in
        kMissing, ///< there is no file yet: no sessions
        kDamaged, ///< the file is not one this program wrote whole: no sessions, and the
                  ///< next save replaces it
        kNotOurs, ///< no regular file, unreadable or too large: no sessions, never replaced
    };

    /// The store held by text; false (and no sessions) where the text is damaged.
    bool FromText(std::string_view text);
    std::string Text() const;

    LoadResult Load(const std::string& path, const FileCalls& calls = SystemFileCalls());
    /// Writes the text beside path and renames it into place. Returns 1 when the file is in
    /// place, -1 otherwise (the old file then as it was).
    std::int16_t Save(const std::string& path, const FileCalls& calls = SystemFileCalls()) const;

    /// The session of program, null if none is remembered.
    const ProgramSession* Find(const std::string& program) const;
    /// Remembers session as program's, now the most recently used.
    void Put(const std::string& program, ProgramSession session);

private:
    std::vector<std::pair<std::string, ProgramSession>> m_programs;
    bool m_keepFile = false;
};

/// The session file read and written with the configuration at configPath: the same
/// directory, kSessionFileName.
std::string SessionPathBeside(const std::string& configPath);

} // namespace zandrel
