#include "link/steady_tick_clock.h"

#include <chrono>

namespace zandrel {

std::uint32_t SteadyTickClock::NowMs() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

} // namespace zandrel
