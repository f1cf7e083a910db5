/*
 * Keeps the settings as raw lines and finds keys by scanning them, so lines it cannot interpret
 * survive a load and a save. Load passes the file's bytes to FromText; Get, Set and Remove pick
 * their lines through KeyOf; Save joins the lines with Text and replaces the file. A Load that
 * meets something it cannot take in sets m_keepFile, which blocks Save until another Load clears
 * it.
 */
#include "files/settings_store.h"

#include "files/read_regular_file.h"
#include "files/replace_file.h"

#include <charconv>

namespace zandrel {

CSettingsStore CSettingsStore::FromText(std::string_view text) {
    CSettingsStore store;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF leaves end at npos. It must take the whole rest, because npos + 1
        // wraps to 0 and the loop would never finish.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Empty lines are stored too. "a=1\r\n\r\nb=2" gives three lines and is written back as
        // "a=1\n\nb=2\n".
        store.m_lines.emplace_back(line);
    }
    return store;
}

std::string CSettingsStore::Text() const {
    std::string text;
    for (const std::string& line : m_lines) {
        text += line;
        text += '\n';
    }
    return text;
}

std::int16_t CSettingsStore::Load(const std::string& path, const FileCalls& calls) {
    *this = CSettingsStore{};
    std::string bytes;
    const ReadFileResult read = ReadRegularFile(path, kMaxFileSize, bytes, calls);
    if (read != ReadFileResult::kRead) {
        // Only a missing file may be created; anything else in its place is not ours.
        m_keepFile = read == ReadFileResult::kNotOurs;
        return -1;
    }
    *this = FromText(bytes);
    return 1;
}

std::int16_t CSettingsStore::Save(const std::string& path, const FileCalls& calls) const {
    if (m_keepFile) {
        return -1;
    }
    const std::string text = Text();
    return ReplaceRegularFile(path,
                              std::span<const std::uint8_t>(
                                  reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                              calls);
}

std::optional<std::string_view> CSettingsStore::KeyOf(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return line.substr(0, eq);
}

std::optional<std::string> CSettingsStore::Get(std::string_view key) const {
    for (const std::string& line : m_lines) {
        if (KeyOf(line) == key) {
            // The match proves that '=' stands at key.size(), so the value starts one further on
            // and may hold '=' itself: "a=b=c" gives "b=c" for key "a".
            return line.substr(key.size() + 1);
        }
    }
    return std::nullopt;
}

std::optional<long> CSettingsStore::GetNumber(std::string_view key, long min, long max) const {
    const std::optional<std::string> text = Get(key);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    long value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    // from_chars stops at the first character that does not fit, so ptr must have reached the end:
    // "12x" is refused, and so are " 12" and a number too large for long.
    if (ec != std::errc() || ptr != end || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

bool CSettingsStore::Set(std::string_view key, std::string_view value) {
    // A key with '=' would read back differently: "a=b" set to "c" would be found as key "a" with
    // value "b=c".
    if (key.empty() || key.find_first_of("=\r\n") != std::string_view::npos ||
        value.find_first_of("\r\n") != std::string_view::npos) {
        return false;
    }
    std::string line = std::string(key) + '=' + std::string(value);
    bool placed = false;
    for (auto it = m_lines.begin(); it != m_lines.end();) {
        if (KeyOf(*it) != key) {
            ++it;
        } else if (!placed) {
            *it++ = line;
            placed = true;
        } else {
            it = m_lines.erase(it);
        }
    }
    if (!placed) {
        m_lines.push_back(std::move(line));
    }
    return true;
}

void CSettingsStore::Remove(std::string_view key) {
    std::erase_if(m_lines, [&](const std::string& line) { return KeyOf(line) == key; });
}

std::string SettingsPathBeside(const std::string& configPath) {
    const std::size_t slash = configPath.rfind('/');
    const std::string dir =
        slash == std::string::npos ? std::string() : configPath.substr(0, slash + 1);
    return dir + std::string(kSettingsFileName);
}

} // namespace zandrel
