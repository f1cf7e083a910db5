#pragma once

namespace zandrel {

/// The hourglass while the GUI thread waits on the board. The thread does not return to the
/// event loop during such a wait, so the cursor is handed to the window system at once instead
/// of at the next loop pass. Nested waits show one cursor; the last End restores the old one.
class WaitCursor {
public:
    /// Shows the wait cursor over every window of the program until the matching End.
    static void Begin();
    /// Ends one Begin; the cursor goes back after the outermost one. Extra calls do nothing.
    static void End();
    /// Returns how many Begin calls are still open.
    static int Depth();
};

} // namespace zandrel
