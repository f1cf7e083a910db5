#pragma once

#include <QObject>

namespace zandrel {

/// While the link waits long (a download, the RAM test, stepping out of a breakpoint), the
/// window goes on repainting, but no command may start: the gate lets the painting through,
/// holds back the user's input and notes an Escape, which ends a download between records.
class BusyEventGate : public QObject {
public:
    BusyEventGate() = default;
    ~BusyEventGate() override;
    BusyEventGate(const BusyEventGate&) = delete;
    BusyEventGate& operator=(const BusyEventGate&) = delete;

    /// From now on the user's input is swallowed; the Escape mark is cleared.
    void Begin();
    void End();

    /// Handles what is pending except the user's input and the board's own notification
    /// (read by the command that waits).
    void Pump();

    /// True once Escape was pressed since Begin.
    bool EscapePressed() const { return m_escape; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_active = false;
    bool m_escape = false;
};

} // namespace zandrel
