/*
 * Builds dialogs from controls placed in font-relative units and runs them modally. A derived
 * constructor adds the controls, and their order decides the tab order and the first focus.
 * DoModal prepares the dialog once, which moves the values into the fields through OnInitDialog;
 * OnOK moves them back and closes only if that succeeds. The Ddx functions transfer one value in
 * the direction given by save, and the Ddv functions check a value already transferred. A failed
 * conversion or check goes through FailField and returns false, so calls joined with && stop at
 * the first bad field.
 */
#include "dialogs/dialog_template.h"

#include "logic/ddx_number.h"
#include "ui/command_ids.h"
#include "ui/cp1252_qstring.h"
#include "ui/message_boxes.h"
#include "ui/program_icon.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>

namespace zandrel {

namespace {
// While set, DoModal calls this in place of exec(), so a dialog can be driven without an event
// loop of its own.
CDialogTemplate::ModalHook g_modalHook;

QWidget* OwnerOf(QWidget* parent) {
    return parent != nullptr ? parent : MessageBoxes::MainWindow();
}

// The dialog base units of a font: the average width of the 52 letters, rounded, and the
// line height.
QSize BaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Dividing by 26, adding 1 and halving rounds the average of 52 letters: a width of 338 gives
    // 13, then 14 / 2 = 7 for an average of 6.5.
    return QSize((width / 26 + 1) / 2, metrics.height());
}
} // namespace

CDialogTemplate::CDialogTemplate(QWidget* parent, const QString& caption, int cx, int cy)
    : QDialog(OwnerOf(parent), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(caption);
    setFont(DialogFont());
    setModal(true);
    setSizeGripEnabled(false);
    // The units depend on the dialog's font, so they are measured after setFont and before the
    // first MapDialogRect, here and in AddControl.
    m_charUnits = BaseUnits(font());
    setFixedSize(MapDialogRect(DlgUnits{0, 0, cx, cy}).size());
}

CDialogTemplate::~CDialogTemplate() = default;

QFont CDialogTemplate::DialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return font;
}

void CDialogTemplate::SetModalHook(ModalHook hook) {
    g_modalHook = std::move(hook);
}

// Horizontal units are quarters of the base width, vertical ones eighths of the base height,
// rounded down. With base units of 6 by 13, a button of 50 by 14 units becomes 75 by 22 pixels.
QRect CDialogTemplate::MapDialogRect(const DlgUnits& units) const {
    return QRect(units.m_x * m_charUnits.width() / 4, units.m_y * m_charUnits.height() / 8,
                 units.m_cx * m_charUnits.width() / 4, units.m_cy * m_charUnits.height() / 8);
}

void CDialogTemplate::SetTemplatePos(int x, int y) {
    m_templatePos = QPoint(x, y);
}

// Records the control in template order, which Prepare later walks for tab stops and focus.
// Controls with kStaticId are left out of the id map, so Item cannot find them.
void CDialogTemplate::AddControl(int id, QWidget* control, const DlgUnits& units) {
    control->setGeometry(MapDialogRect(units));
    m_controls.push_back(control);
    m_ids.push_back(id);
    if (id != kStaticId) {
        control->setProperty("controlId", id);
        m_byId.emplace(id, control);
    }
}

QPushButton* CDialogTemplate::AddPushButton(int id, const QString& text, const DlgUnits& units,
                                            bool isDefault) {
    auto* button = new QPushButton(text, this);
    button->setAutoDefault(true);
    button->setDefault(isDefault);
    button->setFocusPolicy(Qt::StrongFocus);
    AddControl(id, button, units);
    // Only OK and Cancel are wired here; a derived dialog connects its other buttons to its own
    // handlers.
    if (id == IDOK) {
        connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
    } else if (id == IDCANCEL) {
        connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
    }
    return button;
}

QLabel* CDialogTemplate::AddStatic(const QString& text, const DlgUnits& units) {
    auto* label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFocusPolicy(Qt::NoFocus);
    AddControl(kStaticId, label, units);
    return label;
}

QLabel* CDialogTemplate::AddIcon(const DlgUnits& units) {
    auto* label = new QLabel(this);
    const QPixmap pixmap = ProgramIcon().pixmap(32, 32);
    label->setPixmap(pixmap);
    label->setFocusPolicy(Qt::NoFocus);
    AddControl(kStaticId, label, units);
    // An icon control takes the icon's own size at the template position.
    label->resize(pixmap.size());
    return label;
}

QLineEdit* CDialogTemplate::AddEdit(int id, const DlgUnits& units) {
    auto* edit = new QLineEdit(this);
    edit->setFrame(true);
    edit->setFocusPolicy(Qt::StrongFocus);
    edit->setMaxLength(30000);
    edit->setTextMargins(0, 0, 0, 0);
    AddControl(id, edit, units);
    return edit;
}

QGroupBox* CDialogTemplate::AddGroupBox(const QString& text, const DlgUnits& units) {
    auto* box = new QGroupBox(text, this);
    box->setFocusPolicy(Qt::NoFocus);
    AddControl(kStaticId, box, units);
    return box;
}

QRadioButton* CDialogTemplate::AddRadio(int id, const QString& text, const DlgUnits& units,
                                        bool startsGroup) {
    auto* radio = new QRadioButton(text, this);
    // The template gives the radio buttons no tab stop; they are reached with the mouse.
    radio->setFocusPolicy(Qt::ClickFocus);
    // The buttons share the dialog as parent, so exclusivity is left to the button group, which
    // keeps several groups in one dialog apart.
    radio->setAutoExclusive(false);
    // A group is registered under the id of its first button, the id DdxRadio expects; the
    // following buttons join it until another one starts a group. The very first radio button
    // opens a group even without the flag.
    if (startsGroup || m_currentGroup == nullptr) {
        m_currentGroup = new QButtonGroup(this);
        m_currentGroup->setExclusive(true);
        m_groupOf.emplace(id, m_currentGroup);
    }
    m_currentGroup->addButton(radio, id);
    AddControl(id, radio, units);
    return radio;
}

QListWidget* CDialogTemplate::AddListBox(int id, const DlgUnits& units, bool verticalScroll) {
    auto* list = new QListWidget(this);
    list->setFocusPolicy(Qt::StrongFocus);
    // Rows keep the order of insertion, so a dialog can use the row number as an index into its
    // own data.
    list->setSortingEnabled(false);
    // Like the system's list boxes: the scroll bar shows only while the lines overflow.
    list->setVerticalScrollBarPolicy(verticalScroll ? Qt::ScrollBarAsNeeded
                                                    : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    AddControl(id, list, units);
    return list;
}

QWidget* CDialogTemplate::Item(int id) const {
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

std::vector<int> CDialogTemplate::TemplateIds() const {
    return m_ids;
}

QString CDialogTemplate::ItemText(int id) const {
    QWidget* control = Item(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text();
    }
    return {};
}

void CDialogTemplate::SetItemText(int id, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(Item(id))) {
        edit->setText(text);
    }
}

// Runs the same handlers as a mouse click. False means that the id is unknown, is no push button
// or is disabled; click() would do nothing on a disabled button.
bool CDialogTemplate::ClickButton(int id) {
    auto* button = qobject_cast<QPushButton*>(Item(id));
    if (button == nullptr || !button->isEnabled()) {
        return false;
    }
    button->click();
    return true;
}

// Runs once per dialog object, so a second DoModal does not load the fields again. The focus is
// chosen after OnInitDialog, because that step fills the texts to be selected and may hide or
// disable fields.
void CDialogTemplate::Prepare() {
    if (m_prepared) {
        return;
    }
    m_prepared = true;
    QWidget* previous = nullptr;
    QWidget* first = nullptr;
    for (QWidget* control : m_controls) {
        // Radio buttons have click focus only, so they are skipped here and stay out of the tab
        // chain.
        if (control->focusPolicy() & Qt::TabFocus) {
            if (previous != nullptr) {
                setTabOrder(previous, control);
            } else {
                first = control;
            }
            previous = control;
        }
    }
    OnInitDialog();
    // The first edit field takes the focus with its text selected, so typing replaces it;
    // a dialog without one starts at its first tab stop.
    for (QWidget* control : m_controls) {
        auto* edit = qobject_cast<QLineEdit*>(control);
        if (edit != nullptr && edit->isEnabled() && !edit->isHidden()) {
            first = edit;
            edit->selectAll();
            break;
        }
    }
    if (first != nullptr) {
        first->setFocus(Qt::OtherFocusReason);
    }
    // A negative x leaves the placement to Qt, as does a dialog without an owner.
    if (m_templatePos.x() >= 0 && parentWidget() != nullptr) {
        const QRect place = MapDialogRect(DlgUnits{m_templatePos.x(), m_templatePos.y(), 0, 0});
        // Relative to the owner's client area, which begins below a main window's menu bar.
        QWidget* owner = parentWidget();
        QPoint origin(0, 0);
        if (auto* frame = qobject_cast<QMainWindow*>(owner)) {
            if (QWidget* menu = frame->menuWidget(); menu != nullptr && !menu->isHidden()) {
                // QRect's bottom() is the last row inside the rectangle, hence the 1: a menu bar
                // at 0 with a height of 21 has its bottom at 20, and the client area starts at 21.
                origin.setY(menu->geometry().bottom() + 1);
            }
        }
        move(owner->mapToGlobal(origin) + place.topLeft());
    }
}

int CDialogTemplate::DoModal() {
    Prepare();
    // Both are reset on each run, so a result from an earlier run cannot be returned again.
    m_closed = false;
    m_result = IDCANCEL;
    if (g_modalHook) {
        // The copy keeps the callable alive if the hook replaces or clears the global one while it
        // runs.
        const ModalHook hook = g_modalHook;
        hook(*this);
        // A hook that returns without closing the dialog counts as Cancel.
        return m_closed ? m_result : IDCANCEL;
    }
    exec();
    return m_closed ? m_result : IDCANCEL;
}

// Reduces any result code to IDOK or IDCANCEL before Qt ends the modal loop, so DoModal finds the
// result ready when exec() returns.
void CDialogTemplate::done(int result) {
    m_closed = true;
    m_result = result == QDialog::Accepted || result == IDOK ? IDOK : IDCANCEL;
    QDialog::done(m_result == IDOK ? QDialog::Accepted : QDialog::Rejected);
}

// Qt calls this for Esc and for the window's close button, so both take the same path as the
// Cancel button. OnCancel goes on to done(), not back to reject(), so the calls do not loop.
void CDialogTemplate::reject() {
    OnCancel();
}

// An override must call this version, or run UpdateData(false) itself, for the fields to receive
// their values.
void CDialogTemplate::OnInitDialog() {
    UpdateData(false);
}

// If the exchange returns false the dialog stays open, and the user can correct the entry.
void CDialogTemplate::OnOK() {
    if (UpdateData(true)) {
        done(IDOK);
    }
}

void CDialogTemplate::OnCancel() {
    done(IDCANCEL);
}

bool CDialogTemplate::DoDataExchange(bool) {
    return true;
}

bool CDialogTemplate::UpdateData(bool save) {
    return DoDataExchange(save);
}

// The message comes first; then the field gets the focus with its text selected, so typing
// replaces the rejected entry.
void CDialogTemplate::FailField(int id, const QString& prompt) {
    ShowMessageBox(this, prompt, QString::fromUtf8(kAppTitle), BoxIcon::Exclamation);
    if (QWidget* control = Item(id)) {
        control->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            edit->selectAll();
        }
    }
}

// An id without an edit field leaves value unchanged and still returns true, so it does not block
// OK. The other Ddx functions treat a missing control the same way.
bool CDialogTemplate::DdxText(bool save, int id, QString& value) {
    auto* edit = qobject_cast<QLineEdit*>(Item(id));
    if (edit == nullptr) {
        return true;
    }
    if (save) {
        value = edit->text();
    } else {
        edit->setText(value);
    }
    return true;
}

bool CDialogTemplate::DdxText(bool save, int id, std::string& value) {
    auto* edit = qobject_cast<QLineEdit*>(Item(id));
    if (edit == nullptr) {
        return true;
    }
    if (save) {
        // The string holds code page 1252 bytes, one per character, and is converted on the way in
        // and out.
        value = QStringToCp1252(edit->text());
    } else {
        edit->setText(Cp1252CStringToQString(value));
    }
    return true;
}

bool CDialogTemplate::DdxInt(bool save, int id, std::int16_t& value) {
    auto* edit = qobject_cast<QLineEdit*>(Item(id));
    if (edit == nullptr) {
        return true;
    }
    if (!save) {
        edit->setText(QString::number(value));
        return true;
    }
    // Parsing into a local keeps value unchanged when the text is rejected.
    std::int16_t parsed = 0;
    if (!ParseDdxInt16(QStringToCp1252(edit->text()), parsed)) {
        FailField(id, QStringLiteral("Please enter an integer."));
        return false;
    }
    value = parsed;
    return true;
}

// Checks only while saving, and both limits are allowed: with 1 to 10, the values 0 and 11 fail.
// It tests the value passed in, not the field, so it belongs after the DdxInt of the same id.
bool CDialogTemplate::DdvMinMaxInt(bool save, int id, int value, int minValue, int maxValue) {
    if (!save || (value >= minValue && value <= maxValue)) {
        return true;
    }
    FailField(
        id,
        QStringLiteral("Please enter an integer between %1 and %2.").arg(minValue).arg(maxValue));
    return false;
}

bool CDialogTemplate::DdvMaxChars(bool save, int id, const std::string& value, int maxChars) {
    if (!save || static_cast<int>(value.size()) <= maxChars) {
        return true;
    }
    FailField(id, QStringLiteral("Please enter no more than %1 characters.").arg(maxChars));
    return false;
}

// The index is the button's position in the group, not its id: in a group starting at 170, a
// checked button 172 gives 2. Saving with no button checked gives -1, and loading -1 clears the
// whole group.
bool CDialogTemplate::DdxRadio(bool save, int firstId, std::int16_t& index) {
    const auto it = m_groupOf.find(firstId);
    if (it == m_groupOf.end()) {
        return true;
    }
    const QList<QAbstractButton*> buttons = it->second->buttons();
    if (save) {
        index = -1;
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->isChecked()) {
                index = static_cast<std::int16_t>(i);
                break;
            }
        }
        return true;
    }
    // Clearing every button of an exclusive group needs the exclusivity lifted for a moment.
    it->second->setExclusive(false);
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        buttons[i]->setChecked(i == index);
    }
    it->second->setExclusive(true);
    return true;
}

} // namespace zandrel
