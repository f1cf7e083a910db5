#include "debug/source_text.h"

#include "debug/bounded_file.h"
#include "files/cp1252.h"

#include <filesystem>

namespace zandrel {

namespace {

// Code points of a UTF-8 string up to byte end, for the tab columns.
int Columns(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) {
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

std::string ExpandTabs(const std::string& line) {
    if (line.find('\t') == std::string::npos) {
        return line;
    }
    std::string out;
    for (char c : line) {
        if (c == '\t') {
            out.append(static_cast<std::size_t>(CSourceText::kTabWidth -
                                                Columns(out) % CSourceText::kTabWidth),
                       ' ');
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

bool CSourceText::IsUtf8(const std::string& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        int more = 0;
        if (c < 0x80) {
            more = 0;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
        } else {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if (i + static_cast<std::size_t>(k) >= bytes.size() ||
                (static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]) & 0xC0) !=
                    0x80) {
                return false;
            }
        }
        i += static_cast<std::size_t>(more) + 1;
    }
    return true;
}

std::vector<std::string> CSourceText::Lines(const std::string& raw) {
    std::string text = IsUtf8(raw) ? raw : Cp1252ToUtf8(raw);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(ExpandTabs(line));
        start = end + 1;
    }
    return lines;
}

std::string CSourceText::Find(const std::string& name, const std::string& debugPath,
                              const std::string& objectPath) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (name.empty()) {
        return {};
    }
    std::vector<fs::path> candidates;
    const fs::path p(name);
    if (p.is_absolute()) {
        candidates.push_back(p);
    } else {
        for (const std::string& beside : {debugPath, objectPath}) {
            if (!beside.empty()) {
                candidates.push_back(fs::path(beside).parent_path() / p);
                candidates.push_back(fs::path(beside).parent_path() / p.filename());
            }
        }
    }
    for (const fs::path& c : candidates) {
        if (fs::is_regular_file(c, ec)) {
            return c.string();
        }
    }
    return {};
}

int CSourceText::Load(const std::string& path, std::vector<std::string>& lines,
                      std::string& error) {
    lines.clear();
    std::string bytes;
    const bounded_file::Result read = bounded_file::Read(path, bytes);
    if (read != bounded_file::Result::kRead) {
        const std::string name = std::filesystem::path(path).filename().string();
        error = read == bounded_file::Result::kTooLarge ? TooLargeText(name) : MissingText(name);
        return 0;
    }
    lines = Lines(bytes);
    return 1;
}

std::string CSourceText::TooLargeText(const std::string& name) {
    return "Quelltext " + name +
           " ist zu groß. Die Sitzung geht auf der Ebene der Maschinenbefehle weiter.";
}

std::string CSourceText::MissingText(const std::string& name) {
    return "Quelltext " + name +
           " nicht gefunden. Die Sitzung geht auf der Ebene der Maschinenbefehle weiter.";
}

} // namespace zandrel
