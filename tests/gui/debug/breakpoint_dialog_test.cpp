// The breakpoint dialog and the change-value dialog.

#include "debug_fixture.h"

namespace zandrel {

// Checks the rules for a list of breakpoint addresses and the two dialogs that edit breakpoints
// and values. The spacing cases call AddBreakpointAddress directly, while the dialog tests queue a
// script with m_dialogs->Then before DoModal, which plays it on the open dialog. Message boxes are
// collected in m_boxes and compared by text, caption and icon. A list holds its newest address
// first and is closed by kBreakpointListEnd; the breakpoint dialog reads one list and writes its
// changes to a second.
void DebugTest::BreakpointDialogSpacing_data() {
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("result");
    const int added = int(BreakpointAddResult::kAdded);
    const int close = int(BreakpointAddResult::kTooClose);
    const int invalid = int(BreakpointAddResult::kInvalid);
    // Two addresses need a distance of at least 3. Around 1000h that refuses 0FFEh to 1002h, the
    // address itself included, and 0FFDh and 1003h are the first free ones on either side.
    for (const char* a : {"0FFE", "0FFF", "1000", "1001", "1002"}) {
        QTest::newRow(a) << "1000" << a << close;
    }
    QTest::newRow("0FFD") << "1000"
                          << "0FFD" << added;
    QTest::newRow("1003") << "1000"
                          << "1003" << added;
    for (const char* a : {"0", "1", "2", "3"}) {
        QTest::newRow(qPrintable(QStringLiteral("near 1: %1").arg(a))) << "1" << a << close;
    }
    QTest::newRow("near 1: 4") << "1"
                               << "4" << added;
    // The entered text may be in upper or lower case. FFFDh is 2 below FFFFh and refused; FFFCh,
    // at distance 3, is accepted further down.
    for (const char* a : {"fffd", "FFFE", "ffff"}) {
        QTest::newRow(qPrintable(QStringLiteral("near FFFF: %1").arg(a))) << "FFFF" << a << close;
    }
    // A patch at FFFFh goes on at 0000h and 0001h, as the CPU's code addresses do.
    for (const char* a : {"0", "1"}) {
        QTest::newRow(qPrintable(QStringLiteral("FFFF wraps: %1").arg(a))) << "FFFF" << a << close;
    }
    // Counted modulo 10000h, 0002h lies exactly 3 past FFFFh, which is just enough.
    QTest::newRow("FFFF wraps: 2") << "FFFF"
                                   << "2" << added;
    QTest::newRow("FFFC") << "FFFF"
                          << "FFFC" << added;
    // With no existing entry the spacing cannot refuse anything, so these rows test the reading of
    // the text alone, beginning with the lowest and the highest address.
    QTest::newRow("zero") << ""
                          << "0" << added;
    QTest::newRow("ffff") << ""
                          << "ffff" << added;
    // A blank is not skipped, even in front of valid hex digits.
    QTest::newRow("leading blank") << ""
                                   << " 12" << invalid;
    QTest::newRow("12G") << ""
                         << "12G" << invalid;
    QTest::newRow("five digits") << ""
                                 << "12345" << invalid;
    // An empty field has a result of its own, apart from invalid text.
    QTest::newRow("empty") << ""
                           << "" << int(BreakpointAddResult::kEmpty);
}

void DebugTest::BreakpointDialogSpacing() {
    QFETCH(QString, existing);
    QFETCH(QString, entered);
    QFETCH(int, result);
    // One slot more than the maximum, so that the end mark still fits behind a full list.
    BreakpointAddressList list(kMaxBreakpointAddresses + 1, kBreakpointListEnd);
    std::uint16_t address = 0;
    if (!existing.isEmpty()) {
        // The existing address goes in by the same function, which must accept it before the real
        // case is tried.
        QCOMPARE(AddBreakpointAddress(list, existing.toStdString(), address),
                 BreakpointAddResult::kAdded);
    }
    const BreakpointAddressList before = list;
    QCOMPARE(int(AddBreakpointAddress(list, entered.toStdString(), address)), result);
    if (result != int(BreakpointAddResult::kAdded)) {
        // A refused address must leave the whole list as it was, not just its count.
        QVERIFY(list == before);
    } else {
        QCOMPARE(list[0], std::int32_t{address});
        // Qt's own hex conversion serves as a second opinion on the parsed address.
        QCOMPARE(list[0], std::int32_t(entered.toUInt(nullptr, 16)));
    }
}

void DebugTest::BreakpointListWithoutPatches() {
    // Where breakpoints are no patches: beside each other and more than 20, each address once.
    BreakpointAddressList list = EmptyBreakpointAddressList();
    std::uint16_t address = 0;
    // Adds 8010h to 802Dh in rising order. As each new address goes to the front, 802Dh ends at
    // index 0 and 8010h at index 29.
    for (int i = 0; i < 30; ++i) {
        const std::string text = QString::number(0x8010 + i, 16).toStdString();
        QCOMPARE(
            AddBreakpointAddress(list, text, address, SymbolLookup(), kUnlimitedBreakpointRules),
            BreakpointAddResult::kAdded);
    }
    QCOMPARE(CountBreakpointAddresses(list), 30);
    QCOMPARE(list[0], 0x802D);
    QCOMPARE(list[29], 0x8010);
    QCOMPARE(list[30], kBreakpointListEnd);
    const BreakpointAddressList before = list;
    // The oldest, the newest and a middle entry, so the search for a repeat has to cover the full
    // list and ignore the case of the digits.
    for (const char* again : {"8010", "802d", "8020"}) {
        QCOMPARE(
            AddBreakpointAddress(list, again, address, SymbolLookup(), kUnlimitedBreakpointRules),
            BreakpointAddResult::kDuplicate);
    }
    QVERIFY(list == before);
    // Index 29 is the oldest entry, 8010h. The copy in before still has it, which is why the
    // dialog below opens with 30 lines and not 29.
    QVERIFY(DeleteBreakpointAddress(list, 29));
    QCOMPARE(CountBreakpointAddresses(list), 29);

    // The dialog opened on that list shows every entry and says so of a repeated one.
    BreakpointAddressList edited;
    CBreakpointDlg dialog;
    dialog.SetLists(&before, &edited);
    dialog.SetRules(kUnlimitedBreakpointRules);
    // A failed QCOMPARE inside the lambda returns from the lambda only, so the rest of the script
    // is skipped while the test function itself goes on after DoModal.
    m_dialogs->Then([&](CDialogTemplate& d) {
        QCOMPARE(dialog.AddressList()->count(), 30);
        d.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8015"));
        d.ClickButton(CBreakpointDlg::kAddButton);
        QCOMPARE(m_boxes->Texts(), QStringList({Str("Dort steht schon ein Breakpoint")}));
        QCOMPARE(m_boxes->Boxes().front().m_caption, QStringLiteral("Fehler"));
        QCOMPARE(m_boxes->Boxes().front().m_icon, BoxIcon::Stop);
        d.SetItemText(CBreakpointDlg::kAddressEdit, QStringLiteral("8040"));
        d.ClickButton(CBreakpointDlg::kAddButton);
        QCOMPARE(dialog.AddressList()->count(), 31);
        d.ClickButton(IDOK);
    });
    QCOMPARE(dialog.DoModal(), IDOK);
    QCOMPARE(CountBreakpointAddresses(edited), 31);
    QCOMPARE(edited[0], 0x8040);
    QCOMPARE(edited[30], 0x8010);
}

void DebugTest::BreakpointDialogOrderAndDelete() {
    BreakpointAddressList current(kMaxBreakpointAddresses + 1, kBreakpointListEnd);
    // The filler 7777h makes the check in the script mean something: the end mark found in slot 0
    // must have been written when the dialog opened.
    BreakpointAddressList edited(kMaxBreakpointAddresses + 1, 0x7777);
    CBreakpointDlg dialog;
    dialog.SetLists(&current, &edited);
    m_dialogs->Then([&](CDialogTemplate& d) {
        QCOMPARE(dialog.AddressList()->count(), 0);
        QCOMPARE(edited[0], kBreakpointListEnd);
        // The three-digit 200 is accepted and later shown as 0200.
        for (const char* a : {"0100", "200", "0300"}) {
            d.SetItemText(CBreakpointDlg::kAddressEdit, QString::fromLatin1(a));
            dialog.OnAdd();
        }
        // The field keeps its text.
        QCOMPARE(d.ItemText(CBreakpointDlg::kAddressEdit), QStringLiteral("0300"));
        d.ClickButton(IDOK);
    });
    QCOMPARE(dialog.DoModal(), IDOK);
    QCOMPARE(edited[0], 0x0300);
    QCOMPARE(edited[1], 0x0200);
    QCOMPARE(edited[2], 0x0100);
    QCOMPARE(edited[3], kBreakpointListEnd);
    // The list widget outlives the modal run, so its lines can still be compared with the edited
    // list after OK.
    QStringList lines;
    for (int i = 0; i < dialog.AddressList()->count(); ++i) {
        lines << dialog.AddressList()->item(i)->text();
    }
    QCOMPARE(lines, QStringList({"0300", "0200", "0100"}));

    // Opened on that list: deleting the middle line keeps the others in order.
    current = edited;
    BreakpointAddressList second(kMaxBreakpointAddresses + 1, 0x7777);
    CBreakpointDlg again;
    again.SetLists(&current, &second);
    m_dialogs->Then([&](CDialogTemplate& d) {
        // Without a selection the dialog reports it in a box of its own and deletes nothing.
        again.OnDelete(); // nothing selected
        QCOMPARE(m_boxes->Texts(), QStringList({Str("Kein Breakpoint ausgewählt")}));
        QCOMPARE(m_boxes->Boxes().back().m_caption, QStringLiteral("Fehler"));
        QCOMPARE(m_boxes->Boxes().back().m_icon, BoxIcon::None);
        QCOMPARE(m_boxes->Boxes().back().m_owner, static_cast<QWidget*>(&again));
        again.AddressList()->item(1)->setSelected(true);
        d.ClickButton(CBreakpointDlg::kDeleteButton);
        d.ClickButton(IDCANCEL);
    });
    QCOMPARE(again.DoModal(), IDCANCEL);
    // The deletion stands in the second list although the dialog was cancelled: changes are
    // written as they are made, and Cancel does not take them back. The return value is what tells
    // the two endings apart.
    QCOMPARE(second[0], 0x0300);
    QCOMPARE(second[1], 0x0100);
    QCOMPARE(second[2], kBreakpointListEnd);
    QCOMPARE(again.AddressList()->count(), 2);
    QCOMPARE(again.AddressList()->item(1)->text(), QStringLiteral("0100"));
    QVERIFY(again.AddressList()->selectedItems().isEmpty());
    QCOMPARE(current[1], 0x0200); // the current list is only read
}

void DebugTest::BreakpointDialogCountAndMessages() {
    BreakpointAddressList current(kMaxBreakpointAddresses + 1, kBreakpointListEnd);
    for (int i = 0; i < 20; ++i) {
        // Fills the list directly with 0000h, 0100h and so on up to 1300h, which is 20 entries;
        // the slot behind them keeps its end mark.
        current[static_cast<std::size_t>(i)] = 0x100 * i;
    }
    BreakpointAddressList edited;
    CBreakpointDlg dialog;
    dialog.SetLists(&current, &edited);
    struct Entry {
        const char* m_text;
        const char* m_message;
        const char* m_caption;
        BoxIcon m_icon;
    };
    // The list is full for all four entries, so they also show the order of the checks. F000h is
    // far from every address and fails on the count, while 0101h, 1 away from 0100h, is reported
    // for its spacing and not for the full list. Empty and unreadable text also get their own
    // message first.
    const Entry entries[] = {
        {"F000", "Maximal 20 Breakpoints", "Fehler", BoxIcon::Stop},
        {"0101", "Breakpoints müssen sich um 3 Bytes unterscheiden", "Achtung", BoxIcon::Stop},
        {"", "Adresse 4-stellig eingeben", "Fehler", BoxIcon::None},
        {"x1", "Ungültiger Wert", "Fehler", BoxIcon::None},
    };
    m_dialogs->Then([&](CDialogTemplate& d) {
        QCOMPARE(dialog.AddressList()->count(), 20);
        for (const Entry& e : entries) {
            // Emptied before each entry so that the comparison sees just the box of this one.
            m_boxes->Clear();
            d.SetItemText(CBreakpointDlg::kAddressEdit, QString::fromLatin1(e.m_text));
            d.ClickButton(CBreakpointDlg::kAddButton);
            QCOMPARE(m_boxes->Texts(), QStringList({Str(e.m_message)}));
            QCOMPARE(m_boxes->Boxes().front().m_caption, QString::fromLatin1(e.m_caption));
            QCOMPARE(m_boxes->Boxes().front().m_icon, e.m_icon);
            QCOMPARE(dialog.AddressList()->count(), 20);
            // The refused text stays in the field, where it can be corrected.
            QCOMPARE(d.ItemText(CBreakpointDlg::kAddressEdit), QString::fromLatin1(e.m_text));
        }
        d.ClickButton(CBreakpointDlg::kDeleteAllButton);
        QCOMPARE(dialog.AddressList()->count(), 0);
        d.ClickButton(IDOK);
    });
    QCOMPARE(dialog.DoModal(), IDOK);
    // Delete All puts the end mark in the first slot, which makes the list empty.
    QCOMPARE(edited[0], kBreakpointListEnd);
}

void DebugTest::BreakpointDialogEnterAdds() {
    BreakpointAddressList current(kMaxBreakpointAddresses + 1, kBreakpointListEnd);
    BreakpointAddressList edited;
    CBreakpointDlg dialog;
    dialog.SetLists(&current, &edited);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Breakpoint"));
    m_dialogs->Then([&](CDialogTemplate& d) {
        // The focus check below needs an active window, so the dialog is shown and activated
        // first.
        d.show();
        QApplication::setActiveWindow(&d);
        auto* edit = qobject_cast<QLineEdit*>(d.Item(CBreakpointDlg::kAddressEdit));
        // The dialog opens with the focus in the field.
        QVERIFY(edit->hasFocus());
        edit->setText(QStringLiteral("8abc"));
        QTest::keyClick(edit, Qt::Key_Return);
        // Return has added the address and left the dialog open.
        QVERIFY(d.isVisible());
        QCOMPARE(dialog.AddressList()->count(), 1);
        QCOMPARE(dialog.AddressList()->item(0)->text(), QStringLiteral("8ABC"));
        d.ClickButton(IDOK);
    });
    QCOMPARE(dialog.DoModal(), IDOK);
    QCOMPARE(edited[0], 0x8ABC);
    QCOMPARE(edited[1], kBreakpointListEnd);
    // Template order of the controls (the line about names last), the add button the default.
    QCOMPARE(dialog.TemplateIds(),
             (std::vector<int>{1, 2, -1, 125, 126, 127, 128, 129, -1, -1, -1}));
    // The default button is the one that Return presses, so OK must not be it, or Return would
    // close the dialog instead of adding.
    QVERIFY(qobject_cast<QPushButton*>(dialog.Item(CBreakpointDlg::kAddButton))->isDefault());
    QVERIFY(!qobject_cast<QPushButton*>(dialog.Item(IDOK))->isDefault());
}

// Each row gives the starting value, the text the field should open with, the text typed, the
// value read back after OK and whether an error box is expected. A refused text leaves the
// starting value in place.
void DebugTest::ChangeDialog_data() {
    QTest::addColumn<bool>("word");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("entered");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("refused");
    QTest::newRow("byte unchanged") << false << 0x0A << "0A"
                                    << "0A" << 0x0A << false;
    // A byte dialog given 1234h shows and keeps the low byte, 34h.
    QTest::newRow("byte of a word") << false << 0x1234 << "34"
                                    << "34" << 0x34 << false;
    QTest::newRow("word ffff") << true << 0x8000 << "8000"
                               << "ffff" << 0xFFFF << false;
    // 1FFh does not fit into a byte and is refused, while the same text is a valid word in the
    // next row.
    QTest::newRow("byte 1FF") << false << 0x0A << "0A"
                              << "1FF" << 0x0A << true;
    QTest::newRow("word 1FF") << true << 0x8000 << "8000"
                              << "1FF" << 0x01FF << false;
    QTest::newRow("byte 12345") << false << 0x0A << "0A"
                                << "12345" << 0x0A << true;
    QTest::newRow("word 12345") << true << 0x8000 << "8000"
                                << "12345" << 0x8000 << true;
    // Leading zeros do no harm: four digits are accepted for a byte as long as the value fits.
    QTest::newRow("byte 0012") << false << 0x0A << "0A"
                               << "0012" << 0x12 << false;
    // An empty field counts as 0 and brings no message, unlike in the breakpoint dialog, where it
    // is refused.
    QTest::newRow("byte empty") << false << 0x0A << "0A"
                                << "" << 0 << false;
    QTest::newRow("word empty") << true << 0x8000 << "8000"
                                << "" << 0 << false;
    // A blank between digits refuses the whole text; the 1 in front of it is not taken.
    QTest::newRow("byte blank") << false << 0x0A << "0A"
                                << "1 2" << 0x0A << true;
    QTest::newRow("word umlaut") << true << 0x0001 << "0001" << Str("ä1") << 0x0001 << true;
}

void DebugTest::ChangeDialog() {
    QFETCH(bool, word);
    QFETCH(int, start);
    QFETCH(QString, shown);
    QFETCH(QString, entered);
    QFETCH(int, result);
    QFETCH(bool, refused);
    CChangeDlg dialog;
    QCOMPARE(dialog.windowTitle(), Str("Ändern"));
    if (word) {
        dialog.SetWord(static_cast<std::uint16_t>(start));
    } else {
        dialog.SetByte(static_cast<std::uint16_t>(start));
    }
    QString opened;
    // The script captures by reference, so the opening text is kept in a local and compared once
    // the dialog has closed.
    m_dialogs->Then([&](CDialogTemplate& d) {
        opened = d.ItemText(CChangeDlg::kValueEdit);
        d.SetItemText(CChangeDlg::kValueEdit, entered);
        d.ClickButton(IDOK);
    });
    // OK closes the dialog even when the text is refused, so the return value does not show
    // whether the entry was taken.
    QCOMPARE(dialog.DoModal(), IDOK);
    QCOMPARE(opened, shown);
    int value = 0;
    if (word) {
        std::uint16_t w = 0;
        dialog.GetWord(w);
        value = w;
    } else {
        std::uint8_t b = 0;
        dialog.GetByte(b);
        value = b;
    }
    QCOMPARE(value, result);
    if (refused) {
        QCOMPARE(m_boxes->Texts(), QStringList({Str("Ungültiger Wert")}));
        QCOMPARE(m_boxes->Boxes().front().m_caption, QStringLiteral("Fehler"));
        QCOMPARE(m_boxes->Boxes().front().m_icon, BoxIcon::Stop);
    } else {
        // An accepted text, the empty one included, must bring up no box at all.
        QVERIFY(m_boxes->Boxes().empty());
    }
}

} // namespace zandrel
