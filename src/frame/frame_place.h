#pragma once

#include "files/settings_store.h"

#include <QList>
#include <QRect>

#include <optional>
#include <string_view>

namespace zandrel {

/// The key of the settings file that keeps the main window's place between runs, as
/// "x,y,width,height,maximized" (the last 0 or 1); the normal place even when maximized.
inline constexpr std::string_view kFramePlaceKey = "mainwindow";

struct FramePlace {
    QRect m_rect;
    bool m_maximized = false;
};

/// The remembered place; none where the key is missing or its value is not one we wrote.
std::optional<FramePlace> StoredFramePlace(const CSettingsStore& settings);
void StoreFramePlace(const FramePlace& place, CSettingsStore& settings);

/// True where enough of rect's top lies on one of screens for its title bar to be taken.
bool ReachableOnScreens(const QRect& rect, const QList<QRect>& screens);

} // namespace zandrel
