/*
 * Turns the main window's rectangle and maximized flag into one comma-separated settings value and
 * back, and tells whether a rectangle can still be grabbed on the given screens. Reading is all or
 * nothing: a value that fails one check gives no place, not a repaired one. Parsing knows nothing
 * of screens, so a place that reads well may still be out of reach.
 */
#include "frame/frame_place.h"

#include <QString>
#include <QStringList>

namespace zandrel {

namespace {
// Smaller windows are not what we stored; larger ones no screen shows.
constexpr int kMinSide = 100;
constexpr int kMaxSide = 32767;
// A title bar this much on a screen can be dragged back.
constexpr int kGrip = 48;
} // namespace

std::optional<FramePlace> StoredFramePlace(const CSettingsStore& settings) {
    const std::optional<std::string> value = settings.Get(kFramePlaceKey);
    if (!value) {
        return std::nullopt;
    }
    const QStringList parts = QString::fromStdString(*value).split(QLatin1Char(','));
    if (parts.size() != 5) {
        return std::nullopt;
    }
    int numbers[5] = {};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    // Positions may be negative because a screen can lie left of or above the primary one:
    // "-1200,40,800,600,0" passes, while a width of 99 fails.
    const auto fits = [](int v, int low) { return v >= low && v <= kMaxSide; };
    if (!fits(numbers[0], -kMaxSide) || !fits(numbers[1], -kMaxSide) ||
        !fits(numbers[2], kMinSide) || !fits(numbers[3], kMinSide) ||
        (numbers[4] != 0 && numbers[4] != 1)) {
        return std::nullopt;
    }
    return FramePlace{QRect(numbers[0], numbers[1], numbers[2], numbers[3]), numbers[4] == 1};
}

void StoreFramePlace(const FramePlace& place, CSettingsStore& settings) {
    const QRect& r = place.m_rect;
    settings.Set(kFramePlaceKey, QStringLiteral("%1,%2,%3,%4,%5")
                                     .arg(r.x())
                                     .arg(r.y())
                                     .arg(r.width())
                                     .arg(r.height())
                                     .arg(place.m_maximized ? 1 : 0)
                                     .toStdString());
}

bool ReachableOnScreens(const QRect& rect, const QList<QRect>& screens) {
    const QRect titleBar(rect.x(), rect.y(), rect.width(), kGrip);
    for (const QRect& screen : screens) {
        const QRect seen = titleBar.intersected(screen);
        // Each screen is judged alone, so 30 pixels on each of two do not add up to 48. On a
        // screen 1920 wide, x = 1872 just passes.
        if (seen.width() >= kGrip && seen.height() >= kGrip / 2) {
            return true;
        }
    }
    return false;
}

} // namespace zandrel
