#pragma once

#include <array>
#include <cstdint>

namespace zandrel {

class CStateReader;
class CStateWriter;

/// An asynchronous serial line modelled as a sequence of frames, and a receiver that samples it
/// at its own bit rate. A receiver at the sender's rate reads the bytes back; at another rate it
/// samples the wrong bits, deterministically, as a real UART does: a wrong byte, and often a
/// stop bit read as 0 (a framing error). Times are in machine cycles (fractions allowed).
class CSerialLine {
public:
    static constexpr int kCapacity = 4096;
    /// Longest bit accepted, in machine cycles.
    static constexpr double kMaxBitCycles = 1e11;

    /// What a receiver read from one frame.
    struct Received {
        std::uint8_t data = 0;
        std::uint8_t ninthBit = 0; ///< the bit after the 8 data bits (9-bit frames only)
        std::uint8_t stopBit = 0;  ///< 0 is a framing error
        double startEdge = 0;      ///< the falling edge taken as the start bit
        double doneTime = 0;       ///< when the stop bit was sampled (the receiver is ready again)
    };

    /// Queues a frame: start bit, 8 data bits LSB first, an optional ninth bit, one stop bit, each
    /// bitCycles long, starting at `earliest` or when the previous frame ends, whichever is later.
    /// Returns the start time, or -1 when the queue is full or the bit length is not positive
    /// and at most kMaxBitCycles.
    double Send(std::uint8_t data, double bitCycles, double earliest, bool withNinth = false,
                std::uint8_t ninthBit = 1);

    /// Line level at time t: 1 idle or mark, 0 space.
    int Level(double t) const;

    /// Finds the first frame a receiver that waits for a falling edge from `from` on reads, with
    /// dataBits 8 or 9 and its own bit length. False when no start bit is on the line yet.
    /// Each bit is the majority of three samples at 7/16, 8/16 and 9/16 of its length from the
    /// edge; a start bit that does not read 0 is a false start and is skipped.
    /// When it finds none and `resume` is given, *resume is where the same search may go on
    /// once more frames are queued: every edge before it was a false start on queued bits alone.
    bool Receive(double from, double bitCycles, int dataBits, Received& out,
                 double* resume = nullptr) const;

    /// Forgets frames that ended before t.
    void DiscardBefore(double t);

    /// End of the last queued frame (0 when none was ever sent).
    double LineEnd() const { return m_lineEnd; }

    /// True when no frame is queued.
    bool Empty() const { return m_count == 0; }

    void Clear();

    /// Writes or reads back the state (emulator_state.cpp); load returns false when the
    /// buffer holds no valid state of this part.
    void Save(CStateWriter& out) const;
    bool Load(CStateReader& in);

private:
    struct Frame {
        double start = 0;
        double bitCycles = 1;
        std::uint16_t bits = 0; ///< bit 0 is the start bit (0), then data, stop bit last
        std::uint8_t count = 10;
    };

    const Frame& FrameAt(int i) const {
        return m_frames[static_cast<std::size_t>((m_head + i) % kCapacity)];
    }
    /// Index of the first frame that ends after t (m_count when none does).
    int FrameAfter(double t) const;
    double FrameEnd(const Frame& f) const { return f.start + f.bitCycles * f.count; }
    bool NextFallingEdge(double from, double& edge) const;
    int SampleBit(double bitStart, double bitCycles) const;

    std::array<Frame, kCapacity> m_frames{};
    int m_head = 0;
    int m_count = 0;
    /// Where the last lookup ended: the receivers sample in nearly rising time order, so a
    /// lookup walks a frame or two from here instead of from the oldest frame.
    mutable int m_cursor = 0;
    double m_lineEnd = 0;
};

} // namespace zandrel
