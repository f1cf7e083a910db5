#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zandrel {

/// Checks the HEX file operations on arbitrary file contents: CheckHexFile and the download
/// agree, a refused file sends nothing, an accepted one sends exactly its records.
/// Returns an empty string, or what went wrong.
std::string FuzzHexFile(std::span<const std::uint8_t> contents);

/// Runs link operations in the order data chooses against a line whose replies, gaps, errors
/// and refused writes are taken from data (or, in its steady mode, one byte for every read, so
/// 20 plantings and long exchanges get through), with an observer for the notification, and
/// downloads over that line. Checks the results' ranges, that a failure leaves the PC, that
/// the breakpoint table holds exactly what the board answered to each planting and lifts only
/// what it holds, that a 21st planting and a refused file send nothing, that a report changes
/// the PC only while a program runs, and that the observer watches only the link's own
/// descriptor. Returns an empty string, or the first promise broken.
std::string FuzzLinkReplies(std::span<const std::uint8_t> data);

} // namespace zandrel
