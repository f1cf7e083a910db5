// The memory window: what it shows of a page, how keys and fields move it, and what it hands
// on of an edit.
#include "views/memory_wnd.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

namespace zandrel {

namespace {
// A page of external RAM from 8000h holding 00h, 01h, ... with 8002h changed.
void Fill(CMemoryWnd& wnd, std::uint8_t first = 0) {
    class Counting : public TargetMemory {
    public:
        explicit Counting(std::uint8_t first) : m_first(first) {}
        LinkResult Read(MemorySpace, std::uint16_t address, std::span<std::uint8_t> out) override {
            for (std::size_t i = 0; i < out.size(); ++i) {
                out[i] = static_cast<std::uint8_t>(m_first + (address + i) % 256);
            }
            return 1;
        }
        LinkResult Write(MemorySpace, std::uint16_t, std::span<const std::uint8_t>) override {
            return 1;
        }
        LinkResult ReadSfr(std::uint8_t, std::uint8_t& value) override {
            value = 0;
            return 1;
        }
        LinkResult WriteSfr(std::uint8_t, std::uint8_t) override { return 1; }
        std::uint16_t Pc() const override { return 0; }

    private:
        std::uint8_t m_first;
    } memory(first);
    StopState previous;
    previous.m_memory[StopState::Key(MemorySpace::ExternalData, 0x8002)] = 0xEE;
    QCOMPARE(wnd.Page().Read(memory, previous), 1);
    wnd.ShowPage();
}
} // namespace

class MemoryWindowTest : public QObject {
    Q_OBJECT

private slots:
    void ShowsHexAsciiAndMarks() {
        CMemoryWnd wnd(1);
        QCOMPARE(wnd.windowTitle(), QStringLiteral("Speicher 1"));
        wnd.ChooseSpace(MemoryPageSpace::kExternal);
        wnd.Page().MoveTo(0x8000);
        Fill(wnd, 0x40);
        QTableWidget* t = wnd.Table();
        QCOMPARE(t->rowCount(), 16);
        QCOMPARE(t->verticalHeaderItem(1)->text(), QStringLiteral("8010"));
        QCOMPARE(t->item(0, 1)->text(), QStringLiteral("41"));
        QCOMPARE(t->item(0, 16)->text(), QStringLiteral("@ABCDEFGHIJKLMNO"));
        QCOMPARE(t->item(0, 2)->background().color(), QColor(190, 220, 255));
        QCOMPARE(t->item(0, 3)->background().style(), Qt::NoBrush);
        QVERIFY(t->item(0, 2)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(t->item(0, 16)->flags() & Qt::ItemIsEditable));
        // Code is shown, never edited; an unread page shows "??".
        wnd.ChooseSpace(MemoryPageSpace::kCode);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("??"));
        Fill(wnd);
        QVERIFY(!(t->item(0, 0)->flags() & Qt::ItemIsEditable));
        // SFRs: eight rows from 80h.
        wnd.ChooseSpace(MemoryPageSpace::kSfr);
        QCOMPARE(t->rowCount(), 8);
        QCOMPARE(t->verticalHeaderItem(0)->text(), QStringLiteral("80"));
    }

    void KeysAndFieldsMoveThePage() {
        CMemoryWnd wnd(2);
        wnd.ChooseSpace(MemoryPageSpace::kExternal);
        Fill(wnd);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        QSignalSpy wanted(&wnd, &CMemoryWnd::PageWanted);
        QTableWidget* t = wnd.Table();
        t->setFocus();
        t->setCurrentCell(15, 0);
        struct Step {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            std::uint32_t base;
        };
        const Step steps[] = {
            {Qt::Key_PageDown, {}, 0x0100},
            {Qt::Key_Down, {}, 0x0110},
            {Qt::Key_PageUp, {}, 0x0010},
            {Qt::Key_End, Qt::ControlModifier, 0xFF00},
            {Qt::Key_Home, Qt::ControlModifier, 0x0000},
        };
        int asked = 0;
        for (const Step& s : steps) {
            QTest::keyClick(t, s.key, s.modifiers);
            QCOMPARE(wnd.Page().Base(), s.base);
            QCOMPARE(wanted.count(), ++asked);
            wnd.ShowPage();
            t->setCurrentCell(15, 0);
        }
        // Up in the first row of the first page goes nowhere and asks for nothing.
        t->setCurrentCell(0, 0);
        QTest::keyClick(t, Qt::Key_Up);
        QCOMPARE(wanted.count(), asked);
        // The go-to field hands its text on with Enter.
        QSignalSpy goTo(&wnd, &CMemoryWnd::GoToRequested);
        QTest::keyClicks(wnd.GoToField(), QStringLiteral("passes"));
        QTest::keyClick(wnd.GoToField(), Qt::Key_Return);
        QCOMPARE(goTo.count(), 1);
        QCOMPARE(goTo[0][0].toString(), QStringLiteral("passes"));
        // The choice box picks the space.
        wnd.SpaceBox()->setCurrentIndex(3);
        emit wnd.SpaceBox()->activated(3);
        QCOMPARE(wnd.Page().Space(), MemoryPageSpace::kSfr);
    }

    void AnEditIsHandedOnWhenItsEditorCloses() {
        CMemoryWnd wnd(3);
        wnd.ChooseSpace(MemoryPageSpace::kExternal);
        wnd.Page().MoveTo(0x8000);
        Fill(wnd);
        wnd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wnd));
        QSignalSpy typed(&wnd, &CMemoryWnd::ByteTyped);
        // The answer re-reads the page at once, as the main window does.
        connect(&wnd, &CMemoryWnd::ByteTyped, this, [&wnd] { Fill(wnd, 1); });
        QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor")));
        QTableWidget* t = wnd.Table();
        t->setFocus();
        t->setCurrentCell(1, 4);
        // The first key opens the cell's editor, which takes the rest.
        QTest::keyClick(t, Qt::Key_7);
        auto* editor = t->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr);
        QTest::keyClick(editor, Qt::Key_F);
        QCOMPARE(typed.count(), 0); // still typing
        QCOMPARE(editor->text(), QStringLiteral("7f"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(typed.count(), 1);
        QCOMPARE(typed[0][0].value<std::uint32_t>(), 0x8014u);
        QCOMPARE(typed[0][1].toString(), QStringLiteral("7f"));
        QCOMPARE(t->item(1, 4)->text(), QStringLiteral("15"));
    }
};

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(MemoryWindowTest)
#include "memory_window_test.moc"
