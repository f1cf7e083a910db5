#pragma once

#include "link/file_calls.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

/// The settings file beside zandrel.cfg for what the 30-byte record has no room for.
inline constexpr std::string_view kSettingsFileName = "zandrel.ini";

/// Settings as lines of key=value text. A line is split at its first '='; the key is
/// everything before it, exactly. Every line of the file is kept as it was, in its order
/// (keys nobody here knows, lines without '=', which name nothing), so a program that
/// writes the file loses nothing another one put there. A key given twice counts once:
/// its first line.
class CSettingsStore {
public:
    /// Larger files are not settings this program wrote; they are neither read nor replaced.
    static constexpr std::size_t kMaxFileSize = 1 << 20;

    /// The store held by text: lines ended by LF or CR LF, the last one maybe without.
    static CSettingsStore FromText(std::string_view text);
    /// The file's text: one line each, ended by LF.
    std::string Text() const;

    /// Reads path (regular files only, opened read-only). Returns 1 when it was read, -1 when
    /// it is missing, unreadable, no regular file or too large: then the store is empty, and
    /// for a file that exists but could not be taken in Save refuses to replace it.
    std::int16_t Load(const std::string& path, const FileCalls& calls = SystemFileCalls());
    /// Writes the text beside path and renames it into place (as zandrel.cfg is written).
    /// Returns 1 when the file is in place, -1 otherwise, the old file then as it was.
    std::int16_t Save(const std::string& path, const FileCalls& calls = SystemFileCalls()) const;

    /// The value of key, none where no line names it.
    std::optional<std::string> Get(std::string_view key) const;
    /// The value of key as a decimal number in min..max, none where it is anything else.
    std::optional<long> GetNumber(std::string_view key, long min, long max) const;
    /// Sets key to value in its first line (later lines of the key go), else in a new last
    /// line. A key that is empty or holds '=', CR or LF, and a value that holds CR or LF,
    /// cannot be a line of the file: false, and nothing changes.
    bool Set(std::string_view key, std::string_view value);
    /// Removes every line of key.
    void Remove(std::string_view key);

private:
    static std::optional<std::string_view> KeyOf(std::string_view line);
    std::vector<std::string> m_lines;
    bool m_keepFile = false;
};

/// The settings file read together with the configuration read from configPath, and written
/// with the one written there: the same directory, kSettingsFileName.
std::string SettingsPathBeside(const std::string& configPath);

} // namespace zandrel
