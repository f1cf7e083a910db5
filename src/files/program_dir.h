#pragma once

#include <string>
#include <string_view>

/// The directory part of a program file path, trailing '/' included: the last character is
/// dropped, at least once, until the rest ends with '/'. Empty if the path holds no '/'.
std::string ProgramDirOf(std::string_view programPath);

/// The directory of the running program (from /proc/self/exe) with its trailing '/'.
/// Empty if the link cannot be read.
std::string ProgramDir();
