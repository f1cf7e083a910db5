#include "s51_transcript.h"

#include <cstdlib>
#include <sstream>

namespace zandrel {

namespace {

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::vector<std::string> tokens;
    std::istringstream in(line);
    std::string t;
    while (in >> t) {
        tokens.push_back(t);
    }
    return tokens;
}

bool ParseHex(const std::string& text, unsigned long& value) {
    std::string digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits = digits.substr(2);
    }
    if (digits.empty() || digits.size() > 8) {
        return false;
    }
    char* end = nullptr;
    value = std::strtoul(digits.c_str(), &end, 16);
    return *end == '\0';
}

bool IsByteToken(const std::string& t) {
    unsigned long v;
    return t.size() == 2 && ParseHex(t, v);
}

} // namespace

S51Transcript::S51Transcript(const std::vector<std::string>& commands, const std::string& output) {
    std::vector<std::string> lines = SplitLines(output);
    m_blocks.resize(commands.size());
    size_t next = 0;
    std::vector<std::string>* current = nullptr;
    for (const std::string& line : lines) {
        if (next < commands.size() && line == commands[next]) {
            current = &m_blocks[next];
            ++next;
            continue;
        }
        if (current) {
            current->push_back(line);
        }
    }
    m_complete = next == commands.size();
}

const std::vector<std::string>& S51Transcript::Lines(size_t index) const {
    static const std::vector<std::string> none;
    return index < m_blocks.size() ? m_blocks[index] : none;
}

bool S51Transcript::Dump(size_t index, unsigned start, unsigned stop,
                         std::vector<uint8_t>& bytes) const {
    bytes.assign(stop - start + 1, 0);
    std::vector<bool> seen(bytes.size(), false);
    // Collect (address, tokens) for every dump line first: a plain line's byte count follows
    // from the address of the line after it.
    struct Row {
        unsigned long address;
        std::vector<std::string> tokens;
    };
    std::vector<Row> rows;
    for (const std::string& line : Lines(index)) {
        std::vector<std::string> t = Tokens(line);
        unsigned long address;
        if (t.size() < 2 || t[0].rfind("0x", 0) != 0 || !ParseHex(t[0], address)) {
            continue;
        }
        rows.push_back({address, t});
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        if (row.address < start || row.address > stop) {
            return false;
        }
        const std::vector<std::string>& t = row.tokens;
        if (t[1].back() == ':') {
            // Named SFR: "0x90 P1: 0b01011010 0x5a 'Z' 90"
            unsigned long value;
            if (t.size() < 4 || !ParseHex(t[3], value) || value > 0xFF) {
                return false;
            }
            bytes[row.address - start] = static_cast<uint8_t>(value);
            seen[row.address - start] = true;
            continue;
        }
        unsigned long end = r + 1 < rows.size() ? rows[r + 1].address : stop + 1UL;
        size_t count = end - row.address;
        if (t.size() < count + 1) {
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            unsigned long value;
            if (!IsByteToken(t[i + 1]) || !ParseHex(t[i + 1], value)) {
                return false;
            }
            bytes[row.address - start + i] = static_cast<uint8_t>(value);
            seen[row.address - start + i] = true;
        }
    }
    for (bool s : seen) {
        if (!s) {
            return false;
        }
    }
    return true;
}

void S51Transcript::NamedValues(size_t index, int (&values)[256]) const {
    for (int& v : values) {
        v = -1;
    }
    for (const std::string& line : Lines(index)) {
        std::vector<std::string> t = Tokens(line);
        unsigned long address;
        unsigned long value;
        if (t.size() < 2 || !ParseHex(t[0], address) || address > 255) {
            continue;
        }
        if (t.size() >= 4 && t[1].back() == ':' && ParseHex(t[3], value) && value < 256) {
            values[address] = static_cast<int>(value);
        } else if (IsByteToken(t[1]) && ParseHex(t[1], value)) {
            // an SFR without a name: "0x82  00 ."
            values[address] = static_cast<int>(value);
        }
    }
}

bool S51Transcript::Step(size_t index, unsigned& pc, unsigned long& ticks) const {
    bool stopped = false;
    for (const std::string& line : Lines(index)) {
        // After a warning (stack overflow, say) s51 reports "Stop at 0x000057: (108) ..." and
        // the ticks on a line of their own: "Simulated 24 ticks (2.170e-06 sec)".
        if (stopped && line.rfind("Simulated ", 0) == 0) {
            char* end = nullptr;
            ticks = std::strtoul(line.c_str() + 10, &end, 10);
            return std::string(end).rfind(" ticks", 0) == 0;
        }
        // "Stop at 0x000102: (109) stepped 12 ticks"
        if (line.rfind("Stop at ", 0) != 0) {
            continue;
        }
        std::vector<std::string> t = Tokens(line);
        unsigned long address;
        if (t.size() < 3 || t[2].empty()) {
            return false;
        }
        std::string a = t[2];
        if (a.back() == ':') {
            a.pop_back();
        }
        if (!ParseHex(a, address)) {
            return false;
        }
        pc = static_cast<unsigned>(address);
        for (size_t i = 3; i + 1 < t.size(); ++i) {
            if (t[i] == "stepped") {
                char* end = nullptr;
                ticks = std::strtoul(t[i + 1].c_str(), &end, 10);
                return *end == '\0';
            }
        }
        stopped = true;
    }
    return false;
}

bool S51Transcript::StopAddress(size_t index, unsigned& pc) const {
    for (const std::string& line : Lines(index)) {
        if (line.rfind("Stop at ", 0) != 0) {
            continue;
        }
        std::vector<std::string> t = Tokens(line);
        if (t.size() < 3) {
            return false;
        }
        std::string a = t[2];
        if (!a.empty() && a.back() == ':') {
            a.pop_back();
        }
        unsigned long address;
        if (!ParseHex(a, address)) {
            return false;
        }
        pc = static_cast<unsigned>(address);
        return true;
    }
    return false;
}

bool S51Transcript::TotalClocks(size_t index, unsigned long long& clocks) const {
    for (const std::string& line : Lines(index)) {
        // "Total time since last reset= 0.000001085069444 sec (12 clks)"
        if (line.rfind("Total time since last reset", 0) != 0) {
            continue;
        }
        size_t open = line.rfind('(');
        if (open == std::string::npos) {
            return false;
        }
        char* end = nullptr;
        clocks = std::strtoull(line.c_str() + open + 1, &end, 10);
        return std::string(end).rfind(" clks)", 0) == 0;
    }
    return false;
}

} // namespace zandrel
