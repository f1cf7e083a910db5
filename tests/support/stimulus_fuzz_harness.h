#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zandrel {

/// A stimulus file's text (the bytes after the first, which picks the controller): the reader
/// either gives events in the order of their cycles with rising line numbers, or one error
/// "Zeile N: ..." in valid UTF-8 with N within the file; the chip's reader refuses exactly what
/// the chip lacks; the player applies the events to an emulator without a fault. Returns an
/// empty string, or what went wrong.
std::string FuzzStimulusFile(std::span<const std::uint8_t> data);

} // namespace zandrel
