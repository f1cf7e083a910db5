#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

/// The addresses an object file loads, as the download would send them, and whether that
/// looks like a program linked for the wrong place.
class HexFileRanges {
public:
    /// One stretch of loaded addresses, both ends included.
    struct Range {
        std::uint32_t m_first;
        std::uint32_t m_last;
        bool operator==(const Range&) const = default;
    };

    /// Reads the records up to the end record. Returns false when the file cannot be opened or
    /// is not Intel HEX (the download then reports that itself).
    bool Read(const std::string& path);

    /// Merges loaded addresses into the sorted ranges (touching records join).
    void Add(std::uint32_t address, std::uint32_t count);

    /// The ranges, sorted, none touching another.
    const std::vector<Range>& Ranges() const { return m_ranges; }

    /// True when bytes go below 8000h while nothing goes to 8000h, where programs start: the
    /// code was linked at 0000h. A file with code from 8000h and data below stays quiet.
    bool LinkedBelowProgramStart() const;

    /// The ranges as "0000h-01A2h, 9000h", at most maxRanges of them, then ", ...".
    std::string Text(std::size_t maxRanges) const;

private:
    std::vector<Range> m_ranges;
};

} // namespace zandrel
