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

/// The compiler leaves out the type record of many locals and parameters (those in the
/// overlay segment above all) while the listing still reserves their bytes. Returns a record
/// "U:name({N}type),space,0,0" for each local of listing in internal, indirect or external
/// data that has no "S:" record in debugText: an unsigned type of its N bytes (bytes beyond
/// 4), to be read as untyped.
std::string ListingUntypedRecords(std::string_view listing, std::string_view debugText);

} // namespace zandrel
