#include "guisupport/modal_script.h"

namespace zandrel {

ModalScript::ModalScript() {
    CDialogTemplate::SetModalHook([this](CDialogTemplate& dialog) {
        ++m_runs;
        m_lastCaption = dialog.windowTitle();
        if (m_steps.empty()) {
            ++m_unscripted;
            return;
        }
        const Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(dialog);
    });
}

ModalScript::~ModalScript() {
    CDialogTemplate::SetModalHook({});
}

} // namespace zandrel
