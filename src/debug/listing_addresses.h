#pragma once

#include <string>
#include <string_view>

namespace zandrel {

/// The linker's relocated listing (.rst) carries an address for every debug name the compiler
/// defines, also where the debug file has none (the linker writes no record for a bit variable
/// at bit address 0). Returns the address records ("L:name:hex", one a line) for the names of
/// variables and functions in listing that have no record in debugText. Lines that do not
/// read as a name with its address are passed over.
std::string ListingAddressRecords(std::string_view listing, std::string_view debugText);

} // namespace zandrel
