#pragma once

#include <QString>

class QWidget;

namespace zandrel {

/// The installer's message dialogs, all through one seam that tests replace to record the
/// messages and answer them.
class InstallMessages {
public:
    enum class Kind { Confirmation, Error, Information };
    enum Button { kOk = 0x1, kCancel = 0x2 };

    virtual ~InstallMessages() = default;

    /// Shows text with the caption, the icon of kind and the buttons (a mask of Button).
    /// Returns the button pressed: kOk, or kCancel (also for Escape when Cancel is offered).
    virtual int Show(QWidget* parent, Kind kind, const QString& caption, const QString& text,
                     int buttons);

    /// The German caption of a dialog kind: "Bestätigen", "Fehler", "Information".
    static QString CaptionOf(Kind kind);
};

} // namespace zandrel
