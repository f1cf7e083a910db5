#include "hex_image.h"

#include "link/file_calls.h"
#include "link/hex_digit.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace zandrel {

namespace {

std::string LineMessage(const std::string& name, int line, const char* what) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", line);
    return name + ", Zeile " + number + ": " + what;
}

} // namespace

int CHexImage::Load(const std::string& path, std::string& error) {
    // Regular files only: /dev/zero would be read for ever, a FIFO would wait for a writer.
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        error = "„" + path + "“ lässt sich nicht öffnen" +
                (errno == EINVAL ? " (keine gewöhnliche Datei)" : "");
        return -1;
    }
    std::string text(kMaxFileBytes + 1, '\0');
    const long got = ReadAll(SystemFileCalls(), fd, text.data(), text.size());
    ::close(fd);
    if (got < 0) {
        error = "„" + path + "“ lässt sich nicht lesen";
        return -1;
    }
    if (static_cast<std::size_t>(got) > kMaxFileBytes) {
        error = "„" + path + "“ ist zu groß für ein Abbild von 64 KB";
        return -1;
    }
    text.resize(static_cast<std::size_t>(got));
    return Parse(text, path, error);
}

int CHexImage::Parse(const std::string& text, const std::string& name, std::string& error) {
    m_bytes.fill(0);
    m_present.fill(0);
    m_lowest = 0x10000;
    m_highest = 0;
    std::uint32_t base = 0;
    bool ended = false;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        while (!line.empty() &&
               (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        if (ended) {
            error = LineMessage(name, lineNumber, "Daten nach dem Endesatz");
            return -1;
        }
        if (line[0] != ':') {
            error = LineMessage(name, lineNumber, "Satz beginnt nicht mit „:“");
            return -1;
        }
        if (line.size() % 2 != 1 || line.size() < 11) {
            error = LineMessage(name, lineNumber, "Satz hat eine falsche Länge");
            return -1;
        }
        std::vector<std::uint8_t> record;
        for (size_t i = 1; i < line.size(); i += 2) {
            int hi = HexDigitValue(line[i]);
            int lo = HexDigitValue(line[i + 1]);
            if (hi < 0 || lo < 0) {
                error = LineMessage(name, lineNumber, "ungültiges Zeichen im Satz");
                return -1;
            }
            record.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
        }
        const unsigned count = record[0];
        if (record.size() != count + 5u) {
            error = LineMessage(name, lineNumber, "Satzlänge passt nicht zur Byteanzahl");
            return -1;
        }
        std::uint8_t sum = 0;
        for (std::uint8_t b : record) {
            sum = static_cast<std::uint8_t>(sum + b);
        }
        if (sum != 0) {
            error = LineMessage(name, lineNumber, "Prüfsummenfehler");
            return -1;
        }
        const std::uint32_t offset = static_cast<std::uint32_t>(record[1] << 8 | record[2]);
        const std::uint8_t type = record[3];
        const std::uint8_t* data = record.data() + 4;
        switch (type) {
        case 0x00: {
            const std::uint32_t first = base + offset;
            if (first + count > 0x10000) {
                error = LineMessage(name, lineNumber, "Daten liegen über FFFFh");
                return -1;
            }
            for (unsigned i = 0; i < count; ++i) {
                m_bytes[first + i] = data[i];
                m_present[first + i] = 1;
            }
            if (count > 0) {
                m_lowest = first < m_lowest ? first : m_lowest;
                m_highest = first + count - 1 > m_highest ? first + count - 1 : m_highest;
            }
            break;
        }
        case 0x01:
            if (count != 0) {
                error = LineMessage(name, lineNumber, "Endesatz mit Daten");
                return -1;
            }
            ended = true;
            break;
        case 0x02:
        case 0x04:
            if (count != 2) {
                error = LineMessage(name, lineNumber, "Adresssatz mit falscher Länge");
                return -1;
            }
            base = static_cast<std::uint32_t>(data[0] << 8 | data[1]) << (type == 0x02 ? 4 : 16);
            if (base >= 0x10000) {
                error = LineMessage(name, lineNumber, "Daten liegen über FFFFh");
                return -1;
            }
            break;
        case 0x03:
        case 0x05:
            break;
        default:
            error = LineMessage(name, lineNumber, "unbekannter Satztyp");
            return -1;
        }
    }
    if (!ended) {
        error = name + ": Endesatz fehlt";
        return -1;
    }
    if (empty()) {
        error = name + ": enthält keine Daten";
        return -1;
    }
    return 0;
}

} // namespace zandrel
