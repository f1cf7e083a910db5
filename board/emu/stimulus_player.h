#pragma once

#include "emu/stimulus_file.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zandrel {

class CEmulator;

/// Plays the events of a stimulus file into an emulator: the run loop asks for the cycle of
/// the next event, runs the emulator up to it and lets the player apply what is due. An event
/// takes effect at the first instruction boundary at or after its cycle. Copying a player is
/// cheap (the events are shared), so it can be kept with a snapshot of the emulator.
class CStimulusPlayer {
public:
    static constexpr std::uint64_t kNever = ~std::uint64_t{0};

    CStimulusPlayer() = default;
    /// Events as ParseStimulusFile gives them; `origin` is the emulator cycle the file's cycle
    /// 0 stands for.
    CStimulusPlayer(std::vector<StimulusEvent> events, std::uint64_t origin);

    /// Emulator cycle at which the next event falls due (kNever when all are applied).
    std::uint64_t NextEventCycle() const;
    /// Applies, in file order, every event due at emu.Cycles() or before; returns how many.
    int ApplyDue(CEmulator& emu);
    bool Finished() const { return NextEventCycle() == kNever; }

    /// German lines, one per event that could not take effect as written (a receive line while
    /// the program's baud clock is stopped, an input the controller lacks); taken once.
    std::vector<std::string> TakeWarnings();

private:
    void Apply(CEmulator& emu, const StimulusEvent& ev);
    /// Puts the rest of a receive event on the line; false while the line's queue is full.
    bool SendBytes(CEmulator& emu, const StimulusEvent& ev);
    void Warn(const StimulusEvent& ev, const std::string& text);

    std::shared_ptr<const std::vector<StimulusEvent>> m_events;
    std::size_t m_next = 0;
    std::uint64_t m_origin = 0;
    /// Bytes of the event at m_next already on the line, while the line's queue was full.
    std::size_t m_sent = 0;
    /// When a receive event that found the queue full tries again.
    std::uint64_t m_retryAt = kNever;
    std::vector<std::string> m_warnings;
};

} // namespace zandrel
