#pragma once

#include "mcs51/chip_type.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zandrel {

/// What a stimulus line drives.
enum class StimulusKind : std::uint8_t {
    kPort,    ///< all eight input levels of a port
    kPin,     ///< one input level of a port
    kAnalog,  ///< an analog input of the 80535 (0 to 255 of the 5 V range)
    kReceive, ///< bytes on the UART's receive line
};

/// Pins whose port bit depends on the controller; kNone for a pin named by port and bit.
enum class StimulusPin : std::uint8_t {
    kNone,
    kT2,       ///< P1.0 on the 8032/8052, P1.7 on the 80535
    kT2ex,     ///< P1.1 on the 8032/8052, P1.5 on the 80535
    kInt80535, ///< INT2 to INT6: port 1 pins that only the 80535 takes as interrupt inputs
};

/// One line of a stimulus file.
struct StimulusEvent {
    std::uint64_t cycle = 0; ///< machine cycles from the start of the player
    int line = 0;            ///< line number in the file, from 1
    std::string input;       ///< the input as the file names it, in capitals (for messages)
    StimulusKind kind = StimulusKind::kPort;
    StimulusPin pin = StimulusPin::kNone;
    std::uint8_t port = 0;    ///< kPort, kPin (0 to 6)
    std::uint8_t bit = 0;     ///< kPin (0 to 7)
    std::uint8_t value = 0;   ///< level bits (kPort), 0 or 1 (kPin), level (kAnalog), channel below
    std::uint8_t channel = 0; ///< kAnalog (0 to 7)
    double baud = 0;          ///< kReceive: bits per second, 0 for the rate the program set
    std::string bytes;        ///< kReceive
};

/// A parsed file: the events in the order of their cycles (equal cycles in file order), or the
/// first error with its line number and a German text.
struct StimulusParseResult {
    std::vector<StimulusEvent> events;
    int errorLine = 0; ///< 0 when the file was read
    std::string error; ///< "Zeile 3: ..." when errorLine is not 0
    bool Ok() const { return errorLine == 0; }
};

/// Reads a stimulus file (see board/emu/README.md). Chip-independent: names that only some
/// controllers have are accepted here; use the overload with a chip to refuse them.
StimulusParseResult ParseStimulusFile(std::string_view text);
/// Reads a stimulus file and refuses, with its line, what the controller does not have (P4 to
/// P6, analog inputs and INT2 to INT6 outside the 80535, T2 and T2EX on the 8031/8051).
StimulusParseResult ParseStimulusFile(std::string_view text, ChipType chip);

/// The German reason why chip cannot take event, or nothing when it can.
std::optional<std::string> StimulusUnsupported(const StimulusEvent& event, ChipType chip);

/// The port and bit an event of kind kPin drives on chip (T2 and T2EX resolved).
void StimulusPinOf(const StimulusEvent& event, ChipType chip, int& port, int& bit);

} // namespace zandrel
