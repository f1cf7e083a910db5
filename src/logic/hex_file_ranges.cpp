#include "logic/hex_file_ranges.h"

#include "files/number_text.h"
#include "link/hex_record_reader.h"

#include <algorithm>

namespace zandrel {

namespace {
constexpr std::uint32_t kProgramStart = 0x8000;

std::string AddressText(std::uint32_t address) {
    return HexText(address, 4) + "h";
}
} // namespace

bool HexFileRanges::Read(const std::string& path) {
    m_ranges.clear();
    std::FILE* file = HexRecordReader::OpenObjectFile(path);
    if (file == nullptr) {
        return false;
    }
    HexRecordReader reader(file);
    HexRecord record;
    bool ended = false;
    while (!ended && reader.Next(record) == HexRecordReader::kRecord) {
        if (record.m_type == HexRecord::kEndType) {
            ended = true;
        } else {
            // Every other type is sent as data to its address, so it lands there as well; the
            // board's 16-bit pointer goes on at 0000h after FFFFh.
            const auto address =
                static_cast<std::uint32_t>(record.m_addressHigh << 8 | record.m_addressLow);
            const std::uint32_t fits = std::min<std::uint32_t>(record.m_count, 0x10000 - address);
            Add(address, fits);
            Add(0, record.m_count - fits);
        }
    }
    std::fclose(file);
    if (!ended) {
        m_ranges.clear();
    }
    return ended;
}

void HexFileRanges::Add(std::uint32_t address, std::uint32_t count) {
    if (count == 0) {
        return;
    }
    Range added{address, address + count - 1};
    std::vector<Range> merged;
    for (const Range& range : m_ranges) {
        if (range.m_last + 1 < added.m_first || added.m_last + 1 < range.m_first) {
            merged.push_back(range);
        } else {
            added =
                Range{std::min(range.m_first, added.m_first), std::max(range.m_last, added.m_last)};
        }
    }
    merged.push_back(added);
    std::sort(merged.begin(), merged.end(),
              [](const Range& a, const Range& b) { return a.m_first < b.m_first; });
    m_ranges = std::move(merged);
}

bool HexFileRanges::LinkedBelowProgramStart() const {
    bool below = false;
    bool atStart = false;
    for (const Range& range : m_ranges) {
        below = below || range.m_first < kProgramStart;
        atStart = atStart || (range.m_first <= kProgramStart && kProgramStart <= range.m_last);
    }
    return below && !atStart;
}

std::string HexFileRanges::Text(std::size_t maxRanges) const {
    std::string text;
    for (std::size_t i = 0; i < m_ranges.size(); ++i) {
        if (!text.empty()) {
            text += ", ";
        }
        if (i == maxRanges) {
            text += "...";
            break;
        }
        const Range& range = m_ranges[i];
        text += AddressText(range.m_first);
        if (range.m_last != range.m_first) {
            text += "-" + AddressText(range.m_last);
        }
    }
    return text;
}

} // namespace zandrel
