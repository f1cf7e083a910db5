#pragma once

#include "dialogs/dialog_template.h"

#include <deque>
#include <functional>

namespace zandrel {

/// Runs the program's modal dialogs without a modal loop while it exists: each DoModal takes
/// the next scripted step, which fills in the dialog and presses its buttons
/// (CDialogTemplate::ClickButton). A dialog with no step left is cancelled and counted.
class ModalScript {
public:
    using Step = std::function<void(CDialogTemplate&)>;

    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void Then(Step step) { m_steps.push_back(std::move(step)); }

    /// Returns the dialogs run so far (scripted or not).
    int Runs() const { return m_runs; }
    /// Returns the dialogs run without a step.
    int Unscripted() const { return m_unscripted; }
    /// Returns the steps not used yet.
    std::size_t Pending() const { return m_steps.size(); }
    /// Returns the caption of the last dialog run.
    QString LastCaption() const { return m_lastCaption; }

private:
    std::deque<Step> m_steps;
    int m_runs = 0;
    int m_unscripted = 0;
    QString m_lastCaption;
};

} // namespace zandrel
