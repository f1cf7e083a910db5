#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zandrel {

/// A 64 KB code image read from an Intel HEX file: data records (type 00), end record (01),
/// extended addresses (02, 04) that stay inside the first 64 KB, start addresses (03, 05) read
/// and ignored. Every line is checked: colon, hex digits, length, checksum, no byte past FFFFh.
class CHexImage {
public:
    /// The longest file that can hold a 64 KB image: every byte in a record of its own behind
    /// an address record of its own takes 34 characters; twice that leaves room for blanks.
    static constexpr std::size_t kMaxFileBytes = 0x10000 * 34 * 2;

    /// Reads the file, a regular one of at most kMaxFileBytes; returns 0, or -1 with a
    /// German message in `error` that names the file (and the line, for its contents).
    int Load(const std::string& path, std::string& error);
    /// The same for the text of a file (`name` is used in messages).
    int Parse(const std::string& text, const std::string& name, std::string& error);

    const std::array<std::uint8_t, 0x10000>& bytes() const { return m_bytes; }
    bool present(std::uint16_t address) const { return m_present[address] != 0; }
    /// Lowest and highest address holding data; lowest > highest when the image is empty.
    std::uint32_t lowest() const { return m_lowest; }
    std::uint32_t highest() const { return m_highest; }
    bool empty() const { return m_lowest > m_highest; }

private:
    std::array<std::uint8_t, 0x10000> m_bytes{};
    std::array<std::uint8_t, 0x10000> m_present{};
    std::uint32_t m_lowest = 0x10000;
    std::uint32_t m_highest = 0;
};

} // namespace zandrel
