#include "ui/qt_message_boxes.h"

#include "ui/command_ids.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace zandrel {

int QtMessageBoxes::CaptionWidth(const QString& caption) {
    // Title bars use a bold face of about the desktop's font; their icon and three buttons
    // take the rest.
    constexpr int kTitleBarRoom = 120;
    QFont title = QApplication::font();
    title.setBold(true);
    return QFontMetrics(title).horizontalAdvance(caption) + kTitleBarRoom;
}

std::unique_ptr<QMessageBox> QtMessageBoxes::Build(const MessageBoxRequest& box) {
    auto mb = std::make_unique<QMessageBox>(box.m_owner);
    // Qt puts the program name into an empty title; a blank keeps the caption empty.
    mb->setWindowTitle(box.m_caption.isEmpty() ? QStringLiteral(" ") : box.m_caption);
    mb->setText(box.m_text);
    mb->setTextFormat(Qt::PlainText);
    switch (box.m_icon) {
    case BoxIcon::None:
        mb->setIcon(QMessageBox::NoIcon);
        break;
    case BoxIcon::Information:
        mb->setIcon(QMessageBox::Information);
        break;
    case BoxIcon::Question:
        mb->setIcon(QMessageBox::Question);
        break;
    case BoxIcon::Exclamation:
        mb->setIcon(QMessageBox::Warning);
        break;
    case BoxIcon::Stop:
        mb->setIcon(QMessageBox::Critical);
        break;
    }
    if (box.m_buttons == BoxButtons::YesNo) {
        mb->addButton(QStringLiteral("&Ja"), QMessageBox::YesRole)->setObjectName("yes");
        QPushButton* no = mb->addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
        no->setObjectName("no");
        mb->setEscapeButton(no);
        mb->setDefaultButton(qobject_cast<QPushButton*>(mb->buttons().front()));
    } else {
        QPushButton* ok = mb->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        ok->setObjectName("ok");
        mb->setDefaultButton(ok);
        mb->setEscapeButton(ok);
    }
    mb->setWindowModality(Qt::ApplicationModal);
    // The window system puts the caption into the title bar beside its own buttons; the box is
    // made wide enough for both, so no caption is cut.
    if (auto* grid = qobject_cast<QGridLayout*>(mb->layout())) {
        grid->addItem(new QSpacerItem(CaptionWidth(box.m_caption), 0, QSizePolicy::Fixed,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return mb;
}

int QtMessageBoxes::Show(const MessageBoxRequest& box) {
    std::unique_ptr<QMessageBox> mb = Build(box);
    mb->exec();
    QAbstractButton* clicked = mb->clickedButton();
    if (box.m_buttons == BoxButtons::YesNo) {
        return clicked != nullptr && clicked->objectName() == QLatin1String("yes") ? IDYES : IDNO;
    }
    return IDOK;
}

} // namespace zandrel
