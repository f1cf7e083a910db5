/*
 * Shows a program's serial output and turns key presses into bytes for it. Output passes through
 * m_decoder and is added at the end of the document, with backspaces carried out. Keys are caught
 * by an event filter on the text widget, translated by KeyBytes and emitted as InputTyped. Nothing
 * typed is echoed here; it appears only if it comes back as output.
 */
#include "views/console_wnd.h"

#include "ui/code_font.h"
#include "ui/cp1252_qstring.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

namespace zandrel {

CConsoleWnd::CConsoleWnd() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Konsole"));
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    // Read-only for editing, but it takes the focus so that typing reaches the program.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFocusPolicy(Qt::StrongFocus);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Beyond this number of lines the widget drops the oldest, so endless output cannot fill the
    // memory.
    m_text->setMaximumBlockCount(kMaxLines);
    m_text->setFont(CodeFont());
    m_text->setPlaceholderText(QString::fromUtf8("Ausgabe der seriellen Schnittstelle des "
                                                 "Programms; Tastatureingaben gehen an das "
                                                 "Programm"));
    // The text widget has the focus, and the filter sees its key events before it does.
    m_text->installEventFilter(this);
    setWidget(m_text);
    const QFontMetrics metrics(m_text->font());
    resize(TextWidth(metrics, 82), metrics.lineSpacing() * 14);
}

CConsoleWnd::~CConsoleWnd() = default;

void CConsoleWnd::AppendOutput(std::string_view bytes) {
    const std::string text = m_decoder.Feed(bytes);
    if (text.empty()) {
        return;
    }
    QScrollBar* bar = m_text->verticalScrollBar();
    // Read before the insertion, which can raise the maximum: the view follows new output only if
    // the reader has not scrolled up.
    const bool atEnd = bar->value() == bar->maximum();
    QTextCursor cursor(m_text->document());
    cursor.movePosition(QTextCursor::End);
    std::size_t start = 0;
    // Runs one step past the end so that the last piece is inserted too. For "ab\bc" it inserts
    // "ab", deletes the b and inserts "c", which leaves "ac".
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\b') {
            continue;
        }
        if (i > start) {
            cursor.insertText(Cp1252ToQString(std::string_view(text).substr(start, i - start)));
        }
        // A backspace takes back the character before it, as far as the line goes.
        if (i < text.size() && !cursor.atBlockStart()) {
            cursor.deletePreviousChar();
        }
        start = i + 1;
    }
    if (atEnd) {
        bar->setValue(bar->maximum());
    }
}

void CConsoleWnd::Clear() {
    m_text->clear();
    m_decoder.Clear();
}

QString CConsoleWnd::Text() const {
    return m_text->toPlainText();
}

std::string CConsoleWnd::KeyBytes(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return "\r";
    case Qt::Key_Backspace:
        return "\b";
    case Qt::Key_Tab:
        return "\t";
    case Qt::Key_Escape:
        return "\x1B";
    default:
        break;
    }
    // Keypad keys carry a modifier of their own, which would spoil the exact comparison with Ctrl
    // below.
    const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z) {
        // Ctrl with a letter gives its control code: Ctrl+A is 1, Ctrl+C is 3, Ctrl+Z is 26.
        return std::string(1, static_cast<char>(event.key() - Qt::Key_A + 1));
    }
    if ((mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
        return {};
    }
    const QString text = event.text();
    if (text.isEmpty() || !text.at(0).isPrint()) {
        return {};
    }
    return QStringToCp1252(text);
}

bool CConsoleWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Copying a selection stays copying.
        if (key->matches(QKeySequence::Copy) && m_text->textCursor().hasSelection()) {
            // The widget does the copying itself. Without a selection Ctrl+C goes on to KeyBytes
            // and is sent as byte 3.
            return false;
        }
        const std::string bytes = KeyBytes(*key);
        if (!bytes.empty()) {
            emit InputTyped(bytes);
            // Handled here, so the widget does not act on the key as well. Keys without bytes,
            // such as the arrows, go on to it.
            return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace zandrel
