/*
 * Converts between baud rates and one-based indexes through one table, with 0 as the answer for no
 * match in both directions.
 */
#include "link/baud_table.h"

namespace zandrel {

namespace {
constexpr std::uint32_t kBauds[kBaudIndexCount] = {1200, 2400, 4800, 9600, 19200, 57600, 115200};
} // namespace

std::uint32_t BaudOfIndex(int baudIndex) {
    // Index 5 reads kBauds[4], 19200.
    return baudIndex >= 1 && baudIndex <= kBaudIndexCount ? kBauds[baudIndex - 1] : 0;
}

int BaudIndexOf(long baud) {
    for (int i = 0; i < kBaudIndexCount; ++i) {
        if (kBauds[i] == static_cast<unsigned long>(baud) && baud > 0) {
            return i + 1;
        }
    }
    return 0;
}

} // namespace zandrel
