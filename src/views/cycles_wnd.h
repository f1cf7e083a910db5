#pragma once

#include "debug/cycle_counts.h"

#include <QMdiSubWindow>

class QLabel;
class QPushButton;

namespace zandrel {

/// The child window "Zyklen" beside the register window, on a target that counts machine
/// cycles: since the reset, since the program last started after a stop (what the last run or
/// step took), and on a stopwatch the user resets; each with its time at the crystal.
class CCyclesWnd : public QMdiSubWindow {
    Q_OBJECT

public:
    CCyclesWnd();
    ~CCyclesWnd() override;

    CCyclesWnd(const CCyclesWnd&) = delete;
    CCyclesWnd& operator=(const CCyclesWnd&) = delete;

    void SetCounts(const CycleCounts& counts);

    /// The texts of row 0 (since reset), 1 (since the stop) and 2 (the stopwatch): the count
    /// and the time (tests).
    QString CountText(int row) const;
    QString TimeText(int row) const;
    QPushButton* ResetButton() const { return m_reset; }

signals:
    void StopwatchResetRequested();

private:
    static constexpr int kRows = 3;
    QLabel* m_counts[kRows] = {};
    QLabel* m_times[kRows] = {};
    QPushButton* m_reset = nullptr;
};

} // namespace zandrel
