/*
 * Holds back the handling of a view's edit until the delegate signals that the editor has closed.
 */
#include "ui/edit_after_close.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>

namespace zandrel {

CEditAfterClose::CEditAfterClose(QAbstractItemView* view) : QObject(view) {
    connect(view->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        m_editing = false;
        if (m_pending) {
            // Moved out and cleared before the call, so an edit that handOn itself leaves pending
            // is not wiped afterwards.
            const std::function<void()> handOn = std::move(m_pending);
            m_pending = nullptr;
            handOn();
        }
    });
}

void CEditAfterClose::Take(std::function<void()> handOn) {
    if (m_editing) {
        // A second edit taken before the editor closes replaces the first.
        m_pending = std::move(handOn);
        return;
    }
    handOn();
}

} // namespace zandrel
