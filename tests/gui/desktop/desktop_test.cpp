// The program on a desktop of today, set up as a dark theme with a large font: Qt's own texts
// in German, one light palette, file filters for every allowed extension, whole captions, the
// status bar's text, and child windows that keep their pixel layout at any desktop font.
#include "frame/file_open_dialog.h"
#include "frame/main_frame.h"
#include "frame/zandrel_app.h"
#include "guisupport/recording_message_boxes.h"
#include "support/fake_clock.h"
#include "support/fake_serial_channel.h"
#include "ui/command_ids.h"
#include "ui/program_icon.h"
#include "ui/qt_message_boxes.h"
#include "views/disasm_wnd.h"
#include "views/sfr_wnd.h"
#include "views/source_wnd.h"
#include "views/status_wnd.h"
#include "views/variables_wnd.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>
#include <set>

namespace zandrel {

namespace {
// For texts with umlauts, which are written as UTF-8 in this source.
QString Str(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The leftmost column holding a dark pixel (text), -1 when none.
int FirstDarkColumn(const QImage& image) {
    // Goes column by column, so the first hit is the leftmost one and the search can stop there.
    // Dark means a lightness below 80 of 255, which leaves out pale frame lines and greyed texts.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (QColor(image.pixel(x, y)).lightness() < 80) {
                return x;
            }
        }
    }
    return -1;
}

// The dark pixels inside margin pixels of the edges (the text, not a frame around it).
int DarkPixels(const QImage& image, int margin = 0) {
    // A margin of half the image or more leaves nothing to count and gives 0.
    int count = 0;
    for (int y = margin; y < image.height() - margin; ++y) {
        for (int x = margin; x < image.width() - margin; ++x) {
            count += QColor(image.pixel(x, y)).lightness() < 80 ? 1 : 0;
        }
    }
    return count;
}

// A frame on a quiet fake line.
struct Frame {
    // The frame is made in the body, when the line, the clock and the temporary directory exist
    // already. The size is fixed so that the tests do not depend on the window's default.
    Frame() {
        frame = std::make_unique<CMainFrame>(line, clock);
        frame->SetProgramDir(dir.path().toStdString() + "/");
        frame->resize(700, 500);
        frame->show();
    }
    QTemporaryDir dir;
    FakeClock clock;
    // The line keeps to the clock it is given, so the clock must be declared before it.
    FakeSerialChannel line{clock};
    RecordingMessageBoxes boxes;
    // Declared last and so destroyed first, while the line and the clock it was built on are still
    // alive.
    std::unique_ptr<CMainFrame> frame;
};
} // namespace

// QtTest runs initTestCase once before the other slots, so each test meets the look that was set
// up over the dark theme. The palette and the font belong to the whole application: a test that
// changes the font sets it back at its end. A slot with the ending _data supplies the rows for the
// slot of the same name.
class DesktopTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void paletteCoversEveryRoleAndGroup();
    void editFieldsListsAndDisabledButtonsStayReadable();
    void qtTextsAreGerman();
    void filterListsEveryAllowedExtension_data();
    void filterListsEveryAllowedExtension();
    void typedNamesReachTheOpenCommand();
    void captionsFitTheirBoxes_data();
    void captionsFitTheirBoxes();
    void idleTextStandsWherePromptsStart();
    void childWindowsKeepTheirLayoutAtAnyDesktopFont();
    void toolbarPicturesAndIconStayCrisp();
    void codeWindowsFitTheirTextAtAnyDesktopFont();

private:
    QPalette m_dark;
};

// The order matters: the dark palette and the large font are in place before SetUpLook runs, so
// the light look has to prevail over a theme that was there first.
void DesktopTest::initTestCase() {
    // A dark desktop theme: light text on dark grey everywhere, as the program finds it.
    m_dark = QPalette(QColor(45, 45, 45), QColor(30, 30, 30));
    // The constructor works out the palette from a button and a window colour; the text colours
    // are set by hand so that they are surely light.
    m_dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    m_dark.setColor(QPalette::Text, QColor(230, 230, 230));
    m_dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    QApplication::setPalette(m_dark);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    CZandrelApp::SetUpLook();
}

void DesktopTest::paletteCoversEveryRoleAndGroup() {
    const QPalette light = CZandrelApp::LightPalette();
    const QPalette shown = QApplication::palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = static_cast<QPalette::ColorRole>(r);
            // NoRole has a number inside the range of the loop but stands for no colour.
            if (role == QPalette::NoRole) {
                continue;
            }
            QCOMPARE(shown.color(group, role), light.color(group, role));
            // Light backgrounds under dark text, whatever the theme said.
            const bool background = role == QPalette::Window || role == QPalette::Base ||
                                    role == QPalette::Button || role == QPalette::AlternateBase ||
                                    role == QPalette::ToolTipBase;
            if (background) {
                // 180 of 255 is the limit for a light ground, far above the theme's 45 and 30.
                QVERIFY2(light.color(group, role).lightness() >= 180,
                         qPrintable(QString::number(group) + "/" + QString::number(r)));
            }
        }
        // Text must be darker than its ground by more than 60 steps in each group, the disabled
        // one included, so greyed text stays legible.
        QVERIFY(light.color(group, QPalette::Text).lightness() <
                light.color(group, QPalette::Base).lightness() - 60);
    }
    // If the two were equal, a disabled button could not be told from an enabled one.
    QVERIFY(light.color(QPalette::Disabled, QPalette::ButtonText) !=
            light.color(QPalette::Active, QPalette::ButtonText));
}

void DesktopTest::editFieldsListsAndDisabledButtonsStayReadable() {
    QLineEdit edit(QStringLiteral("8000"));
    QListWidget list;
    list.addItem(QStringLiteral("00"));
    QToolBar bar;
    // The probe lies 6 pixels from the right edge at half height, where the short texts do not
    // reach, so it meets the bare background. grab() paints a widget that was never shown, so no
    // window has to open.
    for (QWidget* widget : std::initializer_list<QWidget*>{&edit, &list, &bar}) {
        widget->resize(120, 40);
        const QImage image = widget->grab().toImage();
        QVERIFY2(QColor(image.pixel(image.width() - 6, image.height() / 2)).lightness() >= 180,
                 widget->metaObject()->className());
    }
    QVERIFY(DarkPixels(edit.grab().toImage()) > 10); // the text shows
    QPushButton enabled(QStringLiteral("Abbrechen"));
    QPushButton disabled(QStringLiteral("Abbrechen"));
    disabled.setEnabled(false);
    for (QPushButton* button : {&enabled, &disabled}) {
        button->resize(105, 33);
    }
    // A disabled button looks disabled: its text is no longer black.
    QVERIFY(DarkPixels(enabled.grab().toImage(), 6) > 20);
    QCOMPARE(DarkPixels(disabled.grab().toImage(), 6), 0);
}

void DesktopTest::qtTextsAreGerman() {
    // The translations must be loaded before the widgets below are made, because Qt looks its
    // texts up while it builds a menu or a dialog.
    QVERIFY2(CZandrelApp::LoadQtTexts(), "Qt's German translations are missing");
    QLineEdit edit;
    // Qt hands the menu over to the caller, so it must be deleted here.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << action->text();
    }
    // filter() looks for a part of the text, so mnemonics and appended shortcuts do not matter.
    // Both directions are checked: the English word is gone and the German one is there.
    QVERIFY2(texts.filter(QStringLiteral("Undo")).isEmpty(), qPrintable(texts.join('|')));
    QVERIFY2(!texts.filter(Str("Rückgängig")).isEmpty(), qPrintable(texts.join('|')));
    // The child windows' system menu.
    QMdiSubWindow child;
    QStringList system;
    for (QAction* action : child.systemMenu()->actions()) {
        system << action->text();
    }
    // contains() compares whole entries, so here the ampersand of the mnemonic has to be in its
    // place.
    QVERIFY2(system.contains(Str("Schl&ießen")), qPrintable(system.join('|')));
    QVERIFY2(system.filter(QStringLiteral("Close")).isEmpty(), qPrintable(system.join('|')));
    FileOpenRequest request;
    request.m_filter = QStringLiteral("Alle (*.*)|*.*||");
    const std::unique_ptr<QFileDialog> dialog = FileOpenDialog::BuildQtDialog(request);
    // The view is found by the object name it has inside Qt's own dialog; a dialog of the platform
    // would have no such child.
    auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(view != nullptr);
    QStringList columns;
    // The column titles come from the file model, not from the dialog, and so need a check of
    // their own.
    for (int i = 0; i < view->model()->columnCount(); ++i) {
        columns << view->model()->headerData(i, Qt::Horizontal).toString();
    }
    QVERIFY2(columns.contains(Str("Größe")), qPrintable(columns.join('|')));
    QVERIFY2(!columns.contains(QStringLiteral("Date Modified")), qPrintable(columns.join('|')));
}

void DesktopTest::filterListsEveryAllowedExtension_data() {
    QTest::addColumn<QString>("extension"); // as the settings keep it
    QTest::addColumn<QString>("file");      // a file of that kind, as it lies on the disk
    // The rows cover letter case, umlauts among them, and signs that mean something in a filter
    // text. Qt encloses the patterns of a name filter in parentheses, so an extension with a
    // parenthesis of its own could end the pattern too early.
    QTest::newRow("obj") << QStringLiteral("obj") << QStringLiteral("prog.obj");
    QTest::newRow("upper case, lower-case file")
        << QStringLiteral("HEX") << QStringLiteral("prog.hex");
    QTest::newRow("umlaut") << Str("Ä1") << Str("prog.ä1");
    QTest::newRow("parentheses") << QStringLiteral("(A)") << QStringLiteral("prog.(A)");
    QTest::newRow("sharp s") << Str("ß") << Str("prog.ß");
    QTest::newRow("signs") << QStringLiteral("#$~") << QStringLiteral("prog.#$~");
    QTest::newRow("closing parenthesis") << QStringLiteral("A)") << QStringLiteral("prog.a)");
}

void DesktopTest::filterListsEveryAllowedExtension() {
    QFETCH(QString, extension);
    QFETCH(QString, file);
    QTemporaryDir dir;
    // One file that matches, one that does not, and a folder, which must stay in the list under
    // either filter so that the user can still change directory.
    for (const QString& name : {file, QStringLiteral("notes.txt")}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    // The request exactly as the open command builds it.
    const QString pattern = QStringLiteral("*.") + extension;
    FileOpenRequest request;
    request.m_initialName = pattern;
    // Label and pattern alternate between bars, and a double bar ends the list. For HEX the text
    // is "Objektdatei (*.HEX)|*.HEX|Alle (*.*)|*.*||", two pairs and so two entries in the box.
    request.m_filter = QStringLiteral("Objektdatei (") + pattern + QStringLiteral(")|") + pattern +
                       QStringLiteral("|Alle (*.*)|*.*||");
    const std::unique_ptr<QFileDialog> dialog = FileOpenDialog::BuildQtDialog(request);
    dialog->setDirectory(dir.path());
    dialog->show();
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(combo != nullptr);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(0), QStringLiteral("Objektdatei (") + pattern + QStringLiteral(")"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Alle (*.*)"));
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    QVERIFY(view != nullptr);
    // Reads what the view really lists below its current folder. Sorting makes the result
    // independent of the view's order, in which folders may come first.
    const auto listed = [view] {
        QStringList names;
        for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i) {
            names << view->model()->index(i, 0, view->rootIndex()).data().toString();
        }
        names.sort();
        return names;
    };
    // The file model reads the directory in the background, so the comparison is repeated until
    // the names arrive or the time runs out.
    QTRY_COMPARE(listed(), (QStringList{file, QStringLiteral("sub")}));
    combo->setCurrentIndex(1);
    QTRY_COMPARE(listed(), (QStringList{QStringLiteral("notes.txt"), file, QStringLiteral("sub")}));
    // Going back must hide the other file again, so a filter has to work more than once.
    combo->setCurrentIndex(0);
    QTRY_COMPARE(listed(), (QStringList{file, QStringLiteral("sub")}));
}

void DesktopTest::typedNamesReachTheOpenCommand() {
    Frame f;
    const QString previous = QDir::currentPath();
    // The names are typed without a path, so the current directory is moved to the temporary one
    // for the length of the command.
    QVERIFY(QDir::setCurrent(f.dir.path()));
    QFile other(f.dir.filePath(QStringLiteral("notes.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    bool stayedOpen = false;
    // RunCommand does not return while the dialog is open. The timer is started beforehand and
    // fires inside the dialog's own event loop, where it does the typing.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit != nullptr);
        // A typed pattern lists its files and keeps the dialog open.
        edit->setText(QStringLiteral("*.txt"));
        // accept is protected in QFileDialog, but as a slot it can be called by its name.
        QMetaObject::invokeMethod(dialog, "accept");
        // Kept in a variable and checked after the command: a failed check in here would leave the
        // lambda alone and not the test.
        stayedOpen = dialog->isVisible();
        // A typed name of no file goes to the command.
        edit->setText(QStringLiteral("fehlt.obj"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QVERIFY(f.frame->RunCommand(ID_FILE_OPEN));
    // Set back before the remaining checks, because a failed one leaves the function at once.
    QDir::setCurrent(previous);
    QVERIFY(stayedOpen);
    QCOMPARE(f.boxes.Texts(), QStringList{Str("Datei kann nicht geöffnet werden")});
    QCOMPARE(f.boxes.Boxes().front().m_caption, Str("Fehler"));
    QCOMPARE(f.boxes.Boxes().front().m_icon, BoxIcon::None);
    // A failed open must leave the frame as it was: no file counted as open and no path kept.
    QCOMPARE(f.frame->FileOpened(), std::int16_t{0});
    QVERIFY(f.frame->ObjectPath().empty());
}

// Most captions here are longer than the text below them, the case in which a box sized by its
// text alone would cut the caption: "Empfangenes Byte" stands over just "55".
void DesktopTest::captionsFitTheirBoxes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("exit") << Str("Programm beenden") << Str("ZANDREL Version 1.0");
    QTest::newRow("error") << Str("Fehler") << Str("Fehler");
    QTest::newRow("received byte") << Str("55") << Str("Empfangenes Byte");
    QTest::newRow("empty caption") << Str("OK") << QString();
}

void DesktopTest::captionsFitTheirBoxes() {
    QFETCH(QString, text);
    QFETCH(QString, caption);
    MessageBoxRequest request;
    request.m_text = text;
    request.m_caption = caption;
    const std::unique_ptr<QMessageBox> box = QtMessageBoxes::Build(request);
    // Shown without waiting for an answer, since the box gets its final width from its layout when
    // it appears.
    box->show();
    // The caption exactly as given (blank for an empty one), and room for it beside a title
    // bar's icon and three buttons, in a bold face of the desktop font.
    QCOMPARE(box->windowTitle(), caption.isEmpty() ? QStringLiteral(" ") : caption);
    QFont title = QApplication::font();
    title.setBold(true);
    // The 100 pixels stand for the icon and the buttons. An empty caption has no width, so that
    // box must still be at least 100 wide.
    const int needed = QFontMetrics(title).horizontalAdvance(caption) + 100;
    QVERIFY2(box->width() >= needed,
             qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(needed)));
    box->hide();
}

void DesktopTest::idleTextStandsWherePromptsStart() {
    Frame f;
    QStatusBar* bar = f.frame->statusBar();
    QVERIFY(f.frame->IdlePane()->isVisible());
    // Taken before the message appears, because a temporary message hides the pane and puts its
    // own text in the same place.
    const int idle = FirstDarkColumn(bar->grab().toImage());
    bar->showMessage(QStringLiteral("OK"));
    QVERIFY(!f.frame->IdlePane()->isVisible());
    const int prompt = FirstDarkColumn(bar->grab().toImage());
    // FirstDarkColumn gives -1 when it finds nothing. Without this check two empty bars would
    // count as equal.
    QVERIFY(prompt > 0);
    QCOMPARE(idle, prompt);
    bar->clearMessage();
    QVERIFY(f.frame->IdlePane()->isVisible());
    // The bar ends the window, and the pane fills it but for the bar's own frame lines.
    QCOMPARE(bar->geometry().bottom(), f.frame->rect().bottom());
    QVERIFY(bar->height() - f.frame->IdlePane()->height() <= 6);
}

// The same window with the same texts is drawn under four desktop fonts, and the pictures must
// agree pixel for pixel. That holds as long as the window uses a font of its own and takes no
// measure from the desktop's.
void DesktopTest::childWindowsKeepTheirLayoutAtAnyDesktopFont() {
    const QFont desktop = QApplication::font();
    std::vector<QImage> renderings;
    for (const int points : {9, 10, 11, 12}) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        // Made anew in each round, after the font is set, so that nothing measured under the
        // previous font is carried over.
        Frame f;
        auto* status = new CStatusWnd();
        QVERIFY(status->Create(WndRect{0, 0, 0, 0}, f.frame->MdiArea()));
        status->SetFileName(QStringLiteral("counter.hex"));
        status->SetStatusText(Str("Programm an Breakpoint angehalten"));
        status->SetPC(0x8054);
        // The window's own font, not the desktop's: the texts must be measured with what they are
        // painted in.
        const QFont font = status->widget()->font();
        const QFontMetrics metrics(font);
        // The longest status texts fit the 248-pixel window with a margin on each side.
        for (const char* state :
             {"Programm an Breakpoint angehalten", "Programm am Cursor angehalten",
              "Prozedurschritt beendet", "Aufrufende Zeile nicht beendet",
              "Zielsystem neu gestartet", "Zeilenschritt beendet", "Rücksprung beendet"}) {
            QVERIFY2(metrics.horizontalAdvance(Str(state)) <= status->widget()->width() - 8,
                     qPrintable(QString::number(points) + QLatin1Char(' ') + Str(state)));
        }
        // Each PSW bit name leaves a gap in its cell.
        for (const char* name : {"RS1", "RS0", "CY", "AC", "F0", "OV"}) {
            // The cells are 30 pixels wide, so a name may take 26 and leaves 4 for the gap.
            QVERIFY(metrics.horizontalAdvance(QString::fromLatin1(name)) <= 30 - 4);
        }
        // The picture is a copy and outlives the window, which goes with this round's frame.
        renderings.push_back(status->widget()->grab().toImage());
    }
    QApplication::setFont(desktop);
    for (const QImage& image : renderings) {
        // The first picture, at 9 points, is the measure. Images of different size are unequal
        // too, so a window that grew with the font would fail here.
        QCOMPARE(image, renderings.front());
    }
}

void DesktopTest::toolbarPicturesAndIconStayCrisp() {
    Frame f;
    const qreal ratio = f.frame->devicePixelRatioF();
    std::vector<QIcon> icons{ProgramIcon()};
    for (const int id : {ID_FILE_OPEN, ID_PROGRAM_RUN, ID_APP_ABOUT}) {
        icons.push_back(f.frame->Action(id)->icon());
    }
    for (const QIcon& icon : icons) {
        // An icon that names no sizes is asked for at 16 x 15.
        const QSize size = icon.availableSizes().value(0, QSize(16, 15));
        const QImage base = icon.pixmap(size, 1.0).toImage();
        // The colours at scale 1 are the reference. Enlarging by repeating pixels adds none, while
        // smoothing mixes neighbours into colours that are not in the set.
        std::set<QRgb> colours;
        for (int y = 0; y < base.height(); ++y) {
            for (int x = 0; x < base.width(); ++x) {
                colours.insert(base.pixel(x, y));
            }
        }
        // At this screen's scale and at 200 %: every pixel is one of the picture's own.
        for (const qreal scale : {ratio, 2.0}) {
            const QImage shown = icon.pixmap(size, scale).toImage();
            // The pixmap must really have the larger size in device pixels, 16 wide becoming 32 at
            // 200 %. A small picture left for the screen to stretch would otherwise pass the
            // colour check.
            QCOMPARE(shown.width(), qRound(size.width() * scale));
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    QVERIFY2(colours.count(shown.pixel(x, y)) == 1,
                             qPrintable(QStringLiteral("smoothed at %1").arg(scale)));
                }
            }
        }
    }
}

void DesktopTest::codeWindowsFitTheirTextAtAnyDesktopFont() {
    const QFont desktop = QApplication::font();
    for (const int points : {9, 11, 14, 15}) {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
        // The disassembly: a whole line fits, and the PC arrow and the breakpoint dot stay left
        // of the address.
        CDisasmWnd disasm;
        // One line carries both marks: the PC and the breakpoint are set to its address, so the
        // arrow and the dot are drawn in the same row as the text they must not touch.
        disasm.SetLines({DisasmLine{0x8042, 3, "12 80 54", "add_entry", "LCALL add_entry"}});
        disasm.SetPc(0x8042);
        disasm.SetBreakpoints({0x8042});
        disasm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&disasm));
        const QImage image = disasm.Client()->grab().toImage();
        // The start values lie outside the picture, so that a mark or a text that was never found
        // shows up as -1 in the check after the loops.
        int marksRight = -1;
        int textLeft = image.width();
        int textRight = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The amber arrow and the purple dot; the label's green is text.
                const bool mark =
                    c.saturation() > 120 && c.value() > 100 && (c.hue() < 55 || c.hue() > 250);
                // A grey has no hue and reports -1, which would pass the test for a hue below 55;
                // the demand for saturation keeps greys and black text out of the marks.
                if (mark) {
                    marksRight = std::max(marksRight, x);
                } else if (c.value() < 60) {
                    textLeft = std::min(textLeft, x);
                    textRight = std::max(textRight, x);
                }
            }
        }
        QVERIFY2(marksRight >= 0 && textRight >= 0, qPrintable(QString::number(points)));
        // textLeft is the leftmost dark pixel of the line, so the marks must end before its first
        // character.
        QVERIFY2(marksRight < textLeft, qPrintable(QString::number(points)));
        QVERIFY2(textRight < image.width() - 4, qPrintable(QString::number(points)));
        QVERIFY2(disasm.HorizontalScrollBar()->isHidden(), qPrintable(QString::number(points)));
        // Narrower than its lines (a small MDI area), it scrolls sideways to the line's end.
        disasm.SetLines({DisasmLine{0x8042, 3, "12 80 54", "add_entry",
                                    "LCALL add_entry_with_a_long_name_from_the_listing"}});
        disasm.resize(disasm.width() / 2, disasm.height());
        // Lets the resize take effect, so that the scroll bar's state and range belong to the new
        // width.
        QCoreApplication::processEvents();
        QScrollBar* sideways = disasm.HorizontalScrollBar();
        QVERIFY2(!sideways->isHidden(), qPrintable(QString::number(points)));
        // The range is exactly the part that does not fit: a smaller one would hide the line's
        // end, a larger one would scroll into empty space.
        QCOMPARE(sideways->maximum(), disasm.ContentWidth() - disasm.Client()->width());
        sideways->setValue(sideways->maximum());
        const QImage scrolled = disasm.Client()->grab().toImage();
        int lastDark = -1;
        for (int y = 0; y < scrolled.height(); ++y) {
            for (int x = 0; x < scrolled.width(); ++x) {
                if (scrolled.pixelColor(x, y).value() < 60) {
                    lastDark = std::max(lastDark, x);
                }
            }
        }
        // After scrolling to the end, the text must reach into the right half and still stop short
        // of the edge; dark pixels at the very edge would mean a line that is cut off.
        QVERIFY2(lastDark > scrolled.width() / 2 && lastDark < scrolled.width() - 2,
                 qPrintable(QString::number(points)));

        // The source: a line of 72 characters fits without scrolling sideways, whatever the
        // font; one far longer than any window scrolls.
        CSourceWnd source;
        source.SetSource("/x/p.c", {"int main(void) {", std::string(72, 'x'), "}"});
        source.show();
        QVERIFY(QTest::qWaitForWindowExposed(&source));
        // The editor works out its scroll range during layout, so pending events are handled
        // before the range is read.
        QCoreApplication::processEvents();
        QVERIFY2(source.TextEdit()->horizontalScrollBar()->maximum() == 0,
                 qPrintable(QString::number(points)));
        // The counterpart: without it, a bar that never gets a range would pass the check above.
        CSourceWnd wide;
        wide.SetSource("/x/q.c", {std::string(400, 'y')});
        wide.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wide));
        QCoreApplication::processEvents();
        QVERIFY2(wide.TextEdit()->horizontalScrollBar()->maximum() > 0,
                 qPrintable(QString::number(points)));

        // The variables: names, values and types are not cut.
        CVariablesWnd variables;
        VariableNode node;
        node.name = "sensor_readings";
        node.expression = node.name;
        node.type = "unsigned char [6]";
        node.value = "{0, 3, 6, 9, 12, 15}";
        // The node goes into both lists, so the columns have to suit entries in either of them.
        variables.SetVariables({node}, {node});
        variables.show();
        QVERIFY(QTest::qWaitForWindowExposed(&variables));
        QTreeWidget* tree = variables.Tree();
        const QFontMetrics metrics(tree->font());
        // The first column holds the group titles as well as the names, and the tree's indentation
        // takes part of its width. Measured in the tree's own font, each column must be wider than
        // its longest text.
        QVERIFY(tree->columnWidth(0) >
                metrics.horizontalAdvance(QStringLiteral("Lokale Variablen")) +
                    tree->indentation());
        QVERIFY(tree->columnWidth(1) >
                metrics.horizontalAdvance(QStringLiteral("{0, 3, 6, 9, 12, 15}")));
        QVERIFY(tree->columnWidth(2) >
                metrics.horizontalAdvance(QStringLiteral("unsigned char [6]")));
    }
    QApplication::setFont(desktop);
}

} // namespace zandrel

using namespace zandrel;

// Makes the main function, which creates the QApplication before initTestCase sets palette and
// font on it. The moc file is included after it because a class with Q_OBJECT that is declared in
// a .cpp file needs its generated code in the same file.
QTEST_MAIN(DesktopTest)
#include "desktop_test.moc"
