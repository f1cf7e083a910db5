#include "files/config_record.h"

#include "mcs51/chip_type.h"

#include "files/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace zandrel {

namespace {
constexpr std::size_t kPortOffset = 0;
constexpr std::size_t kBaudOffset = 2;
constexpr std::size_t kStatusWndOffset = 4;
constexpr std::size_t kSfrWndOffset = 6;
constexpr std::size_t kControllerOffset = 24;
constexpr std::size_t kExtensionOffset = 26;
constexpr std::size_t kExtensionBytes = 4;
constexpr std::size_t kExtensionChars = 3;

bool Holds(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t size) {
    return bytes.size() >= offset + size;
}

std::int16_t Word(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

void PutWord(ConfigBytes& bytes, std::size_t offset, std::int16_t value) {
    const auto u = static_cast<std::uint16_t>(value);
    bytes[offset] = static_cast<std::uint8_t>(u & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(u >> 8);
}
} // namespace

ConfigRecord DecodeConfigRecord(std::span<const std::uint8_t> bytes) {
    ConfigRecord record;
    if (Holds(bytes, kPortOffset, 2)) {
        const std::int16_t port = Word(bytes, kPortOffset);
        if (port >= 1 && port <= 4) {
            record.m_port = port;
        }
    }
    if (Holds(bytes, kBaudOffset, 2)) {
        const std::int16_t baud = Word(bytes, kBaudOffset);
        if (baud >= 1 && baud <= 5) {
            record.m_baudIndex = baud;
        }
    }
    if (Holds(bytes, kControllerOffset, 2)) {
        const std::int16_t type = Word(bytes, kControllerOffset);
        if (ChipOfCode(type).has_value()) {
            record.m_controllerType = type;
        }
    }
    if (Holds(bytes, kExtensionOffset, kExtensionBytes)) {
        const auto field = bytes.subspan(kExtensionOffset, kExtensionBytes);
        for (std::size_t i = 0; i < kExtensionBytes; ++i) {
            if (field[i] == 0) {
                record.m_extension.assign(field.begin(), field.begin() + i);
                break;
            }
        }
    }
    return record;
}

ConfigBytes EncodeConfigRecord(const ConfigRecord& record) {
    ConfigBytes bytes{};
    PutWord(bytes, kPortOffset, record.m_port);
    PutWord(bytes, kBaudOffset, record.m_baudIndex);
    PutWord(bytes, kStatusWndOffset, record.m_statusWndOpen);
    PutWord(bytes, kSfrWndOffset, record.m_sfrWndOpen);
    PutWord(bytes, kControllerOffset, record.m_controllerType);
    const std::size_t n = std::min(record.m_extension.size(), kExtensionChars);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[kExtensionOffset + i] = static_cast<std::uint8_t>(record.m_extension[i]);
    }
    return bytes;
}

std::int16_t LoadConfigFile(const std::string& path, ConfigRecord& record, const FileCalls& calls) {
    record = ConfigRecord{};
    // Read-only: a write-protected file still holds the user's settings. Regular files only:
    // a FIFO or device of that name must not stall the start.
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    ConfigBytes bytes{};
    const long got = ReadAll(calls, fd, bytes.data(), bytes.size());
    ::close(fd);
    if (got < 0) {
        return -1;
    }
    record = DecodeConfigRecord(
        std::span<const std::uint8_t>(bytes.data(), static_cast<std::size_t>(got)));
    return 1;
}

std::int16_t SaveConfigFile(const std::string& path, const ConfigRecord& record,
                            const FileCalls& calls) {
    const ConfigBytes bytes = EncodeConfigRecord(record);
    return ReplaceRegularFile(path, bytes, calls);
}

} // namespace zandrel
