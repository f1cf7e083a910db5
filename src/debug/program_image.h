#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>

namespace zandrel {

/// Code memory as the object file fills it: the bytes and which addresses the file defines.
class CProgramImage {
public:
    static constexpr std::size_t kSize = 0x10000;

    /// Reads an Intel HEX file. Returns true with the image replaced, false (image emptied)
    /// when the file cannot be read or a record is malformed.
    bool LoadHex(const std::string& path);
    void Clear();

    /// Returns true when the file defines address.
    bool Has(std::uint16_t address) const { return m_known.test(address); }
    std::uint8_t At(std::uint16_t address) const { return m_bytes[address]; }
    /// Stores a byte (a write into the code RAM while debugging).
    void Set(std::uint16_t address, std::uint8_t value);
    /// Returns the number of defined addresses.
    std::size_t Count() const { return m_known.count(); }

private:
    std::array<std::uint8_t, kSize> m_bytes{};
    std::bitset<kSize> m_known;
};

} // namespace zandrel
