#include "install/install_look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace zandrel {

QPalette InstallLook::Palette() {
    const QColor grey(192, 192, 192);
    const QColor shade(128, 128, 128);
    QPalette palette;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? shade : QColor(Qt::black);
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) {
            palette.setColor(group, role, grey);
        }
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
            palette.setColor(group, role, text);
        }
        palette.setColor(group, QPalette::Base, disabled ? grey : QColor(Qt::white));
        palette.setColor(group, QPalette::AlternateBase, QColor(224, 224, 224));
        palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        palette.setColor(group, QPalette::ToolTipText, Qt::black);
        palette.setColor(group, QPalette::PlaceholderText, shade);
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Light, Qt::white);
        palette.setColor(group, QPalette::Midlight, QColor(224, 224, 224));
        palette.setColor(group, QPalette::Mid, QColor(160, 160, 160));
        palette.setColor(group, QPalette::Dark, shade);
        palette.setColor(group, QPalette::Shadow, Qt::black);
        palette.setColor(group, QPalette::Highlight, disabled ? shade : QColor(0, 0, 128));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::Link, QColor(0, 0, 255));
        palette.setColor(group, QPalette::LinkVisited, QColor(128, 0, 128));
    }
    return palette;
}

void InstallLook::Apply() {
    QApplication::setPalette(Palette());
    static QTranslator* translator = nullptr;
    if (translator == nullptr) {
        auto* loaded = new QTranslator(QCoreApplication::instance());
        if (loaded->load(QStringLiteral("qt_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(loaded);
            translator = loaded;
        } else {
            delete loaded;
        }
    }
}

} // namespace zandrel
