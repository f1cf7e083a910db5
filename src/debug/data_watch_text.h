#pragma once

#include "debug/value_place.h"
#include "emu/memory_watch.h"

#include <optional>
#include <string>

namespace zandrel {

/// The names of the watched memories as every front end writes them: IDATA, SFR, XDATA, CODE.
const char* WatchSpaceName(WatchSpace space);
/// Hex digits of an address in space: 2 in IDATA and SFR, 4 in XDATA and CODE.
int WatchSpaceDigits(WatchSpace space);

/// "XDATA:0010-0013" for a range, "IDATA:30" for one byte.
std::string DataWatchId(const MemoryWatch& watch);
/// Reads "SPACE:first" or "SPACE:first-last" (the space in any case, each address one to four
/// hex digits, with or without a trailing h or a leading 0x), access kReadWrite; nothing where
/// the text is none or last lies below first. The range is the target's to check.
std::optional<MemoryWatch> ParseDataWatchId(const std::string& id);
/// The same from its parts (the dialogs' fields): an empty last text is first.
std::optional<MemoryWatch> ParseDataWatch(const std::string& space, const std::string& first,
                                          const std::string& last);
/// "XDATA 0010h-0013h", "IDATA 30h".
std::string DataWatchPlace(const MemoryWatch& watch);
/// "Lesen", "Schreiben", "Lesen oder Schreiben".
std::string WatchAccessText(WatchAccess access);

/// The bytes of a value as one range (a bit through the byte that holds it), or nothing where
/// they are not one range of one memory.
std::optional<MemoryWatch> WatchOfPlace(const ValuePlace& place);

} // namespace zandrel
