#pragma once

#include "link/hex_record.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace zandrel {

/// Reads Intel HEX records from an object file. Everything before a ':' is skipped; each value
/// is one or two hex digits (either case) after optional white space. The checksum is not
/// checked here: the board does that.
class HexRecordReader {
public:
    static constexpr int kRecord = 1;
    static constexpr int kEndOfFile = 0; // the file ended before the next ':'
    static constexpr int kMalformed = -1;

    /// Reads from file, which stays owned by the caller.
    explicit HexRecordReader(std::FILE* file) : m_file(file) {}

    /// Returns kRecord with the next record read completely, kEndOfFile, or kMalformed when a
    /// record is cut short by the end of the file or holds something else where a value belongs.
    int Next(HexRecord& record);

    /// Returns 1 with the sum of the counts of all records up to and including the end record,
    /// or 0 when the file is not Intel HEX: it ends before an end record, or a record before it
    /// is malformed. Reads from the current position.
    int CountDataBytes(std::uint32_t& total);

    /// Returns the object file opened for reading only, or nullptr (also for anything but a
    /// regular file, so a FIFO cannot block and a directory counts as not openable).
    static std::FILE* OpenObjectFile(const std::string& path);

private:
    bool ReadValue(std::uint8_t& value);

    std::FILE* m_file;
};

} // namespace zandrel
