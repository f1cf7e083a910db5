#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zandrel {

/// zandrel-board's command line (arguments split at NUL bytes) or its HEX reader (the rest
/// as a file's text), chosen by the first byte: an error is one German line, a read image
/// holds only what lies in 64 KB. Returns an empty string, or what went wrong.
std::string FuzzBoardInput(std::span<const std::uint8_t> data);

/// The emulator on random code from a random state: every step ends after 1 to 6 machine
/// cycles and counts them. Returns an empty string, or what went wrong.
std::string FuzzEmulator(std::span<const std::uint8_t> data);

/// The monitor firmware (image at monitorHex) fed a stream of commands built from data, with
/// arbitrary arguments; the commands that run the user program are left out, since from
/// there on the user's code decides. Every command gets exactly its answer, and the monitor
/// still answers the probe at the end. Returns an empty string, or what went wrong.
std::string FuzzMonitor(std::span<const std::uint8_t> data, const std::string& monitorHex);

} // namespace zandrel
