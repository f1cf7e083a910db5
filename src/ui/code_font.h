#pragma once

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace zandrel {

/// The fixed-pitch font of the windows that show code and memory: the desktop's fixed font at
/// the desktop's font size, so a larger desktop font makes them larger as well.
inline QFont CodeFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const qreal size = QApplication::font().pointSizeF();
    if (size > font.pointSizeF()) {
        font.setPointSizeF(size);
    }
    return font;
}

/// Characters of text as pixels of the widget's font, for sizes that follow the font.
inline int TextWidth(const QFontMetrics& metrics, int characters) {
    return metrics.horizontalAdvance(QLatin1Char('0')) * characters;
}

} // namespace zandrel
