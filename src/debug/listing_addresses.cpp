#include "debug/listing_addresses.h"

#include <cstdio>
#include <unordered_set>
#include <vector>

namespace zandrel {

namespace {

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size() && fields.size() < 5) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

bool Hex(std::string_view text, unsigned& value) {
    if (text.empty() || text.size() > 8) {
        return false;
    }
    value = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
        if (digit < 0) {
            return false;
        }
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return true;
}

bool Decimal(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Variables and functions only, as the debug file names them: G$name$level$block for
// globals, F<file>$... for statics, L<function>$... for locals; not the line (C$, A$) or end
// (X) records.
bool IsSymbolName(std::string_view name) {
    std::vector<std::string_view> parts;
    std::size_t start = 1;
    for (;;) {
        const std::size_t dollar = name.find('$', start);
        parts.push_back(name.substr(start, dollar - start));
        if (dollar == std::string_view::npos) {
            break;
        }
        start = dollar + 1;
    }
    if (parts.size() != 4 || parts[1].empty() || name.find(':') != std::string_view::npos) {
        return false;
    }
    const std::size_t under = parts[2].find('_');
    const bool levelOk = Decimal(parts[2].substr(0, under)) &&
                         (under == std::string_view::npos || Decimal(parts[2].substr(under + 1)));
    const char kind = name[0];
    return (kind == 'G' || kind == 'F' || kind == 'L') && parts[0].empty() == (kind == 'G') &&
           levelOk && Decimal(parts[3]);
}

// "        000000   422 G$alarm$0_0$0==.": the value column is the offset in its area before
// linking; the relocated address is the location of the label on the next line.
std::string_view EquateName(std::string_view line) {
    const std::vector<std::string_view> f = Fields(line);
    unsigned value = 0;
    if (f.size() != 3 || !Hex(f[0], value) || !Decimal(f[1]) || f[2].size() < 5 ||
        f[2].substr(f[2].size() - 3) != "==.") {
        return {};
    }
    const std::string_view name = f[2].substr(0, f[2].size() - 3);
    return IsSymbolName(name) ? name : std::string_view{};
}

// "      000000                        423 _alarm::"
bool LabelLocation(std::string_view line, unsigned& address) {
    const std::vector<std::string_view> f = Fields(line);
    return f.size() == 3 && Hex(f[0], address) && address <= 0xFFFF && Decimal(f[1]) &&
           f[2].size() > 1 && f[2].back() == ':';
}

std::string_view NextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    return line;
}

// The names that have an address record ("L:name:hex") in the debug text, found in one pass.
std::unordered_set<std::string_view> NamesWithAddress(std::string_view debugText) {
    std::unordered_set<std::string_view> names;
    while (!debugText.empty()) {
        const std::string_view line = NextLine(debugText);
        const std::size_t colon = line.find(':', 2);
        if (line.substr(0, 2) == "L:" && colon != std::string_view::npos) {
            names.insert(line.substr(2, colon - 2));
        }
    }
    return names;
}

// The names that have a type record ("S:name(...") in the debug text.
std::unordered_set<std::string_view> NamesWithType(std::string_view debugText) {
    std::unordered_set<std::string_view> names;
    while (!debugText.empty()) {
        const std::string_view line = NextLine(debugText);
        const std::size_t paren = line.find('(');
        if (line.substr(0, 2) == "S:" && paren != std::string_view::npos) {
            names.insert(line.substr(2, paren - 2));
        }
    }
    return names;
}

// The space letter of the debug file for an area line ("395 .area OSEG (OVR,DATA)"): E for
// internal data, G for indirect, F for external; 0 for any other line or area.
char AreaSpace(const std::vector<std::string_view>& f, bool& isArea) {
    isArea = f.size() >= 3 && f[1] == ".area";
    if (!isArea || f.size() < 4) {
        return 0;
    }
    if (f[3].find("XDATA") != std::string_view::npos) {
        return f[2] == "XSEG" ? 'F' : 0;
    }
    if (f[3].find("ABS") != std::string_view::npos || f[3].find("DATA") == std::string_view::npos) {
        return 0;
    }
    return f[2] == "DSEG" || f[2] == "OSEG" ? 'E' : f[2] == "ISEG" ? 'G' : 0;
}

// "      000009                        398 \t.ds 1": the bytes reserved, 0 for another line.
int Reserved(const std::vector<std::string_view>& f) {
    if (f.size() != 4 || f[2] != ".ds" || !Decimal(f[3]) || f[3].size() > 5) {
        return 0;
    }
    return std::stoi(std::string(f[3]));
}

std::string UnsignedTypeOf(int size) {
    switch (size) {
    case 1:
        return "{1}SC:U";
    case 2:
        return "{2}SI:U";
    case 4:
        return "{4}SL:U";
    default:
        return "{" + std::to_string(size) + "}DA" + std::to_string(size) + "d,SC:U";
    }
}

} // namespace

std::string ListingUntypedRecords(std::string_view listing, std::string_view debugText) {
    const std::unordered_set<std::string_view> typed = NamesWithType(debugText);
    std::string records;
    std::string_view name;
    bool labelled = false;
    char space = 0;
    while (!listing.empty()) {
        const std::string_view line = NextLine(listing);
        const std::vector<std::string_view> f = Fields(line);
        bool isArea = false;
        if (const char s = AreaSpace(f, isArea); isArea) {
            space = s;
            name = {};
            continue;
        }
        unsigned address = 0;
        if (!name.empty() && !labelled && LabelLocation(line, address)) {
            labelled = true;
            continue;
        }
        if (const int size = Reserved(f);
            size > 0 && space != 0 && name.front() == 'L' && typed.count(name) == 0) {
            records +=
                "U:" + std::string(name) + "(" + UnsignedTypeOf(size) + ")," + space + ",0,0\n";
        }
        name = EquateName(line);
        labelled = false;
    }
    return records;
}

std::string ListingAddressRecords(std::string_view listing, std::string_view debugText) {
    const std::unordered_set<std::string_view> placed = NamesWithAddress(debugText);
    std::string records;
    std::string_view name;
    while (!listing.empty()) {
        const std::string_view line = NextLine(listing);
        unsigned address = 0;
        if (!name.empty() && LabelLocation(line, address) && placed.count(name) == 0) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%X", address);
            records += "L:" + std::string(name) + ":" + hex + "\n";
        }
        name = EquateName(line);
    }
    return records;
}

} // namespace zandrel
