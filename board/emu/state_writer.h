#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace zandrel {

/// Appends the fields of a machine state to a byte buffer, each in its own size and the host's
/// byte order: a snapshot for this build, not an exchange format (the file that keeps a state
/// says which build wrote it).
class CStateWriter {
public:
    explicit CStateWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    template <typename T> void Put(const T& value) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
        PutBytes(&value, sizeof value);
    }
    void PutBytes(const void* bytes, std::size_t size) {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        m_out.insert(m_out.end(), p, p + size);
    }

private:
    std::vector<std::uint8_t>& m_out;
};

} // namespace zandrel
