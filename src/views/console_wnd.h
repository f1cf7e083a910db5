#pragma once

#include "logic/console_text.h"

#include <QMdiSubWindow>

#include <string>
#include <string_view>

class QKeyEvent;
class QPlainTextEdit;

namespace zandrel {

/// The child window "Konsole": what the program sends through its own UART, as text, the
/// oldest lines dropped beyond kMaxLines; what the user types in it goes to the program's
/// receive line as code page 1252 bytes (Enter as CR, as a terminal sends it). Keys of the
/// main window's commands stay the main window's.
class CConsoleWnd : public QMdiSubWindow {
    Q_OBJECT

public:
    static constexpr int kMaxLines = 2000;

    CConsoleWnd();
    ~CConsoleWnd() override;

    CConsoleWnd(const CConsoleWnd&) = delete;
    CConsoleWnd& operator=(const CConsoleWnd&) = delete;

    /// Appends bytes the program sent.
    void AppendOutput(std::string_view bytes);
    /// Empties the window (a new session).
    void Clear();
    /// The text shown, lines ended by '\n' (tests).
    QString Text() const;
    QPlainTextEdit* TextEdit() const { return m_text; }

    /// The bytes a key press sends to the program, empty when it sends none.
    static std::string KeyBytes(const QKeyEvent& event);

signals:
    void InputTyped(const std::string& bytes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CConsoleText m_decoder;
    QPlainTextEdit* m_text = nullptr;
};

} // namespace zandrel
