#pragma once

#include <QIconEngine>
#include <QPixmap>

namespace zandrel {

/// An icon from one small picture that is enlarged pixel by pixel, never smoothed, so the
/// toolbar pictures and the program icon stay crisp on a screen scaled by 150 or 200 %.
class CrispIconEngine : public QIconEngine {
public:
    explicit CrispIconEngine(const QPixmap& picture) : m_picture(picture) {}

    /// The icon of picture.
    static QIcon Icon(const QPixmap& picture);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;

private:
    QPixmap m_picture;
};

} // namespace zandrel
