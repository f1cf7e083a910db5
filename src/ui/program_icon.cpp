/*
 * Builds the program icon from an XPM picture compiled into the program.
 */
#include "ui/program_icon.h"

#include "ui/crisp_icon_engine.h"

#include <QPixmap>

#include "ui/zandrel_icon.xpm"

namespace zandrel {

QIcon ProgramIcon() {
    return CrispIconEngine::Icon(QPixmap(zandrel_icon_xpm));
}

} // namespace zandrel
