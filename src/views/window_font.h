#pragma once

#include <QFont>

namespace zandrel {

/// The font the child windows paint with: a fixed pixel size, so their pixel layouts (a
/// 248-pixel register window, the SFR columns) hold whatever font size the desktop uses;
/// scaling the whole screen scales it with the layout.
inline QFont ChildWindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

} // namespace zandrel
