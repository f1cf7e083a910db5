// The disassembly window on the assembler example: names as labels and operands, a breakpoint,
// the PC after a run to cursor; the register window's marks of the values that step changed.
#include "frame/file_open_dialog.h"
#include "frame/main_frame.h"
#include "shot_context.h"
#include "support/fake_monitor.h"
#include "ui/command_ids.h"
#include "views/disasm_wnd.h"
#include "views/status_wnd.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace zandrel {

namespace {

class ExampleFileDialog : public FileOpenDialog {
public:
    explicit ExampleFileDialog(QString path) : m_path(std::move(path)) {
        FileOpenDialog::Install(this);
    }
    ~ExampleFileDialog() override { FileOpenDialog::Install(nullptr); }
    ExampleFileDialog(const ExampleFileDialog&) = delete;
    ExampleFileDialog& operator=(const ExampleFileDialog&) = delete;
    bool Run(const FileOpenRequest&, QString& path) override {
        path = m_path;
        return true;
    }
    QString m_path;
};

QPoint LineCentre(const CDisasmWnd& w, std::uint16_t address) {
    for (std::size_t i = 0; i < w.Lines().size(); ++i) {
        if (w.Lines()[i].m_address == address) {
            const int h = w.Client()->height() / std::max(1, w.VisibleLines());
            return QPoint(40, static_cast<int>(i) * h + h / 2);
        }
    }
    return QPoint(-1, -1);
}

void Disassembly(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    const QString dir = QString::fromStdString(frame.ProgramDirectory());
    for (const char* ext : {".hex", ".sym"}) {
        const QString name = QStringLiteral("counter") + QLatin1String(ext);
        QFile::copy(QStringLiteral(ZANDREL_EXAMPLES_DIR "/") + name, dir + name);
    }
    ExampleFileDialog files(dir + QStringLiteral("counter.hex"));
    FakeMonitor board(c.Line());
    board.SetPath({{0x8000, 0x07}, {0x8030, 0x50}, {0x8042, 0x50}, {0x8054, 0x52}, {0x8055, 0x52}});
    board.Iram()[0] = 0x40;
    frame.RunCommand(ID_FILE_OPEN);
    frame.RunCommand(ID_FILE_DOWNLOAD);
    frame.RunCommand(ID_WATCH_DISASSEMBLY);
    CDisasmWnd* w = frame.DisasmWnd();
    if (w == nullptr) {
        return;
    }
    w->resize(460, 380);
    emit w->TopRequested(0x8030);
    w->OnLButtonDblClk(LineCentre(*w, 0x8050));
    w->OnLButtonDown(LineCentre(*w, 0x8054));
    frame.RunCommand(ID_PROGRAM_RUN_TO_CURSOR);
    for (int i = 0; i < 50 && frame.Running() != 0; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    c.SaveBare(w, QStringLiteral("disasm_window"));
    c.Save(&frame, QStringLiteral("disasm_session"));

    // One step on: R0 and R4 change, and the register window marks them.
    frame.SetProgramDir(dir.toStdString());
    QFile::copy(QStringLiteral(ZANDREL_BIN_DIR "/k8031.sfr"), dir + QStringLiteral("k8031.sfr"));
    frame.RunCommand(ID_WATCH_SFR);
    board.Iram()[4] = 0x09;
    board.Iram()[0] = 0x41;
    frame.RunCommand(ID_PROGRAM_STEP);
    if (frame.StatusWndOpen() != 0) {
        c.SaveBare(frame.StatusWnd(), QStringLiteral("changed_values_status_window"));
    }
    c.Save(&frame, QStringLiteral("changed_values_session"));
}

// The help page beside the disassembly, and the disassembly's context menu on a breakpoint.
void HelpAndMenus(ShotContext& c) {
    CMainFrame& frame = c.Frame();
    const QString dir = QString::fromStdString(frame.ProgramDirectory());
    for (const char* ext : {".hex", ".sym"}) {
        const QString name = QStringLiteral("counter") + QLatin1String(ext);
        QFile::copy(QStringLiteral(ZANDREL_EXAMPLES_DIR "/") + name, dir + name);
    }
    ExampleFileDialog files(dir + QStringLiteral("counter.hex"));
    FakeMonitor board(c.Line());
    board.SetPath({{0x8000, 0x07}});
    frame.RunCommand(ID_FILE_OPEN);
    frame.RunCommand(ID_FILE_DOWNLOAD);
    frame.RunCommand(ID_HELP_INDEX);
    QMdiSubWindow* help = nullptr;
    for (QMdiSubWindow* w : frame.findChildren<QMdiSubWindow*>()) {
        if (w->windowTitle().startsWith(QStringLiteral("Hilfe"))) {
            help = w;
        }
    }
    if (help != nullptr) {
        help->setGeometry(0, 0, 520, 440);
        c.SaveBare(help, QStringLiteral("help_window"));
        help->close();
    }
    frame.RunCommand(ID_WATCH_DISASSEMBLY);
    CDisasmWnd* w = frame.DisasmWnd();
    if (w == nullptr) {
        return;
    }
    w->setGeometry(0, 0, 460, 380);
    emit w->TopRequested(0x8030);
    w->OnLButtonDblClk(LineCentre(*w, 0x8037));
    QMenu* menu = w->MakeContextMenu(LineCentre(*w, 0x8037));
    menu->adjustSize();
    const QPoint at = w->Client()->mapTo(&frame, LineCentre(*w, 0x8037));
    c.SaveWithPopup(&frame, menu, at, QStringLiteral("disasm_context_menu"));
    delete menu;
}

const ShotRegistrar kDisassembly("disassembly", &Disassembly);
const ShotRegistrar kHelpAndMenus("help-and-menus", &HelpAndMenus);

} // namespace

} // namespace zandrel
