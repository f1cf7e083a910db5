/*
 * Draws an icon from one stored pixmap, scaled afresh for each request. paint turns its logical
 * rectangle into device pixels and leaves the scaling and the disabled look to pixmap, so an icon
 * painted directly and one fetched as a pixmap look the same.
 */
#include "ui/crisp_icon_engine.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace zandrel {

QIcon CrispIconEngine::Icon(const QPixmap& picture) {
    // The QIcon takes ownership of the engine, so nothing here deletes it.
    return QIcon(new CrispIconEngine(picture));
}

void CrispIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                            QIcon::State state) {
    const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap shown = pixmap(rect.size() * ratio, mode, state);
    // Marks the pixels as device pixels: at a ratio of 1.5 a 24 by 24 rect asks for 36 by 36
    // pixels, and without this line they would be drawn over 36 logical pixels instead of 24.
    shown.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect.topLeft(), shown);
}

QPixmap CrispIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) {
    QPixmap shown = m_picture;
    if (!size.isEmpty() && size != m_picture.size()) {
        // Enlarged by whole pixels: each picture pixel becomes a block of screen pixels. A
        // smaller size (the 32-pixel icon in a title bar) is averaged instead.
        const bool larger =
            size.width() >= m_picture.width() || size.height() >= m_picture.height();
        shown = m_picture.scaled(size, Qt::KeepAspectRatio,
                                 larger ? Qt::FastTransformation : Qt::SmoothTransformation);
    }
    // The style greys the picture after scaling, so its effect works on the pixels that are shown.
    if (mode == QIcon::Disabled && QApplication::style() != nullptr) {
        QStyleOption option;
        option.palette = QApplication::palette();
        shown = QApplication::style()->generatedIconPixmap(QIcon::Disabled, shown, &option);
    }
    return shown;
}

QSize CrispIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    return m_picture.size().scaled(size, Qt::KeepAspectRatio);
}

QIconEngine* CrispIconEngine::clone() const {
    return new CrispIconEngine(m_picture);
}

QList<QSize> CrispIconEngine::availableSizes(QIcon::Mode, QIcon::State) {
    return {m_picture.size()};
}

} // namespace zandrel
