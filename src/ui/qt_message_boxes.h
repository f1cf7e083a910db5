#pragma once

#include "ui/message_boxes.h"

#include <memory>

class QMessageBox;

namespace zandrel {

/// The program's message boxes: QMessageBox with German button texts.
class QtMessageBoxes : public MessageBoxes {
public:
    /// Runs the box of Build modally. Returns IDOK, IDYES or IDNO.
    int Show(const MessageBoxRequest& box) override;

    /// The box as it is shown, not yet run (the screenshots render it).
    static std::unique_ptr<QMessageBox> Build(const MessageBoxRequest& box);

    /// The least width of a box whose title bar shows caption whole.
    static int CaptionWidth(const QString& caption);
};

} // namespace zandrel
