#include "files/sfr_file.h"

#include "files/number_text.h"
#include "link/file_calls.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace zandrel {

namespace {
constexpr std::size_t kMaxLineChars = 250;
constexpr std::size_t kMaxNameChars = 10;
constexpr int kEnd = -1;
constexpr int kCtrlZ = 0x1A;

// A file read in blocks; a read that fails ends the bytes and is remembered.
class FileBytes {
public:
    FileBytes(const FileCalls& calls, int fd) : m_calls(calls), m_fd(fd) {}
    int Get() {
        if (m_pos == m_size) {
            // A block that came short ended the file; nothing is read after it.
            const long n =
                m_failed || m_ended ? 0 : ReadAll(m_calls, m_fd, m_buffer.data(), m_buffer.size());
            m_failed = m_failed || n < 0;
            m_ended = n < static_cast<long>(m_buffer.size());
            m_size = n > 0 ? static_cast<std::size_t>(n) : 0;
            m_pos = 0;
            if (m_size == 0) {
                return kEnd;
            }
        }
        return m_buffer[m_pos++];
    }
    bool Failed() const { return m_failed; }

private:
    const FileCalls& m_calls;
    int m_fd;
    std::array<unsigned char, 4096> m_buffer{};
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    bool m_failed = false;
    bool m_ended = false;
};

class MemoryBytes {
public:
    explicit MemoryBytes(std::span<const char> text) : m_text(text) {}
    int Get() {
        if (m_pos >= m_text.size()) {
            return kEnd;
        }
        return static_cast<unsigned char>(m_text[m_pos++]);
    }

private:
    std::span<const char> m_text;
    std::size_t m_pos = 0;
};

// The DOS text-mode view of a byte stream: CR LF reads as LF, a lone CR stays, Ctrl-Z ends it.
template <typename Source> class TextModeReader {
public:
    explicit TextModeReader(Source& source) : m_source(source) {}

    /// Returns the next character (0..255) or kEnd.
    int Get() {
        if (m_ended) {
            return kEnd;
        }
        int c = Raw();
        if (c == '\r') {
            const int next = Raw();
            if (next == '\n') {
                return '\n';
            }
            m_pending = next;
        }
        if (c == kEnd || c == kCtrlZ) {
            m_ended = true;
            return kEnd;
        }
        return c;
    }

private:
    int Raw() {
        if (m_pending != kNone) {
            const int c = m_pending;
            m_pending = kNone;
            return c;
        }
        return m_source.Get();
    }

    static constexpr int kNone = -2;
    Source& m_source;
    int m_pending = kNone;
    bool m_ended = false;
};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Leading decimal digits; a run too long for the type saturates so the range test refuses it.
std::int32_t DecimalPrefix(std::string_view text) {
    std::int32_t value = 0;
    for (char c : text) {
        if (!IsDigit(c)) {
            break;
        }
        const int digit = c - '0';
        if (value > (std::numeric_limits<std::int32_t>::max() - digit) / 10) {
            return std::numeric_limits<std::int32_t>::max();
        }
        value = value * 10 + digit;
    }
    return value;
}

std::int32_t ConvertValue(std::string_view value) {
    const char last = value.back();
    if (last == 'H' || last == 'h') {
        return HexTextToLong(value.substr(0, value.size() - 1));
    }
    if (last == 'D' || last == 'd') {
        return DecimalPrefix(value.substr(0, value.size() - 1));
    }
    return DecimalPrefix(value);
}

enum class LineOutcome { kBlank, kDefinition, kBadExpression, kNameTooLong };

// One line without its end: blank, a definition (name and address), or the reason it fails.
LineOutcome ParseLine(std::string_view line, std::string& name, std::int32_t& address) {
    std::size_t pos = line.find_first_not_of(' ');
    if (pos == std::string_view::npos) {
        return LineOutcome::kBlank;
    }
    const std::size_t nameEnd = line.find_first_of(" :", pos);
    if (nameEnd == std::string_view::npos) {
        return LineOutcome::kBadExpression;
    }
    const std::string_view nameText = line.substr(pos, nameEnd - pos);
    pos = nameEnd + 1;
    while (pos < line.size() && !IsDigit(line[pos])) {
        ++pos;
    }
    if (pos == line.size()) {
        return LineOutcome::kBadExpression;
    }
    const std::size_t valueEnd = std::min(line.find(' ', pos), line.size());
    const std::string_view value = line.substr(pos, valueEnd - pos);
    if (nameText.size() > kMaxNameChars) {
        return LineOutcome::kNameTooLong;
    }
    if (nameText.empty()) {
        return LineOutcome::kBlank;
    }
    address = ConvertValue(value);
    if (address < 1 || address > 255) {
        return LineOutcome::kBadExpression;
    }
    name.assign(nameText);
    return LineOutcome::kDefinition;
}

template <typename Source>
SfrLoadResult Parse(Source& source, SfrTable& table, std::int16_t& lineNumber) {
    table.fill(SfrEntry{});
    lineNumber = 0;
    TextModeReader<Source> reader(source);
    std::size_t count = 0;
    std::string line;
    line.reserve(kMaxLineChars + 1);
    for (;;) {
        // Saturates rather than wrapping into negative line numbers on absurdly long files.
        if (lineNumber < std::numeric_limits<std::int16_t>::max()) {
            ++lineNumber;
        }
        line.clear();
        int c = reader.Get();
        while (c != kEnd && c != '\n') {
            line += static_cast<char>(c);
            if (line.size() > kMaxLineChars) {
                return sfr_code::kLineTooLong;
            }
            c = reader.Get();
        }
        std::string name;
        std::int32_t address = 0;
        switch (ParseLine(line, name, address)) {
        case LineOutcome::kBlank:
            break;
        case LineOutcome::kBadExpression:
            return sfr_code::kBadExpression;
        case LineOutcome::kNameTooLong:
            return sfr_code::kNameTooLong;
        case LineOutcome::kDefinition:
            if (count == table.size()) {
                return sfr_code::kTooManyEntries;
            }
            table[count].m_name = std::move(name);
            table[count].m_address = static_cast<std::uint8_t>(address);
            ++count;
            break;
        }
        if (c == kEnd) {
            return sfr_code::kOk;
        }
    }
}
} // namespace

SfrLoadResult LoadSfrFile(std::string path, SfrTable& table, std::int16_t& lineNumber,
                          const FileCalls& calls) {
    lineNumber = 0;
    // Regular files only: a FIFO of that name would freeze the window that asked.
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        return sfr_code::kCannotOpen;
    }
    FileBytes bytes(calls, fd);
    SfrLoadResult result = Parse(bytes, table, lineNumber);
    // A read that fails (an I/O error) is no end of file: the text is not all there.
    if (result == sfr_code::kOk && bytes.Failed()) {
        result = sfr_code::kCannotOpen;
    }
    ::close(fd);
    return result;
}

SfrLoadResult ParseSfrText(std::span<const char> text, SfrTable& table, std::int16_t& lineNumber) {
    MemoryBytes bytes(text);
    return Parse(bytes, table, lineNumber);
}

std::string SfrLoadErrorText(SfrLoadResult result, std::string_view fileName, int lineNumber) {
    std::string_view words;
    switch (result) {
    case sfr_code::kCannotOpen:
        return "Symboldatei " + std::string(fileName) + " kann nicht geöffnet werden";
    case sfr_code::kLineTooLong:
        words = ": Zeile zu lang";
        break;
    case sfr_code::kBadExpression:
        words = ": Falscher Ausdruck";
        break;
    case sfr_code::kNameTooLong:
        words = ": SFR-Name zu lang";
        break;
    case sfr_code::kTooManyEntries:
        words = ": Zu viele SFR-Definitionen";
        break;
    default:
        return {};
    }
    return "Fehler in Symboldatei " + std::string(fileName) + ", Zeile " +
           std::to_string(lineNumber) + std::string(words);
}

void TakeSfrBlock(SfrTable& table, std::span<const std::uint8_t, 128> block) {
    for (SfrEntry& entry : table) {
        if (entry.m_address >= 0x80) {
            entry.m_value = block[entry.m_address - 0x80u];
        }
    }
}

} // namespace zandrel
