#pragma once

#include <cstdint>
#include <span>
#include <string>

/// Checks the HEX file operations on arbitrary file contents: CheckHexFile and the download
/// agree, a refused file sends nothing, an accepted one sends exactly its records.
/// Returns an empty string, or what went wrong.
std::string FuzzHexFile(std::span<const std::uint8_t> contents);

/// Runs every link operation against a line whose replies, gaps, errors and refused writes are
/// taken from data. Returns an empty string, or the first result out of its range.
std::string FuzzLinkReplies(std::span<const std::uint8_t> data);
