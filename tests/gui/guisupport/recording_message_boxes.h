#pragma once

#include "ui/message_boxes.h"

#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace zandrel {

/// One message box as the program showed it.
struct RecordedBox {
    QWidget* m_owner = nullptr;
    QString m_text;
    QString m_caption;
    BoxIcon m_icon = BoxIcon::None;
    BoxButtons m_buttons = BoxButtons::Ok;
};

/// Replaces the program's message boxes while it exists: records every box and answers it
/// from a queue (IDOK for an OK box, IDNO for a Yes/No box when the queue is empty).
class RecordingMessageBoxes : public MessageBoxes {
public:
    RecordingMessageBoxes();
    ~RecordingMessageBoxes() override;
    RecordingMessageBoxes(const RecordingMessageBoxes&) = delete;
    RecordingMessageBoxes& operator=(const RecordingMessageBoxes&) = delete;

    int Show(const MessageBoxRequest& box) override;

    /// Queues the answer to the next box (IDYES, IDNO, IDOK).
    void Answer(int id) { m_answers.push_back(id); }
    /// Runs for every box before it is answered (a test may act "while it is open").
    void OnShow(std::function<void(const RecordedBox&)> hook) { m_hook = std::move(hook); }

    const std::vector<RecordedBox>& Boxes() const { return m_boxes; }
    /// Returns and forgets the boxes recorded so far.
    std::vector<RecordedBox> Take();
    /// Returns the texts of the boxes recorded so far.
    QStringList Texts() const;
    void Clear() { m_boxes.clear(); }

private:
    std::vector<RecordedBox> m_boxes;
    std::deque<int> m_answers;
    std::function<void(const RecordedBox&)> m_hook;
};

} // namespace zandrel
