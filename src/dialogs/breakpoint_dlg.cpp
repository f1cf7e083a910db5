/*
 * Lets the user edit a copy of the breakpoint addresses while the current list stays untouched.
 * SetLists has to come before OnInitDialog, which copies the current list into the edited one and
 * fills the list box. After that, adding and deleting change the edited list and the list box
 * together, because a row number also serves as the index into the edited list. Without an edited
 * list the handlers do nothing.
 */
#include "dialogs/breakpoint_dlg.h"

#include "files/number_text.h"
#include "logic/breakpoint_list_edit.h"
#include "ui/cp1252_qstring.h"
#include "ui/message_boxes.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <QResizeEvent>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace zandrel {

namespace {
// Places are x, y, width and height in dialog units. They are constants because the constructor
// and resizeEvent must start from the same values.
constexpr DlgUnits kOkPlace{90, 5, 50, 14};
constexpr DlgUnits kCancelPlace{90, 22, 50, 14};
constexpr DlgUnits kDeleteAllPlace{91, 99, 50, 14};
constexpr DlgUnits kDeletePlace{91, 79, 50, 14};
constexpr DlgUnits kAddPlace{91, 59, 50, 14};
constexpr DlgUnits kFieldPlace{5, 20, 80, 13};
constexpr DlgUnits kListPlace{5, 65, 80, 40};
// Ids 1 and 2 are the OK and cancel buttons, as the constructor creates them. A button missing
// here would stay put when the dialog grows.
const std::array<std::pair<int, DlgUnits>, 5> kButtonPlaces{{
    {1, kOkPlace},
    {2, kCancelPlace},
    {CBreakpointDlg::kDeleteAllButton, kDeleteAllPlace},
    {CBreakpointDlg::kDeleteButton, kDeletePlace},
    {CBreakpointDlg::kAddButton, kAddPlace},
}};
} // namespace

// Only the low 16 bits of an entry are the address. The name follows after a blank if a name
// function is set and knows one.
QString CBreakpointDlg::AddressLine(std::int32_t entry) const {
    const auto address = static_cast<std::uint16_t>(static_cast<std::uint32_t>(entry) & 0xFFFF);
    QString line = QString::fromStdString(HexText(address, 4));
    if (m_name) {
        const std::string name = m_name(address);
        if (!name.empty()) {
            line += QLatin1Char(' ') + Cp1252ToQString(name);
        }
    }
    return line;
}

// Call this before OnInitDialog: lines already in the list box are not rewritten when the name
// function changes. Both functions are optional for the display and for the cleanup in OnDelete.
void CBreakpointDlg::SetNames(SymbolLookup lookup, std::function<std::string(std::uint16_t)> name) {
    m_lookup = std::move(lookup);
    m_name = std::move(name);
}

CBreakpointDlg::CBreakpointDlg(QWidget* parent)
    : CDialogTemplate(parent, QStringLiteral("Breakpoint"), 146, 118) {
    AddPushButton(1, QStringLiteral("&OK"), kOkPlace);
    AddPushButton(2, QStringLiteral("A&bbrechen"), kCancelPlace);
    AddStatic(QStringLiteral("Adresse ( 4-stellig hex.)"), DlgUnits{5, 10, 80, 8});
    QPushButton* deleteAll =
        AddPushButton(kDeleteAllButton, QString::fromUtf8("&Alle löschen"), kDeleteAllPlace);
    m_address = AddEdit(kAddressEdit, DlgUnits{5, 20, 25, 13});
    m_list = AddListBox(kAddressList, DlgUnits{5, 65, 40, 40}, true);
    QPushButton* remove = AddPushButton(kDeleteButton, QString::fromUtf8("&Löschen"), kDeletePlace);
    QPushButton* add = AddPushButton(kAddButton, QString::fromUtf8("&Hinzufügen"), kAddPlace, true);
    AddStatic(QStringLiteral("Breakpoints"), DlgUnits{5, 55, 45, 8});
    AddStatic(QStringLiteral("Gesetzte"), DlgUnits{5, 45, 35, 8});
    // Names need more room than four digits: the field and the list reach the buttons, a line
    // says that names are taken, and the dialog can grow for long names.
    AddStatic(QStringLiteral("oder Name (z. B. main)"), DlgUnits{5, 34, 80, 8});
    m_address->setGeometry(MapDialogRect(kFieldPlace));
    m_list->setGeometry(MapDialogRect(kListPlace));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The reference size for resizeEvent. As it is also the minimum size, the extra width and
    // height computed there do not become negative.
    m_templateSize = size();
    setMinimumSize(m_templateSize);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);

    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // exec returns only after the menu has closed, so the menu can be deleted right away. The
    // point is relative to the viewport, not to the list box frame.
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        QMenu* menu = MakeListMenu(point);
        menu->exec(m_list->viewport()->mapToGlobal(point));
        delete menu;
    });
    connect(add, &QPushButton::clicked, this, &CBreakpointDlg::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CBreakpointDlg::OnDelete);
    connect(deleteAll, &QPushButton::clicked, this, &CBreakpointDlg::OnDeleteAll);
}

void CBreakpointDlg::resizeEvent(QResizeEvent* event) {
    CDialogTemplate::resizeEvent(event);
    // Resize events that arrive before the constructor has recorded the template size are ignored,
    // as there is nothing to measure against yet.
    if (!m_templateSize.isValid()) {
        return;
    }
    // The field and the list take the extra width, the list the extra height too; the buttons
    // keep their distance from the right edge.
    const int dx = width() - m_templateSize.width();
    // Each place is worked out from the template, not from the present geometry, so repeated
    // resizing adds up no error. With 30 pixels more width and 20 more height, the field gets 30
    // wider, the list 30 wider and 20 higher, and the buttons move 30 to the right.
    const int dy = height() - m_templateSize.height();
    m_address->setGeometry(MapDialogRect(kFieldPlace).adjusted(0, 0, dx, 0));
    m_list->setGeometry(MapDialogRect(kListPlace).adjusted(0, 0, dx, dy));
    for (const auto& [id, units] : kButtonPlaces) {
        if (QWidget* button = Item(id)) {
            button->move(MapDialogRect(units).topLeft() + QPoint(dx, 0));
        }
    }
}

// Only the pointers are kept, so both lists must outlive their use by the dialog. A null current
// list means starting with no breakpoints.
void CBreakpointDlg::SetLists(const BreakpointAddressList* current, BreakpointAddressList* edited) {
    m_current = current;
    m_edited = edited;
}

void CBreakpointDlg::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    if (m_edited == nullptr) {
        return;
    }
    const std::size_t count =
        m_current != nullptr ? static_cast<std::size_t>(CountBreakpointAddresses(*m_current)) : 0;
    // Room is needed for the addresses and the end mark after them: three breakpoints take four
    // entries, with the mark at index 3. A longer list is not shortened.
    if (m_edited->size() < count + 1) {
        m_edited->resize(count + 1, kBreakpointListEnd);
    }
    for (std::size_t i = 0; i < count; ++i) {
        m_list->addItem(AddressLine((*m_current)[i]));
        (*m_edited)[i] = (*m_current)[i];
    }
    (*m_edited)[count] = kBreakpointListEnd;
}

void CBreakpointDlg::OnAdd() {
    if (m_edited == nullptr) {
        return;
    }
    std::uint16_t address = 0;
    const std::string text = QStringToCp1252(m_address->text());
    // AddBreakpointAddress does the checking and resolves names through m_lookup. Only kAdded
    // changes the list box; the other results just show a message and leave the typed text in the
    // field.
    switch (AddBreakpointAddress(*m_edited, text, address, m_lookup, m_rules)) {
    case BreakpointAddResult::kAdded:
        // The new row goes on top, which has to match where AddBreakpointAddress puts the entry,
        // since OnDelete and MakeListMenu use the row as an index.
        m_list->insertItem(0, AddressLine(address));
        // Text that was accepted but is no hex number must have been a name, such as "main", and
        // is remembered as typed.
        if (HexTextToLong(text) < 0) {
            m_typedNames.push_back(text);
        }
        break;
    case BreakpointAddResult::kEmpty:
        ShowMessageBox(this, QStringLiteral("Adresse 4-stellig eingeben"),
                       QStringLiteral("Fehler"));
        break;
    case BreakpointAddResult::kInvalid:
        ShowMessageBox(this, QString::fromUtf8("Ungültiger Wert"), QStringLiteral("Fehler"));
        break;
    case BreakpointAddResult::kTooClose:
        ShowMessageBox(this, QString::fromUtf8("Breakpoints müssen sich um 3 Bytes unterscheiden"),
                       QStringLiteral("Achtung"), BoxIcon::Stop);
        break;
    case BreakpointAddResult::kDuplicate:
        ShowMessageBox(this, QString::fromUtf8("Dort steht schon ein Breakpoint"),
                       QStringLiteral("Fehler"), BoxIcon::Stop);
        break;
    case BreakpointAddResult::kFull:
        ShowMessageBox(this, QStringLiteral("Maximal 20 Breakpoints"), QStringLiteral("Fehler"),
                       BoxIcon::Stop);
        break;
    }
}

void CBreakpointDlg::OnDelete() {
    if (m_edited == nullptr) {
        return;
    }
    const int index = SelectedIndex();
    if (index < 0) {
        ShowMessageBox(this, QString::fromUtf8("Kein Breakpoint ausgewählt"),
                       QStringLiteral("Fehler"));
        return;
    }
    // The address is fetched before the deletion, because afterwards this index no longer holds
    // it. The bounds check keeps a row without an entry from reading past the list.
    const std::int32_t entry = index < CountBreakpointAddresses(*m_edited)
                                   ? (*m_edited)[static_cast<std::size_t>(index)]
                                   : 0;
    if (DeleteBreakpointAddress(*m_edited, index)) {
        const auto address = static_cast<std::uint16_t>(entry & 0xFFFF);
        // Names are looked up again and compared by address, so two typed names for the same
        // address both go.
        std::erase_if(m_typedNames, [this, address](const std::string& name) {
            return m_lookup && m_lookup(name) == address;
        });
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete m_list->takeItem(index);
        // No line stays selected, so a second click cannot delete a neighbour unasked.
        m_list->clearSelection();
    }
}

void CBreakpointDlg::OnDeleteAll() {
    if (m_edited == nullptr) {
        return;
    }
    ClearBreakpointAddresses(*m_edited);
    m_list->clear();
    m_typedNames.clear();
}

// The caller deletes the menu; the dialog as parent is only the fallback. A point below the last
// line gives row -1, which leaves the address empty and the menu entry disabled.
QMenu* CBreakpointDlg::MakeListMenu(const QPoint& point) {
    auto* menu = new QMenu(this);
    const int row = m_list->row(m_list->itemAt(point));
    std::optional<std::uint16_t> address;
    if (m_edited != nullptr && row >= 0 && row < CountBreakpointAddresses(*m_edited)) {
        m_list->setCurrentRow(row);
        address = static_cast<std::uint16_t>((*m_edited)[static_cast<std::size_t>(row)] & 0xFFFF);
    }
    // Only a planted breakpoint has a condition: a new entry gets one after OK.
    bool planted = false;
    // Searches by address and not by row, since the two lists no longer line up once an entry has
    // been added or deleted.
    if (address && m_current != nullptr) {
        const int count = CountBreakpointAddresses(*m_current);
        for (int i = 0; i < count && !planted; ++i) {
            planted = ((*m_current)[static_cast<std::size_t>(i)] & 0xFFFF) == *address;
        }
    }
    // The address is captured by value because the action runs after this method has returned.
    menu->addAction(QStringLiteral("Bedingung..."), this,
                    [this, address] {
                        if (address && m_editCondition) {
                            m_editCondition(*address);
                        }
                    })
        ->setEnabled(planted && m_editCondition != nullptr);
    return menu;
}

// Uses the selection and not the current row, because clearSelection in OnDelete leaves a current
// row behind. Returns -1 when nothing is selected.
int CBreakpointDlg::SelectedIndex() const {
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->row(selected.front());
}

} // namespace zandrel
