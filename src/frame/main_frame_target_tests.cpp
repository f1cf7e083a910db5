// The "&Test" menu: connection, RAM, level converter and single bytes on the line.
#include "frame/main_frame.h"

#include "debug/debug_engine.h"
#include "dialogs/value_dlg.h"
#include "files/number_text.h"
#include "sim/sim_result.h"
#include "ui/command_ids.h"
#include "ui/cp1252_qstring.h"
#include "ui/error_box.h"
#include "ui/message_boxes.h"

namespace zandrel {

namespace {
const QString kWarningCaption = QStringLiteral("Achtung");
const QString kErrorCaption = QStringLiteral("Fehler");

QString Hex(unsigned value, int digits) {
    return QString::fromStdString(HexText(value, digits));
}

// Both RAM commands overwrite the board's RAM: the board must answer and the user agree first.
bool ReadyToOverwriteRam(CMainFrame& frame) {
    const LinkResult r = frame.Engine().Probe();
    // Called whatever the probe returned, so that a board reset is taken note of on the failure
    // path too.
    frame.TakeBoardReset();
    if (r < 0) {
        ShowError(&frame, r);
        return false;
    }
    // Only IDYES lets the caller go on; every other answer leaves the RAM untouched.
    return ShowMessageBox(&frame,
                          QStringLiteral("Die Daten im RAM werden gelöscht. Test ausführen?"),
                          kWarningCaption, BoxIcon::Question, BoxButtons::YesNo) == IDYES;
}
} // namespace

// The same probe as before the RAM tests, but without a question, since it does not announce any
// loss of data to the user.
void CMainFrame::OnTestConnection() {
    const LinkResult r = m_engine->Probe();
    TakeBoardReset();
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    ShowMessageBox(this, QStringLiteral("Kommunikation mit Mikrocontroller in Ordnung"), QString(),
                   BoxIcon::Information);
}

// TestRam has three kinds of result: a negative value is a link error, 1 means the RAM passed, and
// what remains is a fault whose address is in faultAddress. The address is therefore used only
// after the first two cases have returned.
void CMainFrame::OnTestRam() {
    if (!ReadyToOverwriteRam(*this)) {
        return;
    }
    std::uint16_t faultAddress = 0;
    const LinkResult r = m_engine->TestRam(faultAddress);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    if (r == 1) {
        ShowMessageBox(this, QStringLiteral("RAM in Ordnung"), QString(), BoxIcon::Information);
        return;
    }
    // Four hex digits are enough for every 16-bit address, up to FFFF.
    ShowMessageBox(this, QStringLiteral("Fehlerhaftes RAM, Adresse: ") + Hex(faultAddress, 4),
                   kErrorCaption, BoxIcon::Stop);
}

// Asks for consent like the RAM test, because finding the size overwrites the RAM as well. The
// size is shown only when the query did not fail; as a 16-bit count it can be at most 65535.
void CMainFrame::OnTestRamSize() {
    if (!ReadyToOverwriteRam(*this)) {
        return;
    }
    std::uint16_t size = 0;
    const LinkResult r = m_engine->QueryRamSize(size);
    if (r < 0) {
        ShowError(this, r);
        return;
    }
    ShowMessageBox(this,
                   QString::number(size) +
                       QStringLiteral(" Bytes des RAMs sind für das Anwenderprogramm nutzbar"),
                   QString(), BoxIcon::Information);
}

// Offers the byte of the last run as the start value and sends what the user confirms. Leaving the
// dialog without OK changes neither the line nor m_lastSentByte. A successful send shows no
// message.
void CMainFrame::OnTestSendByte() {
    CValueDlg dialog(nullptr);
    dialog.SetValue(m_lastSentByte);
    if (dialog.DoModal() != IDOK) {
        return;
    }
    const std::uint8_t value = dialog.GetValue();
    // Kept before sending, so the next run offers it even when sending fails.
    m_lastSentByte = value;
    const LinkResult r = m_engine->SendByte(value);
    if (r == link_code::kNoByte) {
        ShowMessageBox(this, QStringLiteral("Zeichen kann nicht gesendet werden"), kErrorCaption,
                       BoxIcon::Stop);
    } else if (r == link_code::kLineClosed) {
        ShowMessageBox(this, QStringLiteral("Schnittstelle nicht initialisiert"), kErrorCaption,
                       BoxIcon::Stop);
    } else if (r == sim_code::kNeedsBoard) {
        ShowError(this, r);
    }
}

// ReceiveByte returns either a code or the byte itself in one number. The two codes with their own
// message are tested before the general r < 0, so that they keep their own text and the last test
// catches the remaining negative results.
void CMainFrame::OnTestReceiveByte() {
    const LinkResult r = m_engine->ReceiveByte();
    if (r == sim_code::kNeedsBoard) {
        ShowError(this, r);
        return;
    }
    if (r == link_code::kNoByte) {
        ShowMessageBox(this, QStringLiteral("Keine Bytes im Empfangspuffer"), QString());
        return;
    }
    if (r < 0) {
        ShowMessageBox(this, QStringLiteral("Schnittstelle nicht initialisiert"), kErrorCaption,
                       BoxIcon::Stop);
        return;
    }
    // From here r is the received byte. A value of 65 is shown as decimal 65, hex 41 and the
    // character A.
    const auto byte = static_cast<std::uint8_t>(r);
    const std::string binary = ByteToBinaryText(byte);
    QString text = QStringLiteral("Dezimal: ") + QString::number(static_cast<unsigned>(byte));
    text += QStringLiteral("\nHex: ") + Hex(byte, 2);
    text += QStringLiteral("\nBinär: ") +
            QString::fromLatin1(binary.data(), static_cast<qsizetype>(binary.size()));
    text += QStringLiteral("\nZeichen: ");
    // The byte is shown as the code page shows it; a NUL ends the text there.
    if (byte != 0) {
        // The conversion goes through code page 1252 and not Latin-1, because the two differ from
        // 0x80 to 0x9F: byte 0x80 is the euro sign in the first and a control character in the
        // second.
        text += Cp1252ToQString(std::string(1, static_cast<char>(byte)));
    }
    ShowMessageBox(this, text, QStringLiteral("Empfangenes Byte"));
}

// On a target with a serial line the user first joins RXD and TXD, so that what is sent comes back
// on the receiving side. On other targets the engine call serves only to get the result code that
// ShowError puts into words.
void CMainFrame::OnTestLevelConverter() {
    if (!m_engine->Capabilities().m_serialLine) {
        // Nothing to wire up: the target says so before the user is asked to.
        ShowError(this, m_engine->TestLevelConverter());
        return;
    }
    // The test starts only after this box has been closed, which gives the user the time to make
    // the connection.
    ShowMessageBox(this,
                   QStringLiteral("Verbinden Sie die Leitungen RXD und TXD und stellen Sie die "
                                  "Stromversorgung her"),
                   QStringLiteral("Pegelwandler testen"));
    if (m_engine->TestLevelConverter() != 0) {
        ShowMessageBox(this, QStringLiteral("Pegelwandler in Ordnung"), QString(),
                       BoxIcon::Information);
        return;
    }
    ShowMessageBox(this, QStringLiteral("Pegelwandler funktioniert nicht"), kWarningCaption,
                   BoxIcon::Stop);
}

} // namespace zandrel
