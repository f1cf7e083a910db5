#include "dialogs/memory_dlg.h"

#include "dialogs/change_dlg.h"
#include "files/number_text.h"
#include "ui/command_ids.h"
#include "ui/cp1252_qstring.h"
#include "ui/message_boxes.h"
#include "ui/window_messages.h"

#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace zandrel {

namespace {
const QString kCaption = QStringLiteral("Fehler");

// Bytes that the last stop changed lie on a pale blue, apart from any red.
const QColor kChangedBackground(190, 220, 255);

void Fill(QListWidget* list, const std::vector<std::string>& lines,
          const std::array<bool, 8>& changed) {
    list->clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromLatin1(lines[i].c_str()), list);
        if (i < changed.size() && changed[i]) {
            item->setBackground(kChangedBackground);
        }
    }
}
} // namespace

CMemoryDlg::CMemoryDlg(QWidget* parent)
    : CDialogTemplate(parent, QStringLiteral("Speicher"), 141, 163) {
    AddPushButton(kOkId, QStringLiteral("&OK"), {80, 125, 50, 14});
    AddPushButton(kCancelId, QStringLiteral("A&bbrechen"), {80, 145, 50, 14});
    AddStatic(QStringLiteral("Adresse"), {5, 25, 30, 8});
    AddEdit(kAddressId, {5, 40, 25, 13});
    m_internalList = AddListBox(kInternalListId, {40, 40, 20, 70}, false);
    AddStatic(QStringLiteral("Intern"), {40, 25, 25, 8});
    m_externalList = AddListBox(kExternalListId, {65, 40, 20, 70}, false);
    AddStatic(QStringLiteral("Extern"), {65, 25, 30, 8});
    m_programList = AddListBox(kProgramListId, {100, 40, 20, 70}, false);
    AddStatic(QStringLiteral("Programm"), {100, 25, 35, 8});
    AddStatic(QStringLiteral("RAM"), {55, 15, 20, 8});
    QPushButton* refresh =
        AddPushButton(kRefreshId, QStringLiteral("&Aktualisieren"), {10, 125, 50, 14}, true);

    connect(refresh, &QPushButton::clicked, this, [this] { OnRefresh(); });
    connect(m_internalList, &QListWidget::itemDoubleClicked, this, [this] { OnInternDblClk(); });
    connect(m_externalList, &QListWidget::itemDoubleClicked, this, [this] { OnExternDblClk(); });
    for (const int id : {kInternalListId, kExternalListId, kProgramListId}) {
        QListWidget* list = List(id);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(list, &QListWidget::customContextMenuRequested, this,
                [this, id, list](const QPoint& at) {
                    QMenu* menu = MakeContextMenu(id, at);
                    menu->exec(list->viewport()->mapToGlobal(at));
                    delete menu;
                });
    }
}

QMenu* CMemoryDlg::MakeContextMenu(int id, const QPoint& point) {
    QListWidget* list = List(id);
    const int row = list != nullptr ? list->row(list->itemAt(point)) : -1;
    const MemorySpace space = id == kInternalListId   ? MemorySpace::InternalData
                              : id == kExternalListId ? MemorySpace::ExternalData
                                                      : MemorySpace::Program;
    const auto address = static_cast<std::uint16_t>(m_rows.m_startAddress + (row < 0 ? 0 : row));
    auto* menu = new QMenu(this);
    menu->addAction(QStringLiteral("Datenbreakpoint..."), this,
                    [this, space, address] { emit DataBreakpointRequested(space, address); })
        ->setEnabled(row >= 0 && m_dataBreakpoints);
    return menu;
}

QListWidget* CMemoryDlg::List(int id) const {
    switch (id) {
    case kInternalListId:
        return m_internalList;
    case kExternalListId:
        return m_externalList;
    case kProgramListId:
        return m_programList;
    default:
        return nullptr;
    }
}

void CMemoryDlg::OnInitDialog() {
    CDialogTemplate::OnInitDialog();
    FillLists();
    SetItemText(kAddressId, QString::fromStdString(HexText(m_rows.m_startAddress, 4)));
}

void CMemoryDlg::FillLists() {
    Fill(m_internalList, m_rows.ListLines(m_rows.m_internal, true), m_rows.m_internalChanged);
    Fill(m_externalList, m_rows.ListLines(m_rows.m_external, false), m_rows.m_externalChanged);
    Fill(m_programList, m_rows.ListLines(m_rows.m_program, false), m_rows.m_programChanged);
}

void CMemoryDlg::OnRefresh() {
    // The field is taken whole: more than four characters are refused as an address.
    std::uint16_t address = 0;
    switch (ParseMemoryAddress(QStringToCp1252(ItemText(kAddressId)), address)) {
    case memory_address::kEmpty:
        ShowMessageBox(this, QStringLiteral("Adresse maximal 4 stellig eingeben"), kCaption,
                       BoxIcon::Stop);
        return;
    case memory_address::kInvalid:
        ShowMessageBox(this, QStringLiteral("Ungültige Adresse"), kCaption, BoxIcon::Stop);
        return;
    default:
        break;
    }
    m_rows.m_startAddress = address;
    emit MemoryRead();
    FillLists();
}

void CMemoryDlg::OnInternDblClk() {
    EditByte(m_internalList, m_rows.m_internal, 0);
}

void CMemoryDlg::OnExternDblClk() {
    EditByte(m_externalList, m_rows.m_external, 1);
}

void CMemoryDlg::EditByte(QListWidget* list, MemoryRows::Row& row, std::int16_t space) {
    const int index = list->currentRow();
    if (index < 0 || index >= static_cast<int>(row.size()) || !list->item(index)->isSelected()) {
        return;
    }
    CChangeDlg change(nullptr);
    change.SetByte(row[static_cast<std::size_t>(index)]);
    if (change.DoModal() != IDOK) {
        return;
    }
    change.GetByte(row[static_cast<std::size_t>(index)]);
    m_rows.m_editedSpace = space;
    m_rows.m_editedIndex = static_cast<std::int16_t>(index);
    emit MemoryWrite();
    FillLists();
}

bool CMemoryDlg::GetPendingChange(std::int16_t& space, std::uint16_t& address,
                                  std::uint8_t& value) {
    space = m_rows.m_editedSpace;
    address = static_cast<std::uint16_t>(m_rows.m_startAddress + m_rows.m_editedIndex);
    const auto index = static_cast<std::size_t>(m_rows.m_editedIndex & 7);
    switch (space) {
    case 0:
        value = m_rows.m_internal[index];
        return true;
    case 1:
        value = m_rows.m_external[index];
        return true;
    default:
        ShowMessageBox(this, QStringLiteral("Interner Fehler: dialoge"), kCaption, BoxIcon::None);
        return false;
    }
}

} // namespace zandrel
