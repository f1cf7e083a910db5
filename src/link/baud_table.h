#pragma once

#include <cstdint>

namespace zandrel {

/// The link's baud indexes: 1 to 5 (1200, 2400, 4800, 9600, 19200 Bd) as zandrel.cfg keeps
/// them, then the rates of the faster monitors, 6 = 57600 and 7 = 115200 Bd.
inline constexpr int kBaudIndexCount = 7;
/// The indexes zandrel.cfg's record can hold.
inline constexpr int kRecordBaudIndexCount = 5;

/// The rate of baud index 1..kBaudIndexCount in Bd; 0 for any other index.
std::uint32_t BaudOfIndex(int baudIndex);

/// The index of a rate in Bd; 0 for a rate the link does not have.
int BaudIndexOf(long baud);

} // namespace zandrel
