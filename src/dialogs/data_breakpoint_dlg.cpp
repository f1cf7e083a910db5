/*
 * Edits one memory watch through two radio groups and two hexadecimal fields. The constructor
 * keeps a copy of the caller's watch, the opening exchange shows it, and OK parses the fields into
 * a new watch. That one replaces the copy only if the range is valid; otherwise the copy stays as
 * it was and the dialog stays open.
 */
#include "dialogs/data_breakpoint_dlg.h"

#include "debug/data_watch_text.h"
#include "files/number_text.h"
#include "ui/command_ids.h"
#include "ui/message_boxes.h"

#include <QLabel>
#include <QLineEdit>

#include <array>

namespace zandrel {

namespace {

// The position in the array is the radio button's index in its group, so the order here must match
// the buttons: index 2 is kXdata with id 172.
constexpr std::array<WatchSpace, 4> kSpaces{WatchSpace::kIram, WatchSpace::kSfr, WatchSpace::kXdata,
                                            WatchSpace::kCode};
// Same rule as for kSpaces, but these three buttons are added one by one in the constructor, so a
// change of order has to be made in both places.
constexpr std::array<WatchAccess, 3> kAccesses{WatchAccess::kRead, WatchAccess::kWrite,
                                               WatchAccess::kReadWrite};

// A value that is not in the array yields 0, so the first button of the group is checked rather
// than none.
template <typename T, std::size_t N> std::int16_t IndexOf(const std::array<T, N>& values, T value) {
    for (std::size_t i = 0; i < N; ++i) {
        if (values[i] == value) {
            return static_cast<std::int16_t>(i);
        }
    }
    return 0;
}

} // namespace

CDataBreakpointDlg::CDataBreakpointDlg(QWidget* parent, const QString& what,
                                       const MemoryWatch& watch)
    : CDialogTemplate(parent, QStringLiteral("Datenbreakpoint"), 190, 132), m_watch(watch) {
    QLabel* whatLine = AddStatic(what, DlgUnits{7, 5, 176, 8});
    whatLine->setObjectName(QStringLiteral("what"));
    AddStatic(QStringLiteral("Speicher"), DlgUnits{7, 17, 60, 8});
    const int spaceX[] = {7, 47, 82, 127};
    for (std::size_t i = 0; i < kSpaces.size(); ++i) {
        AddRadio(kIdataRadio + static_cast<int>(i), QString::fromLatin1(WatchSpaceName(kSpaces[i])),
                 DlgUnits{spaceX[i], 27, 40, 10}, i == 0);
    }
    // Every field has its key, so that the dialog is filled from the keyboard alone.
    AddStatic(QStringLiteral("&Von (hex.)"), DlgUnits{7, 43, 45, 8})
        ->setBuddy(AddEdit(kFirstEdit, DlgUnits{7, 53, 35, 13}));
    AddStatic(QStringLiteral("B&is (hex., leer: nur Von)"), DlgUnits{60, 43, 120, 8})
        ->setBuddy(AddEdit(kLastEdit, DlgUnits{60, 53, 35, 13}));
    AddStatic(QStringLiteral("Anhalten beim"), DlgUnits{7, 73, 80, 8});
    AddRadio(kReadRadio, QStringLiteral("&Lesen"), DlgUnits{7, 83, 40, 10}, true);
    AddRadio(kReadRadio + 1, QStringLiteral("&Schreiben"), DlgUnits{47, 83, 50, 10}, false);
    AddRadio(kReadRadio + 2, QStringLiteral("Lesen &oder Schreiben"), DlgUnits{97, 83, 90, 10},
             false);
    AddPushButton(IDOK, QStringLiteral("OK"), DlgUnits{37, 108, 50, 14}, true);
    AddPushButton(IDCANCEL, QStringLiteral("Abbrechen"), DlgUnits{103, 108, 50, 14});
}

bool CDataBreakpointDlg::DoDataExchange(bool save) {
    // The exchange works on locals, so a rejected entry cannot leave m_watch half changed.
    std::int16_t space = IndexOf(kSpaces, m_watch.space);
    std::int16_t access = IndexOf(kAccesses, m_watch.access);
    const int digits = WatchSpaceDigits(m_watch.space);
    QString first = QString::fromStdString(HexText(m_watch.first, digits));
    // A single address leaves the second field empty: first and last both 0x30 fill only "Von".
    QString last = m_watch.last == m_watch.first
                       ? QString()
                       : QString::fromStdString(HexText(m_watch.last, digits));
    if (!DdxRadio(save, kIdataRadio, space) || !DdxRadio(save, kReadRadio, access) ||
        !DdxText(save, kFirstEdit, first) || !DdxText(save, kLastEdit, last)) {
        return false;
    }
    if (!save) {
        return true;
    }
    // DdxRadio gives -1 when no button is checked; this test keeps that from being used as an
    // array index.
    const std::optional<MemoryWatch> watch =
        space < 0 ? std::nullopt
                  : ParseDataWatch(WatchSpaceName(kSpaces[static_cast<std::size_t>(space)]),
                                   first.trimmed().toStdString(), last.trimmed().toStdString());
    if (!watch) {
        ShowMessageBox(this,
                       QString::fromUtf8("Ungültiger Bereich: Von und Bis sind 1 bis 4 "
                                         "Hex-Ziffern, Bis nicht unter Von"),
                       QStringLiteral("Fehler"), BoxIcon::Stop);
        return false;
    }
    m_watch = *watch;
    // The access is not part of the parsed text, so it is set afterwards; with no button checked,
    // index 2 selects kReadWrite.
    m_watch.access = kAccesses[static_cast<std::size_t>(access < 0 ? 2 : access)];
    return true;
}

} // namespace zandrel
