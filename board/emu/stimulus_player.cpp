/*
 * Plays a list of timed events into an emulator. ApplyDue walks m_next along the list for as long
 * as NextEventCycle is not past the emulator's clock, and hands port, pin and analog events to
 * Apply and receive events to SendBytes. A receive event can stop halfway: m_sent and m_retryAt
 * then keep its place until a later ApplyDue. An event that cannot take effect leaves a warning
 * and still counts as applied.
 */
#include "emu/stimulus_player.h"

#include "emu/emulator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zandrel {

CStimulusPlayer::CStimulusPlayer(std::vector<StimulusEvent> events, std::uint64_t origin)
    : m_events(std::make_shared<const std::vector<StimulusEvent>>(std::move(events))),
      m_origin(origin) {}

std::uint64_t CStimulusPlayer::NextEventCycle() const {
    if (!m_events || m_next >= m_events->size()) {
        return kNever;
    }
    // A half-sent receive event is due at its retry time; its own cycle already lies in the past.
    if (m_retryAt != kNever) {
        return m_retryAt;
    }
    const std::uint64_t cycle = (*m_events)[m_next].cycle;
    // A sum that would wrap is pinned below kNever, so a far event does not look overdue.
    return cycle > kNever - m_origin ? kNever - 1 : m_origin + cycle;
}

int CStimulusPlayer::ApplyDue(CEmulator& emu) {
    int applied = 0;
    while (NextEventCycle() <= emu.Cycles()) {
        const StimulusEvent& ev = (*m_events)[m_next];
        // On false m_next stays put, so later events wait too and file order holds.
        if (ev.kind == StimulusKind::kReceive && !SendBytes(emu, ev)) {
            break; // the line's queue is full: again when a frame has passed
        }
        if (ev.kind != StimulusKind::kReceive) {
            Apply(emu, ev);
        }
        ++m_next;
        ++applied;
    }
    return applied;
}

void CStimulusPlayer::Apply(CEmulator& emu, const StimulusEvent& ev) {
    if (auto why = StimulusUnsupported(ev, emu.Chip())) {
        Warn(ev, *why);
        return;
    }
    switch (ev.kind) {
    case StimulusKind::kPort:
        emu.SetPortInput(ev.port, ev.value);
        break;
    case StimulusKind::kPin: {
        int port = 0;
        int bit = 0;
        StimulusPinOf(ev, emu.Chip(), port, bit);
        const auto mask = static_cast<std::uint8_t>(1u << bit);
        // Start from the present levels so the other seven inputs keep theirs: 0xFF with bit 2
        // driven to 0 gives 0xFB.
        const std::uint8_t levels = emu.PortInput(port);
        emu.SetPortInput(port,
                         static_cast<std::uint8_t>(ev.value ? (levels | mask) : (levels & ~mask)));
        break;
    }
    case StimulusKind::kAnalog:
        emu.SetAnalogInput(ev.channel, ev.value);
        break;
    case StimulusKind::kReceive:
        break;
    }
}

bool CStimulusPlayer::SendBytes(CEmulator& emu, const StimulusEvent& ev) {
    m_retryAt = kNever;
    const double baud = ev.baud > 0 ? ev.baud : emu.UartReceiveBaudRate();
    if (!(baud > 0)) {
        Warn(ev, "RXD: der Empfänger hat keinen Baudtakt, " +
                     std::to_string(ev.bytes.size() - m_sent) + " Byte(s) verworfen");
        m_sent = 0;
        return true;
    }
    while (m_sent < ev.bytes.size()) {
        if (emu.InjectReceive(static_cast<std::uint8_t>(ev.bytes[m_sent]), baud) != 0) {
            // Ten bits make a frame: at 1000000 cycles per second and 9600 baud, 1041.67 rounds up
            // to 1042 cycles.
            const auto frame =
                static_cast<std::uint64_t>(std::ceil(10 * emu.CyclesPerSecond() / baud));
            m_retryAt = emu.Cycles() + std::max<std::uint64_t>(frame, 1);
            return false;
        }
        ++m_sent;
    }
    m_sent = 0;
    return true;
}

void CStimulusPlayer::Warn(const StimulusEvent& ev, const std::string& text) {
    m_warnings.push_back("Zeile " + std::to_string(ev.line) + ": " + text);
}

std::vector<std::string> CStimulusPlayer::TakeWarnings() {
    return std::exchange(m_warnings, {});
}

} // namespace zandrel
