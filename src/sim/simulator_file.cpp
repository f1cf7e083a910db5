// The whole machine to a file and back.
#include "sim/simulator.h"

#include "emu/state_reader.h"
#include "emu/state_writer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zandrel {

namespace {

// Stores the emulator's state as one checksummed block and restores it. SaveMachine writes this
// marker, the format, chip and crystal, two cycle distances, the state's size and bytes, and last
// a checksum over everything before it. LoadMachine tests marker and checksum before it parses,
// then compares the fields with its own options, and changes the machine only after that. The Put
// calls of one and the Get calls of the other must keep the same order and types.
constexpr char kMagic[8] = {'Z', 'A', 'N', 'D', 'S', 'I', 'M', '1'};
// Raised whenever the emulator's state changes its fields: a file of another build is refused.
constexpr std::uint32_t kFormat = 1;
constexpr std::size_t kMaxFile = 1u << 20;

// Xors each byte in before multiplying, with unsigned wrap-around at 64 bits, so the order of
// bytes matters too. Changing either constant makes LoadMachine refuse files saved earlier.
std::uint64_t Fnv1a(const std::uint8_t* p, std::size_t n) {
    std::uint64_t h = 1469598103934665603ull;
    for (std::size_t i = 0; i < n; ++i) {
        h = (h ^ p[i]) * 1099511628211ull;
    }
    return h;
}

} // namespace

LinkResult CSimulator::SaveMachine(const std::string& path) const {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    std::vector<std::uint8_t> state;
    m_emu.SaveState(state);
    std::vector<std::uint8_t> file;
    CStateWriter w(file);
    w.PutBytes(kMagic, sizeof kMagic);
    w.Put(kFormat);
    w.Put(static_cast<std::uint8_t>(m_options.m_chip));
    w.Put(m_options.m_crystalHz);
    w.Put(m_emu.Cycles() - m_resetCycle);
    w.Put(m_emu.Cycles() - m_stopwatchCycle);
    w.Put(static_cast<std::uint32_t>(state.size()));
    w.PutBytes(state.data(), state.size());
    w.Put(Fnv1a(file.data(), file.size()));
    // Written beside and renamed, so a failed write never leaves half a state under the name.
    const std::string part = path + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
        out.close();
        // Tested after close, because buffered bytes may fail only when flushed; a failed open
        // shows up here too.
        if (!out) {
            std::remove(part.c_str());
            return sim_code::kCannotWrite;
        }
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        return sim_code::kCannotWrite;
    }
    return 1;
}

LinkResult CSimulator::LoadMachine(const std::string& path) {
    if (IsRunning()) {
        return sim_code::kRunning;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return link_code::kCannotOpenFile;
    }
    std::vector<std::uint8_t> file;
    char buffer[4096];
    // The last block is usually short: read then fails, but gcount still tells how many bytes
    // arrived.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        file.insert(file.end(), buffer, buffer + in.gcount());
        if (file.size() > kMaxFile) {
            return sim_code::kNoStateFile;
        }
    }
    // At least 16 bytes are needed, marker plus checksum, so the subtraction below cannot wrap.
    if (file.size() < sizeof kMagic + sizeof(std::uint64_t) ||
        std::memcmp(file.data(), kMagic, sizeof kMagic) != 0) {
        return sim_code::kNoStateFile;
    }
    const std::size_t body = file.size() - sizeof(std::uint64_t);
    std::uint64_t sum = 0;
    std::memcpy(&sum, file.data() + body, sizeof sum);
    if (sum != Fnv1a(file.data(), body)) {
        return sim_code::kNoStateFile;
    }
    CStateReader r(std::span(file.data(), body));
    char magic[sizeof kMagic];
    r.GetBytes(magic, sizeof magic);
    std::uint32_t format = 0;
    std::uint8_t chip = 0;
    std::uint32_t crystal = 0;
    std::uint64_t sinceReset = 0;
    std::uint64_t stopwatch = 0;
    std::uint32_t size = 0;
    r.Get(format);
    r.Get(chip);
    r.Get(crystal);
    r.Get(sinceReset);
    r.Get(stopwatch);
    r.Get(size);
    // The size is limited before the vector of that size is allocated.
    if (r.Failed() || format != kFormat || chip != static_cast<std::uint8_t>(m_options.m_chip) ||
        crystal != m_options.m_crystalHz || size > kMaxFile) {
        return sim_code::kNoStateFile;
    }
    std::vector<std::uint8_t> state(size);
    r.GetBytes(state.data(), state.size());
    if (!r.Complete()) {
        return sim_code::kNoStateFile;
    }
    // Kept so that a state the emulator rejects halfway can be undone.
    std::vector<std::uint8_t> before;
    m_emu.SaveState(before);
    if (!m_emu.LoadState(state)) {
        m_emu.LoadState(before);
        return sim_code::kNoStateFile;
    }
    // The file holds distances, not absolute cycles: at cycle 1000 a distance of 400 puts the mark
    // at 600. The limit keeps the mark from wrapping below 0.
    m_resetCycle = m_emu.Cycles() - std::min(sinceReset, m_emu.Cycles());
    m_stopwatchCycle = m_emu.Cycles() - std::min(stopwatch, m_emu.Cycles());
    m_runStartCycle = m_emu.Cycles();
    RestartHistory();
    return 1;
}

} // namespace zandrel
