#pragma once

#include "dialogs/dialog_template.h"
#include "support/fake_clock.h"
#include "support/fake_serial_channel.h"
#include "ui/command_ids.h"
#include "ui/message_boxes.h"

#include <QString>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>

namespace zandrel {

class CMainFrame;

/// What one scene of the renderer works with: a main window on a fake line in a directory of
/// its own, and the capture of every message box and modal dialog the scene brings up.
class ShotContext : public MessageBoxes {
public:
    explicit ShotContext(QString outDir);
    ~ShotContext() override;
    ShotContext(const ShotContext&) = delete;
    ShotContext& operator=(const ShotContext&) = delete;

    /// The main window, created at the first call, shown at 640 x 480.
    CMainFrame& Frame();
    FakeSerialChannel& Line() { return m_line; }

    /// Saves what the user sees of a top-level widget: its client area under a caption bar.
    void Save(QWidget* widget, const QString& name);
    /// Saves a widget as it is, without a caption bar (menus, child windows).
    void SaveBare(QWidget* widget, const QString& name);
    /// Saves a top-level widget with a popup (an open menu) drawn over it at at, a point in
    /// the widget's coordinates.
    void SaveWithPopup(QWidget* widget, QWidget* popup, QPoint at, const QString& name);

    /// The next message box is saved as name and answered with answer.
    void NextBox(const QString& name, int answer = IDOK);
    /// The next modal dialog is saved as name once it is prepared; then step runs
    /// (it presses the dialog's buttons).
    void NextDialog(const QString& name, std::function<void(CDialogTemplate&)> step);

    /// Ends the scene. Returns how many pictures could not be written, came unannounced or
    /// were announced and never came.
    int Finish();
    int Saved() const { return m_saved; }

    int Show(const MessageBoxRequest& box) override;

private:
    struct Expected {
        QString m_name;
        int m_answer;
    };
    struct DialogStep {
        QString m_name;
        std::function<void(CDialogTemplate&)> m_step;
    };
    void Write(const QImage& image, const QString& name);

    QString m_outDir;
    QTemporaryDir m_dir;
    QString m_previousDir;
    FakeClock m_clock;
    FakeSerialChannel m_line{m_clock};
    std::unique_ptr<CMainFrame> m_frame;
    std::deque<Expected> m_boxes;
    std::deque<DialogStep> m_dialogs;
    int m_problems = 0;
    int m_saved = 0;
    int m_unnamed = 0;
};

/// A scene: brings up windows, dialogs and boxes and saves them through the context.
using ShotScene = void (*)(ShotContext&);

/// Registers a scene at start-up; one static object per scene in the scene files.
struct ShotRegistrar {
    ShotRegistrar(const char* name, ShotScene scene);
};

/// The registered scenes in registration order.
struct ShotEntry {
    const char* m_name;
    ShotScene m_scene;
};
const std::vector<ShotEntry>& ShotScenes();

} // namespace zandrel
