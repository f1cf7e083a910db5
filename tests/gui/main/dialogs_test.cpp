// The value, port and extension dialogs: template placement, data exchange, the value
// dialog's prompts and the precedence of its fields.
#include "dialogs/about_dlg.h"
#include "dialogs/breakpoint_dlg.h"
#include "dialogs/change_dlg.h"
#include "dialogs/extension_dlg.h"
#include "dialogs/memory_dlg.h"
#include "dialogs/port_dlg.h"
#include "dialogs/value_dlg.h"
#include "frame/zandrel_app.h"
#include "guisupport/modal_script.h"
#include "guisupport/recording_message_boxes.h"
#include "ui/command_ids.h"
#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace zandrel {

namespace {
// Runs the value dialog once: start value, the fields typed before OK, and returns what
// GetValue gives after OK (-1: the dialog did not close with OK).
int RunValue(std::uint8_t start, const std::vector<std::pair<int, QString>>& typed) {
    ModalScript script;
    script.Then([&typed](CDialogTemplate& dialog) {
        for (const auto& [id, text] : typed) {
            dialog.SetItemText(id, text);
        }
        dialog.ClickButton(IDOK);
    });
    CValueDlg dialog(nullptr);
    dialog.SetValue(start);
    if (dialog.DoModal() != IDOK) {
        return -1;
    }
    return dialog.GetValue();
}
} // namespace

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { CZandrelApp::SetUpLook(); }
    void valueDialogShowsTheByte_data();
    void valueDialogShowsTheByte();
    void valuePrecedence_data();
    void valuePrecedence();
    void valuePrompts_data();
    void valuePrompts();
    void valueTemplate();
    void portDialogExchange();
    void portTemplateGroups();
    void arrowKeysMoveWithinAGroup();
    void extensionExchange();
    void dialogsAreLightGrey();
    void qtMessageBoxes();
    void typingGoesIntoTheFirstField();
    void memoryAddressTypedAndEnterRefreshes();
    void breakpointDialogMakesRoomForNames();
};

void DialogsTest::valueDialogShowsTheByte_data() {
    QTest::addColumn<int>("value");
    QTest::addColumn<QStringList>("fields"); // hex, decimal, binary, character
    QTest::newRow("41") << 0x41 << QStringList{"41", "65", "01000001", "A"};
    QTest::newRow("00") << 0x00 << QStringList{"00", "0", "00000000", ""};
    QTest::newRow("FF") << 0xFF << QStringList{"FF", "255", "11111111", "ÿ"};
    QTest::newRow("DF") << 0xDF << QStringList{"DF", "223", "11011111", "ß"};
}

void DialogsTest::valueDialogShowsTheByte() {
    QFETCH(int, value);
    QFETCH(QStringList, fields);
    RecordingMessageBoxes boxes;
    QStringList shown;
    ModalScript script;
    script.Then([&shown](CDialogTemplate& dialog) {
        for (const int id : {CValueDlg::IDC_HEX, CValueDlg::IDC_DECIMAL, CValueDlg::IDC_BINARY,
                             CValueDlg::IDC_CHARACTER}) {
            shown << dialog.ItemText(id);
        }
        dialog.ClickButton(IDOK);
    });
    CValueDlg dialog(nullptr);
    dialog.SetValue(static_cast<std::uint8_t>(value));
    QCOMPARE(dialog.DoModal(), IDOK);
    QCOMPARE(shown, fields);
    // OK without a change gives the byte back.
    QCOMPARE(int(dialog.GetValue()), value);
    QVERIFY(boxes.Boxes().empty());
}

void DialogsTest::valuePrecedence_data() {
    using Typed = std::vector<std::pair<int, QString>>;
    QTest::addColumn<int>("start");
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("box");
    const int hex = CValueDlg::IDC_HEX;
    const int dec = CValueDlg::IDC_DECIMAL;
    const int bin = CValueDlg::IDC_BINARY;
    const int chr = CValueDlg::IDC_CHARACTER;
    QTest::newRow("decimal 66") << 0x41 << Typed{{dec, "66"}} << 0x42 << "";
    QTest::newRow("hex lower") << 0x41 << Typed{{hex, "7f"}} << 0x7F << "";
    QTest::newRow("hex one digit") << 0x41 << Typed{{hex, "9"}} << 0x09 << "";
    QTest::newRow("binary") << 0x41 << Typed{{bin, "10000001"}} << 0x81 << "";
    QTest::newRow("character over hex") << 0x41 << Typed{{hex, "42"}, {chr, "C"}} << 0x43 << "";
    QTest::newRow("decimal over binary")
        << 0x41 << Typed{{dec, "64"}, {bin, "01000010"}} << 64 << "";
    QTest::newRow("binary over hex") << 0x41 << Typed{{hex, "10"}, {bin, "00000011"}} << 3 << "";
    QTest::newRow("decimal same as start, binary changed")
        << 0x41 << Typed{{dec, "65"}, {bin, "01000010"}} << 0x42 << "";
    QTest::newRow("empty hex") << 0x41 << Typed{{hex, ""}} << 0 << "";
    QTest::newRow("empty character") << 0x41 << Typed{{chr, ""}} << 0x41 << "";
    QTest::newRow("decimal blanks") << 0x41 << Typed{{dec, " \t+12 "}} << 12 << "";
    QTest::newRow("character umlaut") << 0x41 << Typed{{chr, "Ö"}} << 0xD6 << "";
    QTest::newRow("seven binary digits")
        << 0x41 << Typed{{bin, "0100001"}} << 0x41 << "Ungültiger Wert|Fehler";
    QTest::newRow("binary with a 2")
        << 0x41 << Typed{{bin, "01000021"}} << 0x41 << "Ungültiger Wert|Fehler";
    QTest::newRow("hex 1G") << 0x41 << Typed{{hex, "1G"}} << 0x41 << "Ungültiger Wert|Fehler";
    QTest::newRow("two characters")
        << 0x41 << Typed{{chr, "AB"}} << 0x41 << "Bitte nur ein Zeichen eingeben|Fehler";
    QTest::newRow("two characters beside a change")
        << 0x41 << Typed{{dec, "66"}, {chr, "AB"}} << 0x41
        << "Bitte nur ein Zeichen eingeben|Fehler";
    QTest::newRow("invalid hex beside a character")
        << 0x41 << Typed{{hex, "G"}, {chr, "AB"}} << 0x41 << "Ungültiger Wert|Fehler";
    QTest::newRow("start 0 unchanged") << 0x00 << Typed{} << 0 << "";
}

void DialogsTest::valuePrecedence() {
    using Typed = std::vector<std::pair<int, QString>>;
    QFETCH(int, start);
    QFETCH(Typed, typed);
    QFETCH(int, result);
    QFETCH(QString, box);
    RecordingMessageBoxes boxes;
    QCOMPARE(RunValue(static_cast<std::uint8_t>(start), typed), result);
    if (box.isEmpty()) {
        QVERIFY(boxes.Boxes().empty());
    } else {
        QCOMPARE(boxes.Boxes().size(), std::size_t(1));
        QCOMPARE(boxes.Boxes()[0].m_text + "|" + boxes.Boxes()[0].m_caption, box);
        QCOMPARE(boxes.Boxes()[0].m_icon, BoxIcon::Stop);
    }
}

void DialogsTest::valuePrompts_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prompt");
    const int dec = CValueDlg::IDC_DECIMAL;
    QTest::newRow("256") << dec << "256"
                         << "Please enter an integer between 0 and 255.";
    QTest::newRow("-1") << dec << "-1"
                        << "Please enter an integer between 0 and 255.";
    QTest::newRow("70000") << dec << "70000"
                           << "Please enter an integer.";
    QTest::newRow("32768") << dec << "32768"
                           << "Please enter an integer.";
    QTest::newRow("-32768 fits") << dec << "-32768"
                                 << "Please enter an integer between 0 and 255.";
    QTest::newRow("empty") << dec << ""
                           << "Please enter an integer.";
    QTest::newRow("lone sign") << dec << "-"
                               << "Please enter an integer.";
    QTest::newRow("-0") << dec << "-0"
                        << "Please enter an integer.";
    QTest::newRow("12a") << dec << "12a"
                         << "Please enter an integer.";
    QTest::newRow("1 2") << dec << "1 2"
                         << "Please enter an integer.";
    QTest::newRow("hex 123") << CValueDlg::IDC_HEX << "123"
                             << "Please enter no more than 2 characters.";
    QTest::newRow("binary nine") << CValueDlg::IDC_BINARY << "010000010"
                                 << "Please enter no more than 8 characters.";
}

void DialogsTest::valuePrompts() {
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, prompt);
    RecordingMessageBoxes boxes;
    ModalScript script;
    bool stayedOpen = false;
    QWidget* focus = nullptr;
    QString selected;
    CValueDlg dialog(nullptr);
    script.Then([&](CDialogTemplate& d) {
        d.show();
        d.SetItemText(field, text);
        d.ClickButton(IDOK);
        stayedOpen = d.result() == 0 && d.isVisible();
        focus = d.focusWidget();
        if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
            selected = edit->selectedText();
        }
        // The user mends the field and tries again.
        d.SetItemText(field, field == CValueDlg::IDC_DECIMAL ? "65" : "41");
        if (field == CValueDlg::IDC_BINARY) {
            d.SetItemText(field, "01000001");
        }
        d.ClickButton(IDOK);
    });
    dialog.SetValue(0x41);
    QCOMPARE(dialog.DoModal(), IDOK);
    QVERIFY(stayedOpen);
    QCOMPARE(boxes.Boxes().size(), std::size_t(1));
    const RecordedBox box = boxes.Boxes()[0];
    QCOMPARE(box.m_text, prompt);
    QCOMPARE(box.m_caption, QStringLiteral("Zandrel Windows Application"));
    QCOMPARE(box.m_icon, BoxIcon::Exclamation);
    QCOMPARE(box.m_buttons, BoxButtons::Ok);
    QCOMPARE(box.m_owner, static_cast<QWidget*>(&dialog));
    QCOMPARE(focus, dialog.Item(field));
    QCOMPARE(selected, text);
    QCOMPARE(int(dialog.GetValue()), 0x41);
}

void DialogsTest::valueTemplate() {
    CValueDlg dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Wert eingeben"));
    QCOMPARE(dialog.size(), dialog.MapDialogRect(DlgUnits{0, 0, 137, 78}).size());
    QCOMPARE(dialog.TemplateIds(), (std::vector<int>{1, 2, -1, -1, -1, 115, 113, 114, 149, -1}));
    QCOMPARE(dialog.Item(115)->geometry(), dialog.MapDialogRect(DlgUnits{10, 25, 15, 13}));
    QCOMPARE(dialog.Item(149)->geometry(), dialog.MapDialogRect(DlgUnits{105, 25, 15, 13}));
    auto* ok = qobject_cast<QPushButton*>(dialog.Item(IDOK));
    auto* cancel = qobject_cast<QPushButton*>(dialog.Item(IDCANCEL));
    QVERIFY(ok->isDefault());
    QVERIFY(!cancel->isDefault());
    QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
    // Tab order follows the template.
    dialog.Prepare();
    QWidget* w = dialog.Item(IDOK);
    QStringList order;
    for (int i = 0; i < 6; ++i) {
        order << w->property("controlId").toString();
        w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus)) {
            w = w->nextInFocusChain();
        }
    }
    QCOMPARE(order, (QStringList{"1", "2", "115", "113", "114", "149"}));
    // Dialog units follow the font: x by a quarter of the average width, y by an eighth of the
    // height.
    const QFontMetrics metrics(CDialogTemplate::DialogFont());
    const int average =
        (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 +
         1) /
        2;
    QCOMPARE(dialog.MapDialogRect(DlgUnits{40, 16, 8, 8}),
             QRect(40 * average / 4, 16 * metrics.height() / 8, 8 * average / 4, metrics.height()));
}

void DialogsTest::portDialogExchange() {
    struct Case {
        std::int16_t m_port;
        std::int16_t m_baud;
        int m_clickPort;
        int m_clickBaud;
        QString m_shown;
        std::int16_t m_outPort;
        std::int16_t m_outBaud;
    };
    const std::vector<Case> cases = {
        {1, 3, 0, 0, "COM 2;9600;", 1, 3},
        {0, 0, 104, 109, "COM 1;1200;", 3, 4},
        {-1, -1, 0, 0, "", -1, -1},
        {7, 9, 102, 0, "", 1, -1},
        {0, 5, 0, 0, "COM 1;57600;", 0, 5},
        {0, 6, 0, 106, "COM 1;115200;", 0, 1},
        {2, 4, 0, 111, "COM 3;19200;", 2, 6},
        // The simulator is the fifth of the port group.
        {4, 1, 0, 0, "2400;Simulator;", 4, 1},
        {1, 1, CPortDlg::IDC_SIMULATOR, 0, "COM 2;2400;", 4, 1},
        {4, 0, 101, 0, "1200;Simulator;", 0, 0},
    };
    for (const Case& c : cases) {
        ModalScript script;
        QString shown;
        script.Then([&](CDialogTemplate& dialog) {
            for (int id = 101; id <= CPortDlg::IDC_SIMULATOR; ++id) {
                auto* radio = qobject_cast<QRadioButton*>(dialog.Item(id));
                if (radio->isChecked()) {
                    shown += radio->text() + ";";
                }
            }
            for (const int id : {c.m_clickPort, c.m_clickBaud}) {
                if (id != 0) {
                    qobject_cast<QRadioButton*>(dialog.Item(id))->click();
                }
            }
            dialog.ClickButton(IDOK);
        });
        CPortDlg dialog(nullptr);
        dialog.m_portIndex = c.m_port;
        dialog.m_baudIndex = c.m_baud;
        QCOMPARE(dialog.DoModal(), IDOK);
        QCOMPARE(shown, c.m_shown);
        QCOMPARE(dialog.m_portIndex, c.m_outPort);
        QCOMPARE(dialog.m_baudIndex, c.m_outBaud);
    }
}

void DialogsTest::portTemplateGroups() {
    CPortDlg dialog(nullptr);
    dialog.m_portIndex = 0;
    dialog.m_baudIndex = 0;
    dialog.Prepare();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Schnittstelle"));
    // The faster rates follow 19200 in a taller baud group.
    QCOMPARE(dialog.size(), dialog.MapDialogRect(DlgUnits{0, 0, 185, 148}).size());
    QCOMPARE(dialog.TemplateIds(), (std::vector<int>{1, 2, -1, 101, 102, 103, 104, 112, -1, 105,
                                                     106, 107, 108, 109, 110, 111}));
    QCOMPARE(dialog.Item(111)->geometry(), dialog.MapDialogRect(DlgUnits{65, 115, 40, 10}));
    QCOMPARE(dialog.Item(108)->geometry(), dialog.MapDialogRect(DlgUnits{65, 70, 35, 10}));
    auto* portBox = qobject_cast<QGroupBox*>(dialog.Controls()[2]);
    auto* baudBox = qobject_cast<QGroupBox*>(dialog.Controls()[8]);
    QCOMPARE(portBox->title(), QStringLiteral("COM-Port"));
    QCOMPARE(baudBox->title(), QStringLiteral("Baudrate"));
    // The four ports keep their places; the simulator follows in a taller group.
    QCOMPARE(portBox->geometry(), dialog.MapDialogRect(DlgUnits{5, 10, 48, 110}));
    QCOMPARE(dialog.Item(104)->geometry(), dialog.MapDialogRect(DlgUnits{10, 85, 35, 10}));
    QCOMPARE(dialog.Item(112)->geometry(), dialog.MapDialogRect(DlgUnits{10, 105, 41, 10}));
    QCOMPARE(dialog.ItemText(112), QStringLiteral("Simulator"));
    QCOMPARE(baudBox->geometry(), dialog.MapDialogRect(DlgUnits{60, 10, 48, 125}));
    // The two groups are exclusive each on its own.
    auto* com3 = qobject_cast<QRadioButton*>(dialog.Item(103));
    auto* b4800 = qobject_cast<QRadioButton*>(dialog.Item(107));
    com3->click();
    b4800->click();
    QVERIFY(com3->isChecked() && b4800->isChecked());
    QVERIFY(!qobject_cast<QRadioButton*>(dialog.Item(101))->isChecked());
    QVERIFY(!qobject_cast<QRadioButton*>(dialog.Item(105))->isChecked());
    // The radio buttons have no tab stop; Tab goes between OK and Cancel.
    QVERIFY(!(com3->focusPolicy() & Qt::TabFocus));
    QCOMPARE(dialog.Item(IDOK)->nextInFocusChain(), dialog.Item(IDCANCEL));
    QVERIFY(qobject_cast<QPushButton*>(dialog.Item(IDOK))->isDefault());
}

void DialogsTest::arrowKeysMoveWithinAGroup() {
    CPortDlg dialog(nullptr);
    dialog.m_portIndex = 0;
    dialog.m_baudIndex = 4;
    dialog.Prepare();
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* com1 = qobject_cast<QRadioButton*>(dialog.Item(101));
    com1->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(com1, Qt::Key_Down);
    auto* com2 = qobject_cast<QRadioButton*>(dialog.Item(102));
    QVERIFY(com2->hasFocus());
    QVERIFY(com2->isChecked());
    QTest::keyClick(com2, Qt::Key_Up);
    QVERIFY(com1->isChecked());
    // The arrows stay in their group and leave the other group alone.
    QTest::keyClick(com1, Qt::Key_Up);
    QVERIFY(qobject_cast<QRadioButton*>(dialog.Item(109))->isChecked());
    QVERIFY(dialog.Item(CPortDlg::IDC_SIMULATOR)->hasFocus() || com1->hasFocus());
    dialog.hide();
}

void DialogsTest::extensionExchange() {
    for (const QString& typed : {QStringLiteral("abc"), QStringLiteral(""),
                                 QStringLiteral("Langer Text"), QStringLiteral("ä.x")}) {
        ModalScript script;
        QString shown;
        script.Then([&](CDialogTemplate& dialog) {
            shown = dialog.ItemText(CExtensionDlg::IDC_EXTENSION);
            dialog.SetItemText(CExtensionDlg::IDC_EXTENSION, typed);
            dialog.ClickButton(IDOK);
        });
        CExtensionDlg dialog(nullptr);
        dialog.m_extension = "\xC4"
                             "B";
        QCOMPARE(dialog.DoModal(), IDOK);
        QCOMPARE(shown, QStringLiteral("ÄB"));
        // Comes back whatever it holds, as code page 1252 bytes.
        QCOMPARE(QString::fromLatin1(dialog.m_extension.c_str()), typed);
    }
    CExtensionDlg dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Extension der Objektdateien"));
    QCOMPARE(dialog.size(), dialog.MapDialogRect(DlgUnits{0, 0, 159, 68}).size());
    QCOMPARE(dialog.Item(141)->geometry(), dialog.MapDialogRect(DlgUnits{67, 15, 25, 13}));
    QCOMPARE(dialog.Item(IDCANCEL)->geometry(), dialog.MapDialogRect(DlgUnits{100, 40, 50, 14}));
}

void DialogsTest::dialogsAreLightGrey() {
    CPortDlg dialog(nullptr);
    dialog.Prepare();
    dialog.show();
    const QImage image = dialog.grab().toImage();
    QCOMPARE(QColor(image.pixel(image.width() - 3, image.height() - 3)), QColor(192, 192, 192));
    QCOMPARE(dialog.palette().color(QPalette::WindowText), QColor(Qt::black));
    dialog.hide();
}

void DialogsTest::qtMessageBoxes() {
    struct Case {
        BoxIcon m_icon;
        QMessageBox::Icon m_shown;
    };
    for (const Case c : {Case{BoxIcon::None, QMessageBox::NoIcon},
                         Case{BoxIcon::Information, QMessageBox::Information},
                         Case{BoxIcon::Question, QMessageBox::Question},
                         Case{BoxIcon::Exclamation, QMessageBox::Warning},
                         Case{BoxIcon::Stop, QMessageBox::Critical}}) {
        MessageBoxRequest request;
        request.m_text = QStringLiteral("Text");
        request.m_caption = QString();
        request.m_icon = c.m_icon;
        const auto box = QtMessageBoxes::Build(request);
        QCOMPARE(box->icon(), c.m_shown);
        // Blank, so that the window system shows no program name in an empty caption.
        QCOMPARE(box->windowTitle(), QStringLiteral(" "));
        QCOMPARE(box->buttons().size(), qsizetype(1));
        QCOMPARE(box->buttons().front()->text(), QStringLiteral("OK"));
    }
    MessageBoxRequest question;
    question.m_text = QStringLiteral("Programm beenden");
    question.m_caption = QStringLiteral("ZANDREL Version 1.0");
    question.m_icon = BoxIcon::Question;
    question.m_buttons = BoxButtons::YesNo;
    const auto box = QtMessageBoxes::Build(question);
    QStringList texts;
    for (QAbstractButton* button : box->buttons()) {
        texts << button->text();
    }
    texts.sort();
    QCOMPARE(texts, (QStringList{"&Ja", "&Nein"}));
    QCOMPARE(box->palette().color(QPalette::Window), QColor(192, 192, 192));

    // The real box answers with the button pressed; Escape counts as No.
    QtMessageBoxes boxes;
    const auto press = [](const char* name) {
        QTimer::singleShot(0, [name] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(shown != nullptr);
            if (QString(name) == QLatin1String("escape")) {
                QTest::keyClick(shown, Qt::Key_Escape);
            } else {
                shown->findChild<QAbstractButton*>(name)->click();
            }
        });
    };
    press("yes");
    QCOMPARE(boxes.Show(question), IDYES);
    press("no");
    QCOMPARE(boxes.Show(question), IDNO);
    press("escape");
    QCOMPARE(boxes.Show(question), IDNO);
    MessageBoxRequest plain;
    plain.m_text = QStringLiteral("RAM in Ordnung");
    press("ok");
    QCOMPARE(boxes.Show(plain), IDOK);
}

void DialogsTest::typingGoesIntoTheFirstField() {
    // Each dialog opens with the focus in its first field, its text selected, so what the user
    // types replaces it.
    CBreakpointDlg breakpoint(nullptr);
    CChangeDlg change(nullptr);
    change.SetByte(0x12);
    CMemoryDlg memory(nullptr);
    CValueDlg value(nullptr);
    value.SetValue(0x41);
    CExtensionDlg extension(nullptr);
    const std::vector<std::pair<CDialogTemplate*, int>> cases{
        {&breakpoint, CBreakpointDlg::kAddressEdit}, {&change, CChangeDlg::kValueEdit},
        {&memory, CMemoryDlg::kAddressId},           {&value, CValueDlg::IDC_HEX},
        {&extension, CExtensionDlg::IDC_EXTENSION},
    };
    for (const auto& [dialog, field] : cases) {
        dialog->Prepare();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->focusWidget(), dialog->Item(field));
        QTest::keyClicks(dialog->focusWidget(), QStringLiteral("8054"));
        QCOMPARE(dialog->ItemText(field), QStringLiteral("8054"));
        dialog->hide();
    }
}

void DialogsTest::memoryAddressTypedAndEnterRefreshes() {
    // Typing an address and Enter reads the memory there; the dialog stays open.
    CMemoryDlg dialog(nullptr);
    dialog.Rows().m_startAddress = 0x8000;
    QSignalSpy reads(&dialog, &CMemoryDlg::MemoryRead);
    dialog.Prepare();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClicks(dialog.focusWidget(), QStringLiteral("0040"));
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    QCOMPARE(reads.count(), 1);
    QCOMPARE(dialog.Rows().m_startAddress, 0x0040);
    QVERIFY(dialog.isVisible());
}

void DialogsTest::breakpointDialogMakesRoomForNames() {
    CBreakpointDlg dialog(nullptr);
    auto* field = qobject_cast<QLineEdit*>(dialog.Item(CBreakpointDlg::kAddressEdit));
    QListWidget* list = dialog.AddressList();
    // The Part's label stays; a second line says that names are taken.
    QCOMPARE(dialog.size(), dialog.MapDialogRect(DlgUnits{0, 0, 146, 118}).size());
    QVERIFY(dialog.findChildren<QLabel*>().size() >= 4);
    bool labelled = false;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        labelled = labelled || label->text().contains(QStringLiteral("Name"));
    }
    QVERIFY(labelled);
    // A typical name fits field and list without scrolling.
    const QString line = QStringLiteral("80B6 store_result");
    QVERIFY(field->width() > field->fontMetrics().horizontalAdvance(line));
    QVERIFY(list->viewport()->width() > list->fontMetrics().horizontalAdvance(line));
    // The field and the list end left of the buttons.
    QVERIFY(field->geometry().right() < dialog.Item(IDOK)->geometry().left());
    QVERIFY(list->geometry().right() < dialog.Item(CBreakpointDlg::kAddButton)->geometry().left());
    // Growing the dialog widens field and list and keeps the buttons at the right edge.
    const int okGap = dialog.width() - dialog.Item(IDOK)->geometry().left();
    const int addLeft = dialog.Item(CBreakpointDlg::kAddButton)->geometry().left();
    const QSize fieldSize = field->size();
    const QSize listSize = list->size();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.resize(dialog.width() + 120, dialog.height() + 40);
    QCOMPARE(field->size(), fieldSize + QSize(120, 0));
    QCOMPARE(list->size(), listSize + QSize(120, 40));
    QCOMPARE(dialog.width() - dialog.Item(IDOK)->geometry().left(), okGap);
    QCOMPARE(dialog.Item(CBreakpointDlg::kAddButton)->geometry().left(), addLeft + 120);
    // It never shrinks below its template.
    QCOMPARE(dialog.minimumSize(), dialog.MapDialogRect(DlgUnits{0, 0, 146, 118}).size());
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
