#include "install/install_messages.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace zandrel {

int InstallMessages::Show(QWidget* parent, Kind kind, const QString& caption, const QString& text,
                          int buttons) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case Kind::Confirmation:
        icon = QMessageBox::Question;
        break;
    case Kind::Error:
        icon = QMessageBox::Critical;
        break;
    case Kind::Information:
        icon = QMessageBox::Information;
        break;
    }
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, parent);
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    if (buttons & kOk) {
        ok = box.addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
    }
    if (buttons & kCancel) {
        cancel = box.addButton(QStringLiteral("&Abbruch"), QMessageBox::RejectRole);
    }
    // Wide enough for the caption beside the title bar's icon and buttons, so none is cut.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont title = QApplication::font();
        title.setBold(true);
        grid->addItem(new QSpacerItem(QFontMetrics(title).horizontalAdvance(caption) + 120, 0,
                                      QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.setDefaultButton(ok != nullptr ? ok : cancel);
    box.setEscapeButton(cancel != nullptr ? cancel : ok);
    box.exec();
    return box.clickedButton() == cancel && cancel != nullptr ? kCancel : kOk;
}

QString InstallMessages::CaptionOf(Kind kind) {
    switch (kind) {
    case Kind::Confirmation:
        return QStringLiteral("Bestätigen");
    case Kind::Error:
        return QStringLiteral("Fehler");
    case Kind::Information:
        break;
    }
    return QStringLiteral("Information");
}

} // namespace zandrel
