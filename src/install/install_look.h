#pragma once

#include <QPalette>

namespace zandrel {

/// The installer's look on any desktop: light grey with black text in every colour role and
/// group (a disabled button shows grey text), Qt's own texts in German, and captions as the
/// installer gives them, without the program's name appended.
class InstallLook {
public:
    static QPalette Palette();
    /// Sets the palette for the whole program and loads Qt's German texts (when installed).
    static void Apply();
};

} // namespace zandrel
