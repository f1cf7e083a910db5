#pragma once

#include "link/link_result.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <vector>

class QMdiArea;
class QString;
class QWidget;

namespace zandrel {

class CDebugEngine;
class CMemoryWnd;

/// The main window's memory windows: each reads its page through the debug engine when it
/// opens, moves, or the program stops, and writes what the user types into a cell.
class CMemoryViews : public QObject {
    Q_OBJECT

public:
    /// owner: the parent of the message boxes.
    CMemoryViews(CDebugEngine& engine, QMdiArea* area, QWidget* owner);
    ~CMemoryViews() override;

    /// Opens one more window (internal RAM from 00h).
    CMemoryWnd* Open();
    /// Every open window reads its page again (at a stop: the marks are new).
    void Refresh();
    /// The open windows, oldest first.
    std::vector<CMemoryWnd*> Windows() const;

signals:
    /// A byte was written: the other windows should read again.
    void ValuesChanged();
    /// A write failed with code.
    void WriteFailed(LinkResult code);

private:
    void Read(CMemoryWnd* window);
    void OnGoTo(CMemoryWnd* window, const QString& text);
    void OnByteTyped(CMemoryWnd* window, std::uint32_t address, const QString& text);
    void Error(const char* utf8);

    CDebugEngine& m_engine;
    QMdiArea* m_area;
    QWidget* m_owner;
    std::vector<QPointer<CMemoryWnd>> m_windows;
    int m_opened = 0;
};

} // namespace zandrel
