#include "link/hex_record_reader.h"

#include "link/file_calls.h"
#include "link/hex_digit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

namespace {
bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

bool HexRecordReader::ReadValue(std::uint8_t& value) {
    int c = std::getc(m_file);
    while (IsSpace(c)) {
        c = std::getc(m_file);
    }
    const int high = HexDigitValue(c);
    if (high < 0) {
        return false;
    }
    c = std::getc(m_file);
    const int low = HexDigitValue(c);
    if (low < 0) {
        // A value may be a single digit; what follows belongs to the next field.
        if (c != EOF) {
            std::ungetc(c, m_file);
        }
        value = static_cast<std::uint8_t>(high);
        return true;
    }
    value = static_cast<std::uint8_t>(high * 16 + low);
    return true;
}

int HexRecordReader::Next(HexRecord& record) {
    int c;
    do {
        c = std::getc(m_file);
        if (c == EOF) {
            return kEndOfFile;
        }
    } while (c != ':');
    if (!ReadValue(record.m_count) || !ReadValue(record.m_addressHigh) ||
        !ReadValue(record.m_addressLow) || !ReadValue(record.m_type)) {
        return kMalformed;
    }
    for (int i = 0; i < record.m_count; ++i) {
        if (!ReadValue(record.m_data[static_cast<std::size_t>(i)])) {
            return kMalformed;
        }
    }
    if (!ReadValue(record.m_checksum)) {
        return kMalformed;
    }
    return kRecord;
}

int HexRecordReader::CountDataBytes(std::uint32_t& total) {
    std::uint32_t sum = 0;
    HexRecord record;
    for (;;) {
        if (Next(record) != kRecord) {
            return 0;
        }
        sum += record.m_count;
        if (record.m_type == HexRecord::kEndType) {
            total = sum;
            return 1;
        }
    }
}

std::FILE* HexRecordReader::OpenObjectFile(const std::string& path) {
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
    }
    return file;
}

} // namespace zandrel
