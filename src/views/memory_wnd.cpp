/*
 * Displays one page of a memory space as a table of hex cells plus an ASCII column. The page's
 * place lives in m_page; MovePage and ChooseSpace change it and emit PageWanted, after which the
 * receiver fills the page and calls ShowPage. ShowPage rewrites the table and the scroll bar under
 * m_filling, which keeps their change signals from being taken for user input. A typed cell
 * travels from OnCellChanged through m_edits to ByteTyped.
 */
#include "views/memory_wnd.h"

#include "files/number_text.h"
#include "ui/edit_after_close.h"

#include "ui/code_font.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zandrel {

namespace {
constexpr int kAsciiColumn = CMemoryPage::kBytesPerRow;
// Bytes that the last stop changed lie on a pale blue, as in the memory dialog.
const QColor kChangedBackground(190, 220, 255);

// Judged by the space's last address, not by the row, so the row labels of a space are equally
// wide: a last address of 0xFF gives 2 digits, 0xFFFF gives 4.
int AddressDigits(const CMemoryPage& page) {
    return page.Last() > 0xFF ? 4 : 2;
}
} // namespace

CMemoryWnd::CMemoryWnd(int number) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Speicher %1").arg(number));
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* bar = new QHBoxLayout;
    m_spaceBox = new QComboBox(body);
    // The entries stand in the order of MemoryPageSpace's values, because the index is cast to and
    // from that type.
    m_spaceBox->addItems({QStringLiteral("Code"), QStringLiteral("Intern"),
                          QStringLiteral("Extern"), QStringLiteral("SFR")});
    m_spaceBox->setCurrentIndex(static_cast<int>(m_page.Space()));
    m_goTo = new QLineEdit(body);
    m_goTo->setPlaceholderText(QStringLiteral("Adresse oder Name"));
    auto* label = new QLabel(QStringLiteral("&Gehe zu:"), body);
    label->setBuddy(m_goTo);
    bar->addWidget(m_spaceBox);
    bar->addWidget(label);
    bar->addWidget(m_goTo, 1);
    layout->addLayout(bar);

    auto* pane = new QHBoxLayout;
    m_table = new QTableWidget(CMemoryPage::kRows, kAsciiColumn + 1, body);
    m_table->setFont(CodeFont());
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // These ways to open an editor are matched by calls of m_edits->Begin: the double click below,
    // the keys in eventFilter. A new trigger needs one too.
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QStringList columns;
    for (int c = 0; c < CMemoryPage::kBytesPerRow; ++c) {
        columns << QString::fromStdString(HexText(static_cast<std::uint32_t>(c), 1));
    }
    columns << QStringLiteral("ASCII");
    m_table->setHorizontalHeaderLabels(columns);
    m_table->installEventFilter(this);
    m_scroll = new QScrollBar(Qt::Vertical, body);
    pane->addWidget(m_table, 1);
    pane->addWidget(m_scroll);
    layout->addLayout(pane, 1);
    setWidget(body);

    // activated reports only the user's choice, so the setCurrentIndex in ChooseSpace does not
    // come back here.
    connect(m_spaceBox, &QComboBox::activated, this,
            [this](int index) { ChooseSpace(static_cast<MemoryPageSpace>(index)); });
    connect(m_goTo, &QLineEdit::returnPressed, this,
            [this] { emit GoToRequested(m_goTo->text()); });
    // The value counts rows from the start of the space: with 16 bytes per row, value 3 is First()
    // + 48. During ShowPage the value merely follows the page and must not move it.
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (!m_filling) {
            MovePage(static_cast<std::int64_t>(m_page.First()) +
                     static_cast<std::int64_t>(value) * CMemoryPage::kBytesPerRow);
        }
    });
    connect(m_table, &QTableWidget::cellChanged, this, &CMemoryWnd::OnCellChanged);
    m_edits = new CEditAfterClose(m_table);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { m_edits->Begin(); });
    ShowPage();
    // Opens wide enough for every column of the page in this font.
    m_table->resizeColumnsToContents();
    const int width = m_table->verticalHeader()->sizeHint().width() +
                      m_table->horizontalHeader()->length() + m_scroll->sizeHint().width() + 40;
    const int height = m_table->horizontalHeader()->sizeHint().height() +
                       m_table->verticalHeader()->length() + m_goTo->sizeHint().height() + 50;
    resize(width, height);
}

CMemoryWnd::~CMemoryWnd() = default;

// Setting the box matters when the call does not come from it. PageWanted goes out even if the
// space is the same, so choosing it again asks for a new read.
void CMemoryWnd::ChooseSpace(MemoryPageSpace space) {
    m_spaceBox->setCurrentIndex(static_cast<int>(space));
    m_page.SetSpace(space);
    ShowPage();
    emit PageWanted();
}

// The address is signed and 64 bits wide so that a step up from base 0 arrives as -16 instead of
// wrapping to a huge unsigned number. If MoveTo leaves the base unchanged, no read is requested.
// The cells stay as they are until ShowPage.
void CMemoryWnd::MovePage(std::int64_t address) {
    const std::uint32_t before = m_page.Base();
    m_page.MoveTo(address);
    if (m_page.Base() != before) {
        emit PageWanted();
    }
}

// Counts in rows: a space from 0 to 0xFFFF has 4096 rows of 16 bytes, so a page of 16 rows can
// start at row 0 to 4080. Call it with m_filling set, as both setRange and setValue can emit
// valueChanged.
void CMemoryWnd::SyncScrollBar() {
    const int rowsInSpace =
        static_cast<int>((m_page.Last() + 1 - m_page.First()) / CMemoryPage::kBytesPerRow);
    m_scroll->setRange(0, std::max(0, rowsInSpace - m_page.RowCount()));
    m_scroll->setPageStep(m_page.RowCount());
    m_scroll->setValue(
        static_cast<int>((m_page.Base() - m_page.First()) / CMemoryPage::kBytesPerRow));
}

void CMemoryWnd::ShowPage() {
    m_filling = true;
    const int rows = m_page.RowCount();
    const std::vector<std::uint8_t>& bytes = m_page.Bytes();
    const std::vector<bool>& changed = m_page.Changed();
    // A page counts as read only if the byte count fits exactly, 128 for 8 rows of 16. Otherwise
    // bytes and changed are not indexed, and the cells refuse editing.
    const bool read = bytes.size() == static_cast<std::size_t>(rows * CMemoryPage::kBytesPerRow);
    m_table->setRowCount(rows);
    QStringList addresses;
    for (int r = 0; r < rows; ++r) {
        const std::uint32_t rowAddress = m_page.Base() + static_cast<std::uint32_t>(r) * 16;
        addresses << QString::fromStdString(HexText(rowAddress, AddressDigits(m_page)));
        for (int c = 0; c <= kAsciiColumn; ++c) {
            QTableWidgetItem* item = m_table->item(r, c);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                m_table->setItem(r, c, item);
            }
            // In the ASCII column this index already points at the next row's first byte (row 0,
            // column 16 gives 16), so it is used for byte columns only.
            const auto i = static_cast<std::size_t>(r * CMemoryPage::kBytesPerRow + c);
            QString text;
            if (c == kAsciiColumn) {
                text = read ? QString::fromLatin1(CMemoryPage::AsciiText(
                                  &bytes[static_cast<std::size_t>(r * 16)], 16))
                            : QString();
            } else {
                text = read ? QString::fromStdString(HexText(bytes[i], 2)) : QStringLiteral("??");
            }
            item->setText(text);
            const bool editable = read && c != kAsciiColumn && m_page.Writable();
            item->setFlags(editable ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                                    : Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            const bool mark = read && c != kAsciiColumn && changed[i];
            item->setBackground(mark ? QBrush(kChangedBackground) : QBrush());
        }
    }
    m_table->setVerticalHeaderLabels(addresses);
    SyncScrollBar();
    m_filling = false;
}

// Addresses before the page are turned away first, since the unsigned subtraction would wrap. With
// base 0x20, address 0x35 has offset 21 and lands in row 1, column 5.
void CMemoryWnd::SelectAddress(std::uint32_t address) {
    if (address < m_page.Base()) {
        return;
    }
    const std::uint32_t offset = address - m_page.Base();
    const auto row = static_cast<int>(offset / CMemoryPage::kBytesPerRow);
    if (row < m_page.RowCount()) {
        m_table->setCurrentCell(row, static_cast<int>(offset % CMemoryPage::kBytesPerRow));
    }
}

std::optional<std::uint32_t> CMemoryWnd::AddressAt(int row, int column) const {
    if (row < 0 || row >= m_page.RowCount() || column < 0 || column >= kAsciiColumn) {
        return std::nullopt;
    }
    return m_page.Base() + static_cast<std::uint32_t>(row * CMemoryPage::kBytesPerRow + column);
}

void CMemoryWnd::OnCellChanged(int row, int column) {
    if (m_filling) {
        return;
    }
    const auto address = AddressAt(row, column);
    if (!address) {
        return;
    }
    const QString text = m_table->item(row, column)->text();
    // Address and text are copied into the closure, so a page move or refill before it runs cannot
    // change what is sent.
    m_edits->Take([this, a = *address, text] { emit ByteTyped(a, text); });
}

// Sees the table's keys first. Returning true keeps a key that moves the page from the table; the
// others go on to it, so the cursor moves and editors open as usual.
bool CMemoryWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = m_table->currentRow();
        const int page = m_page.RowCount();
        switch (key->key()) {
        case Qt::Key_PageUp:
            MovePage(static_cast<std::int64_t>(m_page.Base()) - page * 16);
            return true;
        case Qt::Key_PageDown:
            MovePage(static_cast<std::int64_t>(m_page.Base()) + page * 16);
            return true;
        case Qt::Key_Home:
        case Qt::Key_End:
            if ((key->modifiers() & Qt::ControlModifier) != 0) {
                MovePage(key->key() == Qt::Key_Home ? m_page.First() : m_page.Last());
                return true;
            }
            break;
        case Qt::Key_Up:
            // At the edge rows the page moves by one row while the cursor stays in its row;
            // elsewhere the table moves the cursor.
            if (row == 0) {
                MovePage(static_cast<std::int64_t>(m_page.Base()) - 16);
                return true;
            }
            break;
        case Qt::Key_Down:
            if (row == page - 1) {
                MovePage(static_cast<std::int64_t>(m_page.Base()) + 16);
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
            m_edits->Begin(); // the key opens the cell's editor
            break;
        default:
            // Typing into a cell opens its editor as well.
            if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
                m_edits->Begin();
            }
            break;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace zandrel
