#pragma once

#include <string>

namespace zandrel {

/// A session's temporary directories (the virtual board's, a device path's COM1 link):
/// TMPDIR/zandrel-dap-<pid>-XXXXXX, so that one left by a killed process can be told from
/// one in use.
class CSessionDir {
public:
    /// Creates a new directory; returns its path with a trailing slash, or empty.
    static std::string Create();
    /// Removes the directories of adapters that no longer run (those of the running ones and
    /// anything not named as above stay). Returns how many it removed.
    static int RemoveStale();
};

} // namespace zandrel
