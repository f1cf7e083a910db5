#pragma once

#include "frame/main_frame.h"
#include "guisupport/modal_script.h"
#include "guisupport/recording_message_boxes.h"
#include "support/fake_clock.h"
#include "support/fake_serial_channel.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace zandrel {

/// A main window on the fake line, started in a working directory of its own with its program
/// directory elsewhere, its message boxes recorded and its dialogs scripted.
class FrameFixture {
public:
    FrameFixture();
    ~FrameFixture();

    /// Writes zandrel.cfg into the working directory.
    void WriteWorkingConfig(const QByteArray& bytes);
    /// Creates the main window (reads the configuration, opens the port); configDir as the
    /// program gives it for an installed or unwritable program directory.
    CMainFrame& Start(const std::string& configDir = {});
    /// Destroys the main window; returns the file it wrote into the program directory.
    QByteArray Stop();

    CMainFrame& Frame() { return *m_frame; }
    std::string ProgramDir() const;
    QString WorkingDir() const { return m_work.path(); }

    /// Returns the bytes sent since the last call, as the trace shows them ("81 83").
    std::string Sent();

    FakeClock m_clock;
    FakeSerialChannel m_line{m_clock};
    RecordingMessageBoxes m_boxes;
    ModalScript m_script;

private:
    QTemporaryDir m_work;
    QTemporaryDir m_program;
    QString m_previousDir;
    std::unique_ptr<CMainFrame> m_frame;
};

/// A 30-byte record: port, baud, type and the four extension bytes; the rest zero.
QByteArray ConfigBytes(int port, int baud, int type, const QByteArray& extension4);

} // namespace zandrel
