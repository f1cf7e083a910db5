#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zandrel {

/// Loads a configuration or SFR file of arbitrary contents through a disk whose reads fail at
/// a chosen point, and saves the settings through one whose writes run out: a failed load
/// gives the defaults, a load without error gives what the bytes hold, and a failed save
/// leaves the old file as it was. The first bytes of data choose the file and the failures.
/// Returns an empty string, or what went wrong.
std::string FuzzDataFiles(std::span<const std::uint8_t> data);

} // namespace zandrel
