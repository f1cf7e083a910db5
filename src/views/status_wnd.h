#pragma once

#include "link/target_registers.h"
#include "logic/status_layout.h"
#include "ui/wnd_rect.h"

#include <QMdiSubWindow>
#include <QString>

#include <bitset>
#include <cstdint>

class QMdiArea;
class QPainter;

namespace zandrel {

/// The register window "Status": the object file, the program's state, the PC and the register
/// set in one fixed grid. A click on a register's cell opens the change-value dialog; a
/// confirmed change is kept here and the main window is asked to write it to the board.
class CStatusWnd : public QMdiSubWindow {
    Q_OBJECT

public:
    CStatusWnd();
    /// Says Closed unless the window was closed already.
    ~CStatusWnd() override;

    CStatusWnd(const CStatusWnd&) = delete;
    CStatusWnd& operator=(const CStatusWnd&) = delete;

    /// Measures the line height, builds the cells and creates the window inside parent (the main
    /// window's client area) at rect's left and top. Returns true when the window exists.
    bool Create(const WndRect& rect, QMdiArea* parent);

    // Every setter repaints the window before it returns.
    void SetFileName(const QString& name);
    /// Shown in decimal. The link counts in 32 bits, so a file of 32 KB or more still reads true.
    void SetFileSize(std::int32_t size);
    void SetStatusText(const QString& text);
    void SetPC(std::uint16_t pc);
    std::uint16_t GetPC() const { return m_pc; }
    void SetRegisters(TargetRegisters registers);
    void GetRegisters(TargetRegisters& registers) const { registers = m_registers; }
    /// Marks the cells whose value differs from the previous stop; repaints.
    void SetChangedFields(std::bitset<kRegisterFieldCount> changed);
    std::bitset<kRegisterFieldCount> ChangedFields() const { return m_changed; }

    // For the main window's tests and the screenshots.
    std::int16_t LineHeight() const { return m_lineHeight; }
    const RegisterFields& Fields() const { return m_fields; }
    const QString& FileNameText() const { return m_fileName; }
    const QString& SizeText() const { return m_sizeText; }
    const QString& StateText() const { return m_stateText; }
    const QString& PcText() const { return m_pcText; }
    /// The client area the window paints.
    QWidget* Client() const { return m_client; }

    /// Draws the grid and every text (the client area's paint handler).
    void OnPaint(QPainter& painter);
    /// Hit test, change-value dialog and request to the main window; point in client pixels.
    void OnLButtonDown(const QPoint& point);

signals:
    /// A register other than PSW was changed here (WM_REGISTERS_CHANGED): write the set.
    void RegistersChanged();
    /// PSW was changed here (WM_PSW_CHANGED): write it and read the bank it selects.
    void PswChanged();
    /// The window is gone for the main window: closed by the user, or destroyed (once).
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void RepaintNow();
    void EditField(int index);

    std::int16_t m_lineHeight = 0;
    QString m_fileName;
    QString m_sizeText;
    QString m_stateText;
    QString m_pcText;
    TargetRegisters m_registers{};
    std::uint16_t m_pc = 0;
    RegisterFields m_fields{};
    std::bitset<kRegisterFieldCount> m_changed;
    bool m_shown = false; ///< created and not closed yet
    QWidget* m_client = nullptr;
};

} // namespace zandrel
