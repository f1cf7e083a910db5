#pragma once

#include <QIcon>

/// The program icon, drawn crisp at every size the window system asks for.
QIcon ProgramIcon();
