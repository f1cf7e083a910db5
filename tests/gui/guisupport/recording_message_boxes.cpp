#include "guisupport/recording_message_boxes.h"

#include "ui/command_ids.h"

#include <QStringList>

namespace zandrel {

RecordingMessageBoxes::RecordingMessageBoxes() {
    MessageBoxes::Install(this);
}

RecordingMessageBoxes::~RecordingMessageBoxes() {
    MessageBoxes::Install(nullptr);
}

int RecordingMessageBoxes::Show(const MessageBoxRequest& box) {
    RecordedBox recorded{box.m_owner, box.m_text, box.m_caption, box.m_icon, box.m_buttons};
    m_boxes.push_back(recorded);
    if (m_hook) {
        m_hook(recorded);
    }
    if (!m_answers.empty()) {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    return box.m_buttons == BoxButtons::YesNo ? IDNO : IDOK;
}

std::vector<RecordedBox> RecordingMessageBoxes::Take() {
    std::vector<RecordedBox> boxes;
    boxes.swap(m_boxes);
    return boxes;
}

QStringList RecordingMessageBoxes::Texts() const {
    QStringList texts;
    for (const RecordedBox& box : m_boxes) {
        texts << box.m_text;
    }
    return texts;
}

} // namespace zandrel
