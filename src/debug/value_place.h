#pragma once

#include "link/memory_space.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zandrel {

/// Where the bytes of a value are: one address per byte (lowest byte first), a single bit, a
/// constant that lives nowhere, or nowhere known (with the reason).
struct ValuePlace {
    enum class Kind { Bytes, Bit, Constant, Unknown };
    enum class Space { Data, Xdata, Code, Sfr };
    struct Byte {
        Space space = Space::Data;
        std::uint16_t address = 0;
    };

    Kind kind = Kind::Unknown;
    std::vector<Byte> bytes;
    std::uint8_t bitAddress = 0; // 00h-7Fh in 20h-2Fh, 80h-FFh in the bit-addressable SFRs
    std::uint32_t constant = 0;
    std::string why; // for Unknown

    /// count bytes from address on in one space.
    static ValuePlace Range(Space space, std::uint16_t address, int count) {
        ValuePlace p;
        p.kind = Kind::Bytes;
        for (int i = 0; i < count; ++i) {
            p.bytes.push_back({space, static_cast<std::uint16_t>(address + i)});
        }
        return p;
    }
    static ValuePlace Nowhere(std::string why) {
        ValuePlace p;
        p.why = std::move(why);
        return p;
    }
    /// The part of a Bytes place from offset on, count bytes (Unknown if it is not inside).
    ValuePlace Part(int offset, int count) const {
        if (kind != Kind::Bytes || offset < 0 || count < 0 ||
            static_cast<std::size_t>(offset + count) > bytes.size()) {
            return Nowhere("außerhalb des Objekts");
        }
        ValuePlace p;
        p.kind = Kind::Bytes;
        p.bytes.assign(bytes.begin() + offset, bytes.begin() + offset + count);
        return p;
    }
};

} // namespace zandrel
