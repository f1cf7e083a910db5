#pragma once

#include "debug/debug_result.h"

class QWidget;

namespace zandrel {

/// The one way the GUI shows a failed command: the result's text in a box "Fehler" with the
/// stop icon for a code with a message of its own, the exclamation mark for a refusal with its
/// reason, and no icon for an unknown code ("Interner Fehler: fehler"). A null owner means the
/// main window. Returns IDOK.
int ShowError(QWidget* owner, const DebugResult& result);

} // namespace zandrel
