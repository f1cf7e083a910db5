// The source, variables and call stack windows: what they show and what they ask for.

#include "debug/source_text.h"
#include "views/call_stack_wnd.h"
#include "views/source_wnd.h"
#include "views/variables_wnd.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeWidget>

#include <memory>

namespace zandrel {

namespace {

VariableNode Node(const char* name, const char* value, bool expandable, bool editable) {
    VariableNode n;
    n.name = name;
    n.expression = name;
    n.type = "int";
    n.value = value;
    n.expandable = expandable;
    n.editable = editable;
    return n;
}

} // namespace

class SourceWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void SourceShowsTabsAndBothEncodings() {
        QMdiArea area;
        auto* wnd = new CSourceWnd;
        area.addSubWindow(wnd);
        wnd->SetSource("/x/prog.c", CSourceText::Lines("int\ta;\n/* Gr\xFC\xDF"
                                                       "e */\n"));
        QCOMPARE(wnd->LineCount(), 2);
        QCOMPARE(wnd->TextEdit()->document()->findBlockByNumber(0).text(), QString("int     a;"));
        QCOMPARE(wnd->TextEdit()->document()->findBlockByNumber(1).text(),
                 QString::fromUtf8("/* Grüße */"));
        QCOMPARE(wnd->windowTitle(), QString("Quelltext - prog.c"));
        wnd->SetMessage(CSourceText::MissingText("prog.c"));
        QCOMPARE(wnd->LineCount(), 0);
        QCOMPARE(wnd->LineAtY(2), 0);
    }

    void ALongNoteWrapsAndSourceLinesDoNot() {
        QMdiArea area;
        area.resize(700, 500);
        auto* wnd = new CSourceWnd;
        area.addSubWindow(wnd);
        area.show();
        wnd->resize(300, 200);
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        wnd->SetMessage(CSourceText::MissingText("motor.c"));
        QCoreApplication::processEvents();
        QCOMPARE(wnd->TextEdit()->horizontalScrollBar()->maximum(), 0);
        QVERIFY(wnd->TextEdit()->document()->firstBlock().layout()->lineCount() > 1);
        wnd->SetSource("/x/p.c", {std::string(200, 'x')});
        QCoreApplication::processEvents();
        QVERIFY(wnd->TextEdit()->horizontalScrollBar()->maximum() > 0);
    }

    void TheContextMenuActsOnItsLine() {
        QMdiArea area;
        area.resize(700, 500);
        auto* wnd = new CSourceWnd;
        area.addSubWindow(wnd);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        wnd->SetSource("/x/p.c", {"int a;", "  counter = counter + 1;", "}"});
        wnd->SetPcLine(3);
        QSignalSpy toggles(wnd, &CSourceWnd::BreakpointToggleRequested);
        QSignalSpy runs(wnd, &CSourceWnd::RunToLineRequested);
        QSignalSpy shows(wnd, &CSourceWnd::DisassemblyRequested);
        QSignalSpy watches(wnd, &CSourceWnd::WatchRequested);
        QPlainTextEdit* text = wnd->TextEdit();
        const QRect second = text->cursorRect(QTextCursor(text->document()->findBlockByNumber(1)));
        // On the word "counter" of line 2.
        const QPoint at(second.left() + text->fontMetrics().horizontalAdvance("  cou"),
                        second.center().y());
        std::unique_ptr<QMenu> menu(wnd->MakeContextMenu(at));
        QStringList items;
        for (QAction* a : menu->actions()) {
            items << a->text();
            if (a->text() == "Breakpoint ein/aus" ||
                a->text() == QString::fromUtf8("Bis hierher ausführen") ||
                a->text() == "Im Disassembler zeigen" || a->text().startsWith("Beobachten")) {
                a->trigger();
            }
        }
        QCOMPARE(items, (QStringList{"Breakpoint ein/aus", "Bedingung...",
                                     QString::fromUtf8("Bis hierher ausführen"), "Zum PC", "",
                                     "Im Disassembler zeigen", "Beobachten: counter", "Kopieren"}));
        for (QSignalSpy* spy : {&toggles, &runs, &shows}) {
            QCOMPARE(spy->count(), 1);
            QCOMPARE(spy->at(0).at(0).toInt(), 2);
        }
        QCOMPARE(watches.count(), 1);
        QCOMPARE(watches[0][0].value<std::string>(), std::string("counter"));
        // A selection is watched as it stands.
        QTextCursor c(text->document()->findBlockByNumber(1));
        c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        text->setTextCursor(c);
        menu.reset(wnd->MakeContextMenu(at));
        bool found = false;
        for (QAction* a : menu->actions()) {
            found = found || a->text() == "Beobachten: counter = counter + 1;";
        }
        QVERIFY(found);
    }

    void ThePcLineIsMarkedAndScrolledIntoView() {
        QMdiArea area;
        area.resize(700, 500);
        auto* wnd = new CSourceWnd;
        area.addSubWindow(wnd);
        area.show();
        std::vector<std::string> lines;
        for (int i = 1; i <= 300; ++i) {
            lines.push_back("line " + std::to_string(i));
        }
        wnd->SetSource("big.c", lines);
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QVERIFY(!wnd->IsLineVisible(250));
        wnd->SetPcLine(250);
        QCOMPARE(wnd->PcLine(), 250);
        QVERIFY(wnd->IsLineVisible(250));
        QCOMPARE(wnd->TextEdit()->extraSelections().size(), 1);
        QCOMPARE(wnd->TextEdit()->extraSelections()[0].cursor.blockNumber(), 249);
        wnd->SetPcLine(0);
        QCOMPARE(wnd->TextEdit()->extraSelections().size(), 0);
        wnd->SetPcLine(301); // past the end: no mark
        QCOMPARE(wnd->PcLine(), 0);
    }

    void AMarginClickAsksForABreakpointOnItsLine() {
        QMdiArea area;
        area.resize(600, 400);
        auto* wnd = new CSourceWnd;
        area.addSubWindow(wnd);
        area.show();
        wnd->SetSource("p.c", {"a", "b", "c", "d"});
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        QSignalSpy spy(wnd, &CSourceWnd::BreakpointToggleRequested);
        const QFontMetrics fm(wnd->TextEdit()->font());
        int yOfLine3 = -1;
        for (int y = 0; y < 200 && yOfLine3 < 0; ++y) {
            if (wnd->LineAtY(y) == 3) {
                yOfLine3 = y + fm.height() / 2;
            }
        }
        QVERIFY(yOfLine3 >= 0);
        QTest::mouseClick(wnd->MarginWidget(), Qt::LeftButton, {}, QPoint(5, yOfLine3));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy[0][0].toInt(), 3);
        QTest::mouseClick(wnd->MarginWidget(), Qt::LeftButton, {}, QPoint(5, 390));
        QCOMPARE(spy.count(), 1); // below the last line

        // The mark is drawn beside its line.
        wnd->SetBreakpointLines({3});
        const QImage image = wnd->MarginWidget()->grab().toImage();
        bool red = false;
        for (int x = 0; x < fm.height() && !red; ++x) {
            const QColor c = image.pixelColor(x + 2, yOfLine3);
            red = c.red() > 150 && c.green() < 60 && c.blue() < 60;
        }
        QVERIFY(red);
    }

    void VariablesOpenAndEditThroughTheirRequests() {
        CVariablesWnd wnd;
        QSignalSpy edits(&wnd, &CVariablesWnd::ValueEdited);
        int asked = 0;
        connect(&wnd, &CVariablesWnd::ChildrenRequested, this, [&](const std::string& e) {
            ++asked;
            QCOMPARE(QString::fromStdString(e), QString("s"));
            VariableNode field = Node("f", "7", false, true);
            field.expression = "s.f";
            wnd.SetChildren(e, {field});
        });
        wnd.SetVariables({Node("i", "3", false, true)}, {Node("s", "{f=7}", true, false)});
        QTreeWidgetItem* s = wnd.Find("s");
        QVERIFY(s != nullptr);
        QVERIFY(!(s->flags() & Qt::ItemIsEditable));
        QVERIFY(wnd.Find("i")->flags() & Qt::ItemIsEditable);
        QCOMPARE(wnd.Find("i")->text(1), QString("3"));
        s->setExpanded(true);
        QCOMPARE(asked, 1);
        QVERIFY(wnd.Find("s.f") != nullptr);
        // A double click anywhere on the line edits its value, never its name.
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        emit wnd.Tree()->itemDoubleClicked(wnd.Find("s.f"), 0);
        auto* editor = wnd.Tree()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->text(), QString("7"));
        editor->selectAll();
        QTest::keyClicks(editor, "9");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits from its queue
        QCOMPARE(edits.count(), 1);
        QCOMPARE(edits[0][0].value<std::string>(), std::string("s.f"));
        QCOMPARE(edits[0][1].value<std::string>(), std::string("9"));
        // A new stop keeps the open branch open and asks for its parts again.
        wnd.SetVariables({Node("i", "4", false, true)}, {Node("s", "{f=8}", true, false)});
        QCOMPARE(asked, 2);
        QVERIFY(wnd.Find("s")->isExpanded());
        QCOMPARE(wnd.Find("i")->text(1), QString("4"));
        QCOMPARE(edits.count(), 1); // filling is no edit
    }

    void AVariablesNoteWithALongFileNameFitsANarrowWindow() {
        // A label wraps between words only: a file name of one long word ran past a narrow window.
        const std::string path = "steuerung_der_grossen_anlage_mit_motor_und_sensor_version_2.cdb";
        const std::string note =
            "Keine Quelltextinformation: " + path + " ist keine lesbare Datei.";
        CVariablesWnd wnd;
        wnd.SetMessage(note);
        QCOMPARE(wnd.Note(), QString::fromStdString(note));
        auto* label = wnd.findChild<QLabel*>();
        QVERIFY(label != nullptr);
        // Laid out as the label lays out a word-wrapped text, no line is wider than the window.
        const int width = 200;
        QTextLayout layout(label->text(), label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QVERIFY2(line.naturalTextWidth() <= width,
                     qPrintable(label->text().mid(line.textStart(), line.textLength())));
        }
        layout.endLayout();
    }

    void AnEditAnsweredByARebuildKeepsItsLine() {
        // The main window answers an edit by reading every variable again at once; the editor
        // closes cleanly and the edited line stays the chosen one.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor")));
        CVariablesWnd wnd;
        const std::vector<VariableNode> globals{Node("g", "1", false, true)};
        connect(&wnd, &CVariablesWnd::ValueEdited, this,
                [&](const std::string& e, const std::string& text) {
                    QCOMPARE(QString::fromStdString(e), QString("i"));
                    wnd.SetVariables({Node("i", text.c_str(), false, true)}, globals);
                });
        wnd.SetVariables({Node("i", "3", false, true)}, globals);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        wnd.Tree()->setCurrentItem(wnd.Find("i"), 1);
        emit wnd.Tree()->itemDoubleClicked(wnd.Find("i"), 1);
        auto* editor = wnd.Tree()->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "5");
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(wnd.Find("i")->text(1), QString("5"));
        QCOMPARE(wnd.Tree()->currentItem(), wnd.Find("i"));
    }

    void CallStackClicksNameTheirFrame() {
        CCallStackWnd wnd;
        QSignalSpy spy(&wnd, &CCallStackWnd::FrameActivated);
        wnd.SetFrames({"f(), p.c Zeile 3, 8010h", "main(), p.c Zeile 9, 8040h"},
                      "Weitere Aufrufer nicht sicher erkennbar");
        QCOMPARE(wnd.List()->count(), 3);
        QCOMPARE(wnd.List()->item(2)->text(), QString("(Weitere Aufrufer nicht sicher erkennbar)"));
        emit wnd.List()->itemClicked(wnd.List()->item(1));
        emit wnd.List()->itemClicked(wnd.List()->item(2));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy[0][0].toInt(), 1);
    }
};

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(SourceWindowsTest)
#include "source_windows_test.moc"
