#pragma once

#include <QDialog>
#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace zandrel {

/// A control's place in a dialog template, in dialog units.
struct DlgUnits {
    int m_x = 0;
    int m_y = 0;
    int m_cx = 0;
    int m_cy = 0;
};

/// A modal dialog built from its template: controls placed in dialog units of the dialog font
/// (x pixels = units x average character width / 4, y pixels = units x character height / 8),
/// each with its template id, the tab order in template order, the default push button, and
/// the framework's data exchange with its English prompts. Button 1 is OK (data exchange, then
/// close), button 2 Cancel; Escape and the close box cancel as well.
class CDialogTemplate : public QDialog {
    Q_OBJECT

public:
    /// The control id of static texts and group boxes.
    static constexpr int kStaticId = -1;

    /// Runs instead of the modal loop while set (tests): it gets the prepared dialog and
    /// presses its buttons; whatever closes the dialog gives the result, else IDCANCEL.
    using ModalHook = std::function<void(CDialogTemplate&)>;

    /// parent null: the main window owns the dialog. cx, cy: client size in dialog units.
    CDialogTemplate(QWidget* parent, const QString& caption, int cx, int cy);
    ~CDialogTemplate() override;

    /// Runs the dialog modally. Returns IDOK or IDCANCEL.
    int DoModal();

    /// Loads the controls from the members once, sets tab order and focus; DoModal does it,
    /// the screenshots call it before showing the dialog without a modal loop.
    void Prepare();

    /// Returns the control with template id, or nullptr.
    QWidget* Item(int id) const;

    /// Clicks the push button id as the user would (tests, screenshots). Returns false if the
    /// dialog has no enabled push button of that id.
    bool ClickButton(int id);

    /// Returns the text of control id (empty when there is none).
    QString ItemText(int id) const;
    /// Sets the text of an edit control.
    void SetItemText(int id, const QString& text);

    /// Returns the pixel rectangle of a template rectangle.
    QRect MapDialogRect(const DlgUnits& units) const;

    /// Places the dialog at x, y dialog units from its owner's client area.
    void SetTemplatePos(int x, int y);

    /// The dialog font: 8-point "MS Sans Serif" or the closest sans serif font.
    static QFont DialogFont();

    static void SetModalHook(ModalHook hook);

    /// The ids of the controls in template order (static texts as kStaticId).
    std::vector<int> TemplateIds() const;
    /// The controls in template order.
    const std::vector<QWidget*>& Controls() const { return m_controls; }

protected:
    QPushButton* AddPushButton(int id, const QString& text, const DlgUnits& units,
                               bool isDefault = false);
    QLabel* AddStatic(const QString& text, const DlgUnits& units);
    /// The program icon at its natural size, placed at the template position.
    QLabel* AddIcon(const DlgUnits& units);
    QLineEdit* AddEdit(int id, const DlgUnits& units);
    QGroupBox* AddGroupBox(const QString& text, const DlgUnits& units);
    /// An automatic radio button; startsGroup opens a new group (following buttons join it).
    /// The radio buttons carry no tab stop.
    QRadioButton* AddRadio(int id, const QString& text, const DlgUnits& units, bool startsGroup);
    QListWidget* AddListBox(int id, const DlgUnits& units, bool verticalScroll);

    /// Before the dialog shows: loads the controls (UpdateData(false)).
    virtual void OnInitDialog();
    /// Button 1 and Enter on it: UpdateData(true), and closes with IDOK when that succeeds.
    virtual void OnOK();
    /// Button 2, Escape, the close box: closes with IDCANCEL.
    virtual void OnCancel();
    /// Moves values between the members and the controls (save: from the controls). Returns
    /// false at the first field that fails, its prompt shown and the focus on it.
    virtual bool DoDataExchange(bool save);
    /// Returns DoDataExchange(save).
    bool UpdateData(bool save);

    // Data exchange steps: each returns false after the prompt when the field fails.
    bool DdxText(bool save, int id, QString& value);
    /// Code page 1252 text; the control shows it up to its first NUL.
    bool DdxText(bool save, int id, std::string& value);
    /// The integer rule of the framework: blanks, sign, digits, blanks, within 16 bits.
    bool DdxInt(bool save, int id, std::int16_t& value);
    bool DdvMinMaxInt(bool save, int id, int value, int minValue, int maxValue);
    /// maxChars: the longest text accepted (code page 1252 characters).
    bool DdvMaxChars(bool save, int id, const std::string& value, int maxChars);
    /// index: the position of the checked button in the group that starts at firstId, -1 none.
    bool DdxRadio(bool save, int firstId, std::int16_t& index);

    /// Shows prompt with the application title and the exclamation icon, then puts the focus on
    /// control id with all its text selected.
    void FailField(int id, const QString& prompt);

    void done(int result) override;
    void reject() override;

private:
    void AddControl(int id, QWidget* control, const DlgUnits& units);

    std::vector<QWidget*> m_controls;
    std::vector<int> m_ids;
    std::map<int, QWidget*> m_byId;
    std::map<int, QButtonGroup*> m_groupOf; // first id of a group -> group
    QButtonGroup* m_currentGroup = nullptr;
    QSize m_charUnits;
    QPoint m_templatePos{-1, -1};
    bool m_prepared = false;
    bool m_closed = false;
    int m_result = 0;
};

} // namespace zandrel
