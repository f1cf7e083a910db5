#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zandrel {

/// Feeds data to the debug adapter as framed messages from a client, after an initialize and
/// a launch of program on the simulator that stops at its entry. Launch and attach requests of
/// the input are left out (they could open a port or start a board). Every message the adapter
/// sends must be a JSON object, numbered on from 1, a response with a boolean success and a
/// message where it failed. Returns an empty string, or the first promise broken.
std::string FuzzDapRequests(std::span<const std::uint8_t> data, const std::string& program);

} // namespace zandrel
