#pragma once

#include "dialogs/dialog_template.h"

#include <QString>

namespace zandrel {

/// "Bedingung": what a breakpoint asks for beyond stopping: a C condition, a hit count and a
/// log message with {expression} parts, which makes it a logpoint that never stops.
class CConditionDlg : public CDialogTemplate {
    Q_OBJECT

public:
    static constexpr int kConditionEdit = 160;
    static constexpr int kHitEdit = 161;
    static constexpr int kLogEdit = 162;

    /// parent null: the main window owns the dialog. where names the breakpoint ("8054h",
    /// "sensor_log.c:118").
    CConditionDlg(QWidget* parent, const QString& where);

    /// The three texts, given before and taken back on OK (empty: none).
    QString m_condition;
    QString m_hitCondition;
    QString m_logMessage;

protected:
    bool DoDataExchange(bool save) override;
};

} // namespace zandrel
