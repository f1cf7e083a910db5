#pragma once

#include <QIcon>

namespace zandrel {

/// The program icon, drawn crisp at every size the window system asks for.
QIcon ProgramIcon();

} // namespace zandrel
