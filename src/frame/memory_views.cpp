/*
 * Opens any number of memory windows and moves bytes between them and the target. Each window owns
 * a page that reads and writes through the debug engine; the window only signals what the user
 * wants, and the handlers here act on the page and then have it shown again. A successful write is
 * announced by ValuesChanged, and the owner is expected to answer it by refreshing the windows.
 */
#include "frame/memory_views.h"

#include "debug/debug_engine.h"
#include "ui/message_boxes.h"
#include "views/memory_wnd.h"

#include <QMdiArea>

namespace zandrel {

CMemoryViews::CMemoryViews(CDebugEngine& engine, QMdiArea* area, QWidget* owner)
    : QObject(owner), m_engine(engine), m_area(area), m_owner(owner) {}

CMemoryViews::~CMemoryViews() = default;

CMemoryWnd* CMemoryViews::Open() {
    // Counts up before use, so the first window gets 1, and a number is not given out again after
    // its window has closed.
    auto* window = new CMemoryWnd(++m_opened);
    connect(window, &CMemoryWnd::PageWanted, this, [this, window] { Read(window); });
    connect(window, &CMemoryWnd::GoToRequested, this,
            [this, window](const QString& text) { OnGoTo(window, text); });
    connect(window, &CMemoryWnd::ByteTyped, this,
            [this, window](std::uint32_t address, const QString& text) {
                OnByteTyped(window, address, text);
            });
    // The list holds QPointers, which turn null when a window is destroyed. Windows() skips those,
    // so closing a window needs no handling here.
    m_windows.emplace_back(window);
    m_area->addSubWindow(window);
    window->show();
    Read(window);
    return window;
}

std::vector<CMemoryWnd*> CMemoryViews::Windows() const {
    std::vector<CMemoryWnd*> open;
    for (const QPointer<CMemoryWnd>& w : m_windows) {
        if (w != nullptr) {
            open.push_back(w);
        }
    }
    return open;
}

void CMemoryViews::Refresh() {
    for (CMemoryWnd* window : Windows()) {
        Read(window);
    }
}

void CMemoryViews::Read(CMemoryWnd* window) {
    // While the program runs the board answers nothing else: the page shows "??".
    window->Page().Read(m_engine, m_engine.Previous());
    window->ShowPage();
}

void CMemoryViews::Error(const char* utf8) {
    ShowMessageBox(m_owner, QString::fromUtf8(utf8), QStringLiteral("Fehler"), BoxIcon::Stop);
}

// Accepts what ParseTarget can resolve with the program's symbols. The page moves and is read
// before the address is selected, because the selection refers to the new page.
void CMemoryViews::OnGoTo(CMemoryWnd* window, const QString& text) {
    const auto target = CMemoryPage::ParseTarget(text.toStdString(), m_engine.Symbols());
    if (!target) {
        Error("Ungültige Adresse");
        return;
    }
    window->Page().MoveTo(*target);
    Read(window);
    window->SelectAddress(*target);
}

void CMemoryViews::OnByteTyped(CMemoryWnd* window, std::uint32_t address, const QString& text) {
    const auto value = CMemoryPage::ParseByte(text.toStdString());
    if (!value) {
        Error("Ungültiger Wert");
        // Reading again replaces the rejected text in the cell by what the memory holds; the
        // failed write below does the same.
        Read(window);
        return;
    }
    const LinkResult r = window->Page().Write(m_engine, address, *value);
    if (r < 0) {
        emit WriteFailed(r);
        Read(window);
        return;
    }
    emit ValuesChanged();
}

} // namespace zandrel
