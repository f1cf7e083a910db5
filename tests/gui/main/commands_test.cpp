// The Test and Settings menus: the bytes on the line and the boxes shown on each path.
#include "frame_fixture.h"

#include "dialogs/dialog_template.h"
#include "link/target_link.h"
#include "ui/command_ids.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QTest>

namespace zandrel {

namespace {
const QString kAsk = QStringLiteral("Die Daten im RAM werden gelöscht. Test ausführen?");
const QString kNoAnswer = QStringLiteral("Controller antwortet nicht!");

// One recorded box in a form that compares in one go: text|caption|icon|buttons.
QString Describe(const RecordedBox& box) {
    static const char* const icons[] = {"none", "information", "question", "exclamation", "stop"};
    return box.m_text + "|" + box.m_caption + "|" + icons[static_cast<int>(box.m_icon)] + "|" +
           (box.m_buttons == BoxButtons::YesNo ? "yesno" : "ok");
}

QStringList Boxes(FrameFixture& f) {
    QStringList list;
    for (const RecordedBox& box : f.m_boxes.Take()) {
        list << Describe(box);
    }
    return list;
}

// A script step: fill the given edits, then press a button.
ModalScript::Step Fill(std::vector<std::pair<int, QString>> texts, int button = IDOK) {
    return [texts, button](CDialogTemplate& dialog) {
        for (const auto& [id, text] : texts) {
            dialog.SetItemText(id, text);
        }
        dialog.ClickButton(button);
    };
}

// A script step for the port dialog: check the given buttons (0: none), then press OK.
ModalScript::Step Choose(int portId, int baudId, QString* shown = nullptr) {
    return [portId, baudId, shown](CDialogTemplate& dialog) {
        if (shown != nullptr) {
            for (int id = 101; id <= 109; ++id) {
                auto* radio = qobject_cast<QRadioButton*>(dialog.Item(id));
                if (radio != nullptr && radio->isChecked()) {
                    *shown += radio->text() + ";";
                }
            }
        }
        for (const int id : {portId, baudId}) {
            if (auto* radio = qobject_cast<QRadioButton*>(dialog.Item(id))) {
                radio->click();
            }
        }
        dialog.ClickButton(IDOK);
    };
}
} // namespace

class CommandsTest : public QObject {
    Q_OBJECT

private slots:
    void connectionTest();
    void ramTest_data();
    void ramTest();
    void ramSize_data();
    void ramSize();
    void sendByte();
    void sendByteFailures();
    void receiveByte_data();
    void receiveByte();
    void levelConverter();
    void portSettings();
    void portSettingsFailure();
    void portSettingsWithoutChoice();
    void extension_data();
    void extension();
    void extensionCancelled();
};

void CommandsTest::connectionTest() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    f.m_line.ClearTrace();
    f.m_line.Answer(1, {'K'});
    QVERIFY(frame.RunCommand(ID_TEST_CONNECTION));
    QCOMPARE(f.Sent(), std::string("81"));
    QCOMPARE(Boxes(f), QStringList{"Kommunikation mit Mikrocontroller in Ordnung||information|ok"});

    // No answer, and a wrong one.
    QVERIFY(frame.RunCommand(ID_TEST_CONNECTION));
    f.m_line.Answer(1, {'U'});
    QVERIFY(frame.RunCommand(ID_TEST_CONNECTION));
    QCOMPARE(f.Sent(), std::string("81 81"));
    QCOMPARE(Boxes(f), (QStringList{kNoAnswer + "|Fehler|stop|ok", kNoAnswer + "|Fehler|stop|ok"}));
    QCOMPARE(frame.Running() + frame.Downloaded() + frame.FileOpened(), 0);
}

void CommandsTest::ramTest_data() {
    QTest::addColumn<bool>("probeAnswers");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("reply");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("boxes");
    const QString ask = kAsk + "|Achtung|question|yesno";
    QTest::newRow("probe fails") << false << IDYES << QList<int>{} << "81"
                                 << QStringList{kNoAnswer + "|Fehler|stop|ok"};
    QTest::newRow("no") << true << IDNO << QList<int>{} << "81" << QStringList{ask};
    QTest::newRow("good") << true << IDYES << QList<int>{'U'} << "81 83"
                          << QStringList{ask, "RAM in Ordnung||information|ok"};
    QTest::newRow("fault") << true << IDYES << QList<int>{0x8A, 0x0F} << "81 83"
                           << QStringList{ask, "Fehlerhaftes RAM, Adresse: 8A0F|Fehler|stop|ok"};
    QTest::newRow("fault low") << true << IDYES << QList<int>{0x80, 0x05} << "81 83"
                               << QStringList{ask,
                                              "Fehlerhaftes RAM, Adresse: 8005|Fehler|stop|ok"};
    QTest::newRow("silent") << true << IDYES << QList<int>{} << "81 83"
                            << QStringList{ask, kNoAnswer + "|Fehler|stop|ok"};
}

void CommandsTest::ramTest() {
    QFETCH(bool, probeAnswers);
    QFETCH(int, answer);
    QFETCH(QList<int>, reply);
    QFETCH(QString, sent);
    QFETCH(QStringList, boxes);
    FrameFixture f;
    CMainFrame& frame = f.Start();
    f.m_line.ClearTrace();
    if (probeAnswers) {
        f.m_line.Answer(1, {'K'});
    }
    if (!reply.isEmpty()) {
        // The board answers after a while, well inside the long time-out of the test.
        f.m_line.Answer(1, std::vector<int>(reply.begin(), reply.end()), 2000);
    }
    f.m_boxes.Answer(answer);
    QVERIFY(frame.RunCommand(ID_TEST_RAM));
    QCOMPARE(QString::fromStdString(f.Sent()), sent);
    QCOMPARE(Boxes(f), boxes);
}

void CommandsTest::ramSize_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("reply");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("boxes");
    const QString ask = kAsk + "|Achtung|question|yesno";
    const QString usable = " Bytes des RAMs sind für das Anwenderprogramm nutzbar||information|ok";
    QTest::newRow("probe fails") << IDYES << -2 << "81"
                                 << QStringList{kNoAnswer + "|Fehler|stop|ok"};
    QTest::newRow("no") << IDNO << -1 << "81" << QStringList{ask};
    QTest::newRow("A0") << IDYES << 0xA0 << "81 85" << QStringList{ask, "8192" + usable};
    QTest::newRow("80") << IDYES << 0x80 << "81 85" << QStringList{ask, "0" + usable};
    QTest::newRow("00 all") << IDYES << 0x00 << "81 85" << QStringList{ask, "32768" + usable};
    QTest::newRow("FF") << IDYES << 0xFF << "81 85" << QStringList{ask, "32512" + usable};
    QTest::newRow("silent") << IDYES << -1 << "81 85"
                            << QStringList{ask, kNoAnswer + "|Fehler|stop|ok"};
}

void CommandsTest::ramSize() {
    QFETCH(int, answer);
    QFETCH(int, reply);
    QFETCH(QString, sent);
    QFETCH(QStringList, boxes);
    FrameFixture f;
    CMainFrame& frame = f.Start();
    f.m_line.ClearTrace();
    // -2: the board is silent from the start.
    if (reply != -2) {
        f.m_line.Answer(1, {'K'});
    }
    if (reply >= 0) {
        f.m_line.Answer(1, {reply}, 2500);
    }
    f.m_boxes.Answer(answer);
    QVERIFY(frame.RunCommand(ID_TEST_RAM_SIZE));
    QCOMPARE(QString::fromStdString(f.Sent()), sent);
    QCOMPARE(Boxes(f), boxes);
}

void CommandsTest::sendByte() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    f.m_line.ClearTrace();
    QStringList shown;
    const auto record = [&shown](CDialogTemplate& dialog) {
        shown << QStringLiteral("%1 %2 %3 [%4]")
                     .arg(dialog.ItemText(115), dialog.ItemText(113), dialog.ItemText(114),
                          dialog.ItemText(149));
    };
    f.m_script.Then([&](CDialogTemplate& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Wert eingeben"));
        record(dialog);
        dialog.SetItemText(115, QStringLiteral("a5"));
        dialog.ClickButton(IDOK);
    });
    QVERIFY(frame.RunCommand(ID_TEST_SEND_BYTE));
    // Sent as it is: no flush before it, no reply awaited.
    QCOMPARE(f.m_line.Trace(), std::string("A5"));
    QCOMPARE(frame.LastSentByte(), 0xA5);

    // The next run offers the last byte; Cancel sends nothing and keeps it.
    f.m_script.Then([&](CDialogTemplate& dialog) {
        record(dialog);
        dialog.ClickButton(IDCANCEL);
    });
    QVERIFY(frame.RunCommand(ID_TEST_SEND_BYTE));
    QCOMPARE(f.Sent(), std::string("A5"));
    QCOMPARE(frame.LastSentByte(), 0xA5);

    f.m_script.Then(Fill({{149, QStringLiteral("A")}}));
    QVERIFY(frame.RunCommand(ID_TEST_SEND_BYTE));
    QCOMPARE(f.Sent(), std::string("41"));
    QCOMPARE(shown, (QStringList{"00 0 00000000 []", QString::fromUtf8("A5 165 10100101 [¥]")}));
    QVERIFY(f.m_boxes.Boxes().empty());
}

void CommandsTest::sendByteFailures() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    f.m_line.ClearTrace();
    f.m_line.SetWriteRefused(true);
    f.m_script.Then(Fill({{113, QStringLiteral("66")}}));
    QVERIFY(frame.RunCommand(ID_TEST_SEND_BYTE));
    QCOMPARE(Boxes(f), QStringList{"Zeichen kann nicht gesendet werden|Fehler|stop|ok"});
    // Kept although it did not go out.
    QCOMPARE(frame.LastSentByte(), 0x42);

    // An unusable field: the start value is sent after the message.
    f.m_line.SetWriteRefused(false);
    f.m_script.Then(Fill({{115, QStringLiteral("1G")}}));
    QVERIFY(frame.RunCommand(ID_TEST_SEND_BYTE));
    QCOMPARE(Boxes(f), QStringList{"Ungültiger Wert|Fehler|stop|ok"});
    QCOMPARE(f.Sent(), std::string("42"));

    // A closed link.
    f.m_line.SetOpenResult(-1);
    frame.Link().OpenPort(1, 2);
    f.m_script.Then(Fill({}));
    QVERIFY(frame.RunCommand(ID_TEST_SEND_BYTE));
    QCOMPARE(Boxes(f), QStringList{"Schnittstelle nicht initialisiert|Fehler|stop|ok"});
    QCOMPARE(f.Sent(), std::string());
}

void CommandsTest::receiveByte_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<QString>("box");
    QTest::newRow("A")
        << 0x41 << "Dezimal: 65\nHex: 41\nBinär: 01000001\nZeichen: A|Empfangenes Byte|none|ok";
    QTest::newRow("0")
        << 0x00 << "Dezimal: 0\nHex: 00\nBinär: 00000000\nZeichen: |Empfangenes Byte|none|ok";
    QTest::newRow("C4") << 0xC4
                        << "Dezimal: 196\nHex: C4\nBinär: 11000100\nZeichen: Ä|Empfangenes "
                           "Byte|none|ok";
    QTest::newRow("80") << 0x80
                        << "Dezimal: 128\nHex: 80\nBinär: 10000000\nZeichen: €|Empfangenes "
                           "Byte|none|ok";
    QTest::newRow("empty") << -1 << "Keine Bytes im Empfangspuffer||none|ok";
    QTest::newRow("error") << FakeSerialChannel::kError - 100
                           << "Keine Bytes im Empfangspuffer||none|ok";
    QTest::newRow("closed") << -1000 << "Schnittstelle nicht initialisiert|Fehler|stop|ok";
}

void CommandsTest::receiveByte() {
    QFETCH(int, byte);
    QFETCH(QString, box);
    FrameFixture f;
    CMainFrame& frame = f.Start();
    f.m_line.ClearTrace();
    if (byte >= 0) {
        f.m_line.Incoming({byte});
    } else if (byte == FakeSerialChannel::kError - 100) {
        f.m_line.Incoming({FakeSerialChannel::kError});
    } else if (byte == -1000) {
        f.m_line.SetOpenResult(-1);
        frame.Link().OpenPort(1, 2);
        f.m_line.ClearTrace();
    }
    QVERIFY(frame.RunCommand(ID_TEST_RECEIVE_BYTE));
    QCOMPARE(Boxes(f), QStringList{box});
    // Taken without a flush and without sending anything; a port that did not open is tried
    // again first.
    QCOMPARE(f.m_line.Trace(), byte == -1000 ? std::string("open1") : std::string());
}

void CommandsTest::levelConverter() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    f.m_line.ClearTrace();
    const QString connect =
        QStringLiteral("Verbinden Sie die Leitungen RXD und TXD und stellen Sie "
                       "die Stromversorgung her|Pegelwandler testen|none|ok");
    // Joined lines: the test byte comes back.
    f.m_line.SetSendHook([&f](std::uint8_t byte) { f.m_line.Incoming({byte}); });
    QVERIFY(frame.RunCommand(ID_TEST_LEVEL_CONVERTER));
    QCOMPARE(f.Sent(), std::string("55"));
    QCOMPARE(Boxes(f), (QStringList{connect, "Pegelwandler in Ordnung||information|ok"}));

    f.m_line.SetSendHook({});
    QVERIFY(frame.RunCommand(ID_TEST_LEVEL_CONVERTER));
    QCOMPARE(Boxes(f), (QStringList{connect, "Pegelwandler funktioniert nicht|Achtung|stop|ok"}));

    // A closed port reads as a broken converter.
    f.m_line.SetOpenResult(-1);
    frame.Link().OpenPort(1, 2);
    QVERIFY(frame.RunCommand(ID_TEST_LEVEL_CONVERTER));
    QCOMPARE(Boxes(f), (QStringList{connect, "Pegelwandler funktioniert nicht|Achtung|stop|ok"}));
}

void CommandsTest::portSettings() {
    FrameFixture f;
    f.WriteWorkingConfig(ConfigBytes(2, 4, 1, QByteArray("obj\0", 4)));
    CMainFrame& frame = f.Start();
    f.m_line.ClearTrace();
    QString shown;
    f.m_script.Then(Choose(0, 0, &shown));
    QVERIFY(frame.RunCommand(ID_SETTINGS_PORT));
    QCOMPARE(f.m_script.LastCaption(), QStringLiteral("Schnittstelle"));
    QCOMPARE(shown, QStringLiteral("COM 2;9600;"));
    // Unchanged settings open the same port again.
    QCOMPARE(f.m_line.Trace(), std::string("close open2 cfg4 T R"));

    f.m_line.ClearTrace();
    f.m_script.Then(Choose(104, 109));
    QVERIFY(frame.RunCommand(ID_SETTINGS_PORT));
    QCOMPARE(f.m_line.Trace(), std::string("close open4 cfg5 T R"));
    QCOMPARE(frame.Port(), 4);
    QCOMPARE(frame.BaudIndex(), 5);

    f.m_line.ClearTrace();
    f.m_script.Then(Fill({}, IDCANCEL));
    QVERIFY(frame.RunCommand(ID_SETTINGS_PORT));
    QCOMPARE(f.m_line.Trace(), std::string());
    QVERIFY(f.m_boxes.Boxes().empty());
    QCOMPARE(f.Stop(), ConfigBytes(4, 5, 1, QByteArray("obj\0", 4)));
}

void CommandsTest::portSettingsFailure() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    f.m_line.ClearTrace();
    f.m_line.SetOpenResult(-1);
    f.m_script.Then(Choose(103, 105));
    QVERIFY(frame.RunCommand(ID_SETTINGS_PORT));
    QCOMPARE(Boxes(f), QStringList{"Schnittstelle kann nicht geöffnet werden|Fehler|stop|ok"});
    QCOMPARE(frame.Port(), 1);
    QCOMPARE(frame.BaudIndex(), 2);
    // The link is closed now, although the old port still works.
    f.m_line.SetOpenResult(0);
    QVERIFY(frame.RunCommand(ID_TEST_CONNECTION));
    QCOMPARE(Boxes(f), QStringList{kNoAnswer + "|Fehler|stop|ok"});
    // A port that opens mends it.
    f.m_script.Then(Choose(0, 0));
    QVERIFY(frame.RunCommand(ID_SETTINGS_PORT));
    f.m_line.Answer(1, {'K'});
    QVERIFY(frame.RunCommand(ID_TEST_CONNECTION));
    QCOMPARE(Boxes(f), QStringList{"Kommunikation mit Mikrocontroller in Ordnung||information|ok"});
}

void CommandsTest::portSettingsWithoutChoice() {
    // A group with no checked button passes 0, which opens nothing.
    FrameFixture f;
    CMainFrame& frame = f.Start();
    f.m_line.ClearTrace();
    f.m_script.Then([](CDialogTemplate& dialog) {
        // The user cannot clear a group; the data exchange must still cope with it.
        QButtonGroup* group = qobject_cast<QRadioButton*>(dialog.Item(101))->group();
        group->setExclusive(false);
        for (QAbstractButton* button : group->buttons()) {
            button->setChecked(false);
        }
        dialog.ClickButton(IDOK);
    });
    QVERIFY(frame.RunCommand(ID_SETTINGS_PORT));
    QCOMPARE(Boxes(f), QStringList{"Schnittstelle kann nicht geöffnet werden|Fehler|stop|ok"});
    QCOMPARE(f.m_line.Trace(), std::string("close"));
    QCOMPARE(frame.Port(), 1);
    QVERIFY(!frame.Link().IsOpen());
}

void CommandsTest::extension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored"); // empty with valid false: unchanged
    QTest::addColumn<bool>("valid");
    QTest::newRow("lower") << "hex" << QByteArray("HEX") << true;
    QTest::newRow("mixed digits") << "a1B" << QByteArray("A1B") << true;
    QTest::newRow("a umlaut digit") << "ä1"
                                    << QByteArray("\xC4"
                                                  "1")
                                    << true;
    QTest::newRow("sharp s stays") << "ß" << QByteArray("\xDF") << true;
    QTest::newRow("signs") << "!#$" << QByteArray("!#$") << true;
    QTest::newRow("more signs") << "%&(" << QByteArray("%&(") << true;
    QTest::newRow("and more") << ")-^" << QByteArray(")-^") << true;
    QTest::newRow("braces") << "_{}" << QByteArray("_{}") << true;
    QTest::newRow("tilde") << "~" << QByteArray("~") << true;
    QTest::newRow("empty") << "" << QByteArray("") << true;
    QTest::newRow("four") << "abcd" << QByteArray() << false;
    QTest::newRow("dot") << "a.b" << QByteArray() << false;
    QTest::newRow("space") << "a b" << QByteArray() << false;
    QTest::newRow("at") << "@" << QByteArray() << false;
    QTest::newRow("apostrophe") << "'" << QByteArray() << false;
    QTest::newRow("grave") << "`" << QByteArray() << false;
    QTest::newRow("e acute") << "é" << QByteArray() << false;
    QTest::newRow("no code page") << "Ω" << QByteArray() << false;
}

void CommandsTest::extension() {
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    QFETCH(bool, valid);
    FrameFixture f;
    CMainFrame& frame = f.Start();
    QString shown;
    f.m_script.Then([&](CDialogTemplate& dialog) {
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Extension der Objektdateien"));
        shown = dialog.ItemText(141);
        dialog.SetItemText(141, typed);
        dialog.ClickButton(IDOK);
    });
    QVERIFY(frame.RunCommand(ID_SETTINGS_EXTENSION));
    QCOMPARE(shown, QStringLiteral("obj"));
    if (valid) {
        QVERIFY(f.m_boxes.Boxes().empty());
        QCOMPARE(frame.Extension(), stored.toStdString());
        QByteArray field = stored.left(3) + QByteArray(1, '\0');
        QCOMPARE(f.Stop(), ConfigBytes(1, 2, 1, field));
    } else {
        QCOMPARE(Boxes(f), QStringList{"Ungültige Extension|Fehler|stop|ok"});
        QCOMPARE(frame.Extension(), std::string("obj"));
    }
}

void CommandsTest::extensionCancelled() {
    FrameFixture f;
    CMainFrame& frame = f.Start();
    f.m_script.Then(Fill({{141, QStringLiteral("zzz")}}, IDCANCEL));
    QVERIFY(frame.RunCommand(ID_SETTINGS_EXTENSION));
    QCOMPARE(frame.Extension(), std::string("obj"));
    // The stored extension is offered next time, in its capitals.
    f.m_script.Then(Fill({{141, QStringLiteral("hx")}}));
    QVERIFY(frame.RunCommand(ID_SETTINGS_EXTENSION));
    QString shown;
    f.m_script.Then([&shown](CDialogTemplate& dialog) {
        shown = dialog.ItemText(141);
        dialog.ClickButton(IDCANCEL);
    });
    QVERIFY(frame.RunCommand(ID_SETTINGS_EXTENSION));
    QCOMPARE(shown, QStringLiteral("HX"));
    QVERIFY(f.m_boxes.Boxes().empty());
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
