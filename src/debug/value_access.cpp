#include "debug/value_access.h"

#include "debug/value_format.h"

#include <algorithm>

namespace zandrel {

namespace {

constexpr std::uint8_t kP2 = 0xA0; // the page of pdata addresses
constexpr int kMaxChildren = 256;

MemorySpace LinkSpace(ValuePlace::Space space) {
    switch (space) {
    case ValuePlace::Space::Xdata:
        return MemorySpace::ExternalData;
    case ValuePlace::Space::Code:
        return MemorySpace::Program;
    default:
        return MemorySpace::InternalData;
    }
}

// The byte that holds a bit, and the bit's mask in it.
ValuePlace::Byte BitByte(std::uint8_t bit, std::uint8_t& mask) {
    mask = static_cast<std::uint8_t>(1u << (bit & 7));
    if (bit < 0x80) {
        return {ValuePlace::Space::Data, static_cast<std::uint16_t>(0x20 + bit / 8)};
    }
    return {ValuePlace::Space::Sfr, static_cast<std::uint16_t>(bit & 0xF8)};
}

} // namespace

CdbType CValueAccess::Sized(CdbType type) const {
    if (type.size == 0 && type.IsStruct()) {
        if (const CdbStruct* s = m_info.FindStruct(type.structName)) {
            type.size = s->size;
        }
    }
    return type;
}

DebugValue CValueAccess::FromSymbol(const CdbSymbol& s) const {
    DebugValue v{Sized(s.type), {}};
    const int size = v.type.size;
    if (m_callerPc && s.scope == CdbSymbol::Scope::Local &&
        (s.space == 'R' || s.onStack || s.space == 'A' || s.space == 'B')) {
        v.place = ValuePlace::Nowhere(s.space == 'R'
                                          ? "im Register, in diesem Rahmen nicht verfügbar"
                                          : "auf dem Stapel, in diesem Rahmen nicht verfügbar");
        return v;
    }
    if (s.space == 'R') {
        const CdbFunction* f = m_info.FindFunction(s.owner);
        const int bank = f != nullptr ? f->registerBank : 0;
        v.place.kind = ValuePlace::Kind::Bytes;
        for (const std::string& r : s.registers) {
            if (r.size() != 2 || (r[0] != 'r' && r[0] != 'R') || r[1] < '0' || r[1] > '7') {
                v.place = ValuePlace::Nowhere("im Register " + r);
                return v;
            }
            v.place.bytes.push_back(
                {ValuePlace::Space::Data, static_cast<std::uint16_t>(bank * 8 + (r[1] - '0'))});
        }
        if (static_cast<int>(v.place.bytes.size()) != size) {
            v.place = ValuePlace::Nowhere("Register unvollständig");
        }
        return v;
    }
    if (s.onStack && s.space == 'B' && m_info.hasFramePointer) {
        // Offsets count from the frame pointer the function set up: locals above it,
        // parameters below the return address.
        std::uint8_t bp = 0;
        if (m_memory.Read(MemorySpace::InternalData, m_info.framePointer, {&bp, 1}) != 1) {
            v.place = ValuePlace::Nowhere("nicht lesbar");
            return v;
        }
        v.place = ValuePlace::Range(ValuePlace::Space::Data,
                                    static_cast<std::uint8_t>(bp + s.stackOffset), size);
        return v;
    }
    if (s.onStack || s.space == 'A' || s.space == 'B') {
        v.place = ValuePlace::Nowhere("auf dem Stapel");
        return v;
    }
    if (!s.hasAddress) {
        // A local the compiler left without a type, and the linker without an address.
        v.place = ValuePlace::Nowhere(
            s.type.untyped ? "Ort unbekannt: weder Debug-Datei noch Listing geben ihn an"
                           : "Adresse unbekannt");
        return v;
    }
    switch (s.space) {
    case 'E':
    case 'G':
        v.place = ValuePlace::Range(ValuePlace::Space::Data, s.address, size);
        break;
    case 'F':
        v.place = ValuePlace::Range(ValuePlace::Space::Xdata, s.address, size);
        break;
    case 'C':
    case 'D':
        v.place = ValuePlace::Range(ValuePlace::Space::Code, s.address, size);
        break;
    case 'I':
        v.place = ValuePlace::Range(ValuePlace::Space::Sfr, s.address, size);
        break;
    case 'H':
    case 'J':
        v.place.kind = ValuePlace::Kind::Bit;
        v.place.bitAddress = static_cast<std::uint8_t>(s.address);
        break;
    default:
        v.place = ValuePlace::Nowhere("unbekannter Speicher");
    }
    return v;
}

LinkResult CValueAccess::Read(const DebugValue& value, std::vector<std::uint8_t>& bytes,
                              std::string& error) const {
    const ValuePlace& p = value.place;
    bytes.clear();
    switch (p.kind) {
    case ValuePlace::Kind::Unknown:
        error = p.why;
        return 0;
    case ValuePlace::Kind::Constant:
        for (int i = 0; i < std::max(1, value.type.size); ++i) {
            bytes.push_back(static_cast<std::uint8_t>(p.constant >> (8 * i)));
        }
        return 1;
    case ValuePlace::Kind::Bit: {
        std::uint8_t mask = 0;
        const ValuePlace::Byte b = BitByte(p.bitAddress, mask);
        std::uint8_t byte = 0;
        LinkResult r = b.space == ValuePlace::Space::Sfr
                           ? m_memory.ReadSfr(static_cast<std::uint8_t>(b.address), byte)
                           : m_memory.Read(MemorySpace::InternalData, b.address, {&byte, 1});
        if (r != 1) {
            error = "nicht lesbar";
            return r;
        }
        bytes.push_back((byte & mask) != 0 ? 1 : 0);
        return 1;
    }
    case ValuePlace::Kind::Bytes:
        break;
    }
    bytes.resize(p.bytes.size());
    // Runs of neighbouring bytes in one space go in one read.
    std::size_t i = 0;
    while (i < p.bytes.size()) {
        const ValuePlace::Byte first = p.bytes[i];
        if (first.space == ValuePlace::Space::Sfr) {
            const LinkResult r =
                m_memory.ReadSfr(static_cast<std::uint8_t>(first.address), bytes[i]);
            if (r != 1) {
                error = "nicht lesbar";
                return r;
            }
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + n < p.bytes.size() && p.bytes[i + n].space == first.space &&
               p.bytes[i + n].address == static_cast<std::uint16_t>(first.address + n)) {
            ++n;
        }
        const LinkResult r = m_memory.Read(LinkSpace(first.space), first.address,
                                           std::span<std::uint8_t>(bytes.data() + i, n));
        if (r != 1) {
            error = "nicht lesbar";
            return r;
        }
        i += n;
    }
    return 1;
}

LinkResult CValueAccess::Write(const DebugValue& value, const std::vector<std::uint8_t>& bytes,
                               std::string& error) const {
    const ValuePlace& p = value.place;
    if (p.kind == ValuePlace::Kind::Unknown || p.kind == ValuePlace::Kind::Constant) {
        error = p.kind == ValuePlace::Kind::Constant ? "Dieser Wert ist kein Speicherplatz."
                                                     : "Nicht änderbar: " + p.why;
        return 0;
    }
    if (p.kind == ValuePlace::Kind::Bit) {
        std::uint8_t mask = 0;
        const ValuePlace::Byte b = BitByte(p.bitAddress, mask);
        std::uint8_t byte = 0;
        const bool sfr = b.space == ValuePlace::Space::Sfr;
        LinkResult r = sfr ? m_memory.ReadSfr(static_cast<std::uint8_t>(b.address), byte)
                           : m_memory.Read(MemorySpace::InternalData, b.address, {&byte, 1});
        if (r == 1) {
            byte =
                static_cast<std::uint8_t>(!bytes.empty() && bytes[0] ? byte | mask : byte & ~mask);
            r = sfr ? m_memory.WriteSfr(static_cast<std::uint8_t>(b.address), byte)
                    : m_memory.Write(MemorySpace::InternalData, b.address, {&byte, 1});
        }
        if (r != 1) {
            error = "Schreiben fehlgeschlagen";
        }
        return r;
    }
    std::vector<std::uint8_t> out = bytes;
    if (value.type.dcl.empty() && value.type.base == CdbType::Base::Bitfield &&
        (value.type.bitStart != 0 || value.type.bitLength % 8 != 0)) {
        std::vector<std::uint8_t> old;
        const LinkResult r = Read(value, old, error);
        if (r != 1) {
            return r;
        }
        std::uint64_t word = 0;
        std::uint64_t v = 0;
        for (std::size_t i = old.size(); i-- > 0;) {
            word = (word << 8) | old[i];
        }
        for (std::size_t i = bytes.size(); i-- > 0;) {
            v = (v << 8) | bytes[i];
        }
        const std::uint64_t mask = ((1ull << value.type.bitLength) - 1) << value.type.bitStart;
        word = (word & ~mask) | ((v << value.type.bitStart) & mask);
        out.assign(old.size(), 0);
        for (std::size_t i = 0; i < old.size(); ++i) {
            out[i] = static_cast<std::uint8_t>(word >> (8 * i));
        }
    }
    if (out.size() != p.bytes.size()) {
        error = "Größe passt nicht";
        return 0;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const ValuePlace::Byte b = p.bytes[i];
        LinkResult r = 0;
        if (b.space == ValuePlace::Space::Code) {
            error = "Programmspeicher ist hier nicht änderbar.";
            return 0;
        }
        r = b.space == ValuePlace::Space::Sfr
                ? m_memory.WriteSfr(static_cast<std::uint8_t>(b.address), out[i])
                : m_memory.Write(LinkSpace(b.space), b.address, {&out[i], 1});
        if (r != 1) {
            error = "Schreiben fehlgeschlagen";
            return r;
        }
    }
    return 1;
}

bool CValueAccess::Deref(const DebugValue& value, DebugValue& out, std::string& error) const {
    if (value.type.IsArray()) {
        return Index(value, 0, out, error);
    }
    if (!value.type.IsPointer()) {
        error = "kein Zeiger";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (Read(value, bytes, error) != 1) {
        return false;
    }
    ValuePlace::Space space{};
    std::uint16_t address = 0;
    bool pdata = false;
    if (!CValueFormat::Target(value.type, bytes, space, address, pdata, error)) {
        return false;
    }
    if (pdata) {
        std::uint8_t page = 0;
        if (m_memory.ReadSfr(kP2, page) != 1) {
            error = "nicht lesbar";
            return false;
        }
        address = static_cast<std::uint16_t>(page << 8 | address);
    }
    out.type = Sized(value.type.Inner());
    if (out.type.dcl.empty() && out.type.base == CdbType::Base::Void) {
        out.type.base = CdbType::Base::Char; // a void pointer shows the byte it points to
        out.type.isUnsigned = true;
        out.type.size = 1;
    }
    out.type.size = std::max(out.type.size, 1);
    out.place = ValuePlace::Range(space, address, out.type.size);
    return true;
}

bool CValueAccess::Index(const DebugValue& value, std::int64_t index, DebugValue& out,
                         std::string& error) const {
    if (value.type.IsPointer()) {
        DebugValue target;
        if (!Deref(value, target, error)) {
            return false;
        }
        const ValuePlace::Byte first = target.place.bytes.front();
        const std::int64_t at = first.address + index * target.type.size;
        const std::int64_t limit = first.space == ValuePlace::Space::Data ? 0xFF : 0xFFFF;
        if (at < 0 || at + target.type.size - 1 > limit) {
            error = "Adresse außerhalb des Speichers";
            return false;
        }
        out.type = target.type;
        out.place = ValuePlace::Range(first.space, static_cast<std::uint16_t>(at), out.type.size);
        return true;
    }
    if (!value.type.IsArray()) {
        error = "weder Feld noch Zeiger";
        return false;
    }
    const int count = value.type.dcl.front().count;
    if (index < 0 || index >= count) {
        error = "Index " + std::to_string(index) + " außerhalb von 0.." + std::to_string(count - 1);
        return false;
    }
    out.type = Sized(value.type.Inner());
    const int size = out.type.size;
    if (value.place.kind != ValuePlace::Kind::Bytes) {
        out.place = value.place;
        return true;
    }
    out.place = value.place.Part(static_cast<int>(index) * size, size);
    return true;
}

bool CValueAccess::Member(const DebugValue& value, std::string_view name, DebugValue& out,
                          std::string& error) const {
    DebugValue object = value;
    if (value.type.IsPointer() && !Deref(value, object, error)) {
        return false;
    }
    if (!object.type.IsStruct()) {
        error = "keine Struktur";
        return false;
    }
    const CdbStruct* s = m_info.FindStruct(object.type.structName);
    if (s == nullptr) {
        error = "Struktur " + object.type.structName + " unbekannt";
        return false;
    }
    for (const CdbSymbol& m : s->members) {
        if (m.name == name) {
            out.type = Sized(m.type);
            out.place = object.place.kind == ValuePlace::Kind::Bytes
                            ? object.place.Part(m.offset, out.type.size)
                            : object.place;
            return true;
        }
    }
    error = "kein Feld " + std::string(name) + " in struct " + s->name;
    return false;
}

bool CValueAccess::HasChildren(const DebugValue& value) const {
    return value.type.IsArray() || value.type.IsStruct() ||
           (value.type.IsPointer() && !value.type.Inner().IsFunction());
}

std::vector<std::pair<std::string, DebugValue>>
CValueAccess::Children(const DebugValue& value) const {
    std::vector<std::pair<std::string, DebugValue>> out;
    std::string error;
    DebugValue child;
    if (value.type.IsArray()) {
        const int count = std::min(value.type.dcl.front().count, kMaxChildren);
        for (int i = 0; i < count; ++i) {
            if (Index(value, i, child, error)) {
                out.emplace_back("[" + std::to_string(i) + "]", child);
            }
        }
    } else if (value.type.IsStruct()) {
        if (const CdbStruct* s = m_info.FindStruct(value.type.structName)) {
            for (const CdbSymbol& m : s->members) {
                if (Member(value, m.name, child, error)) {
                    out.emplace_back(m.name, child);
                }
            }
        }
    } else if (HasChildren(value)) {
        if (Deref(value, child, error)) {
            out.emplace_back("*", child);
        } else {
            out.emplace_back("*",
                             DebugValue{Sized(value.type.Inner()), ValuePlace::Nowhere(error)});
        }
    }
    return out;
}

} // namespace zandrel
