#pragma once

#include "link/link_result.h"

#include <string_view>

namespace zandrel {

/// The message of a failure code -10 to -1 (UTF-8); empty for any other value.
std::string_view LinkErrorText(LinkResult code);

/// The text shown for a value outside the table.
inline constexpr std::string_view kInternalErrorText = "Interner Fehler: fehler";

} // namespace zandrel
