#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace zandrel {

/// Reads back what CStateWriter wrote. A read past the end yields zeros and marks the reader
/// failed, so a cut-short buffer is detected once at the end instead of at every field.
class CStateReader {
public:
    explicit CStateReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    template <typename T> void Get(T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
        GetBytes(&value, sizeof value);
    }
    void GetBytes(void* out, std::size_t size) {
        if (size > m_bytes.size() - m_at) {
            m_failed = true;
            std::memset(out, 0, size);
            return;
        }
        std::memcpy(out, m_bytes.data() + m_at, size);
        m_at += size;
    }
    /// True when a read ran past the end.
    bool Failed() const { return m_failed; }
    /// True when every byte was read and none was missing.
    bool Complete() const { return !m_failed && m_at == m_bytes.size(); }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
    bool m_failed = false;
};

} // namespace zandrel
