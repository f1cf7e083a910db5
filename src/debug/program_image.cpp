#include "debug/program_image.h"

#include "link/hex_record_reader.h"

#include <cstdio>
#include <memory>

namespace zandrel {

bool CProgramImage::LoadHex(const std::string& path) {
    Clear();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(HexRecordReader::OpenObjectFile(path),
                                                         &std::fclose);
    if (!file) {
        return false;
    }
    HexRecordReader reader(file.get());
    HexRecord record;
    for (;;) {
        const int r = reader.Next(record);
        if (r == HexRecordReader::kMalformed) {
            Clear();
            return false;
        }
        if (r == HexRecordReader::kEndOfFile || record.m_type == HexRecord::kEndType) {
            return true;
        }
        if (record.m_type != 0) {
            continue;
        }
        const unsigned base = record.m_addressHigh * 256u + record.m_addressLow;
        for (unsigned i = 0; i < record.m_count; ++i) {
            Set(static_cast<std::uint16_t>(base + i), record.m_data[i]);
        }
    }
}

void CProgramImage::Clear() {
    m_bytes.fill(0);
    m_known.reset();
}

void CProgramImage::Set(std::uint16_t address, std::uint8_t value) {
    m_bytes[address] = value;
    m_known.set(address);
}

} // namespace zandrel
