#include "install/install_messages.h"

#include <QMessageBox>
#include <QPushButton>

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
