// Renders the windows, dialogs and message boxes to PNG files, so that what a user sees can be
// looked at: zandrel_shots <output directory> [scene ...]
#include "frame/zandrel_app.h"
#include "shot_context.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

using namespace zandrel;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CZandrelApp::SetUpLook();
    const QStringList args = QApplication::arguments();
    if (args.size() < 2) {
        QTextStream(stderr) << "usage: zandrel_shots <output directory> [scene ...]\n";
        return 2;
    }
    const QString outDir = QDir(args[1]).absolutePath();
    QDir().mkpath(outDir);
    const QStringList only = args.mid(2);
    int problems = 0;
    int saved = 0;
    for (const ShotEntry& entry : ShotScenes()) {
        if (!only.isEmpty() && !only.contains(QString::fromUtf8(entry.m_name))) {
            continue;
        }
        ShotContext context(outDir);
        entry.m_scene(context);
        problems += context.Finish();
        saved += context.Saved();
    }
    QTextStream(stdout) << saved << " pictures in " << outDir << "\n";
    return problems == 0 ? 0 : 1;
}
