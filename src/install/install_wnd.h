#pragma once

#include "install/file_entry.h"
#include "install/install_messages.h"

#include <QDialog>
#include <QStringList>

#include <array>
#include <cstdint>

class QCheckBox;

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zandrel {

class StagedFiles;

/// The installer's one form: copies the program and its data files from the current
/// directory (the installation medium) into a target directory and adds a menu group.
class TInstallWnd : public QDialog {
    Q_OBJECT

public:
    /// messages: the dialog seam; nullptr uses the installer's own message boxes.
    explicit TInstallWnd(InstallMessages* messages = nullptr, QWidget* parent = nullptr);
    ~TInstallWnd() override;

    /// Results of CopyOneFile.
    static constexpr int kCopied = 1;
    static constexpr int kSourceMissing = 0;      // skipped without a message
    static constexpr int kDestinationFailed = -1; // listed after the copying
    static constexpr int kIoError = -2;           // the installation ends at once

    static constexpr std::int32_t kBlockSize = 32768;

    /// Copies source to destination in blocks of 32768 bytes, advancing bytesCopied and the
    /// gauge after every block, and gives the copy the source's time stamps.
    /// Returns kCopied, kSourceMissing, kDestinationFailed, or kIoError (text in IoErrorText).
    int CopyOneFile(const QString& source, const QString& destination, std::int64_t& bytesCopied);

    /// Writes the menu group with the item "Zandrel" for the program in directory; shows
    /// "Kann Programmgruppe nicht anlegen!" if it cannot. Returns true if written.
    bool CreateProgramGroup(const QString& group, const QString& directory);

    /// The system's message for the last kIoError of CopyOneFile.
    QString IoErrorText() const { return m_ioErrorText; }

    QString TargetDir;
    std::int32_t TotalSize = 0;
    std::array<FileEntry, 14> FileTable;

    QLabel* Label2 = nullptr;
    QLineEdit* Edit_ZielDir = nullptr;
    QCheckBox* CheckBox = nullptr;
    QLabel* Label_Meldung = nullptr;
    QProgressBar* Gauge = nullptr;
    QPushButton* Btn_OK = nullptr;
    QPushButton* Btn_Cancel = nullptr;

public slots:
    void FormCreate();
    void Btn_OKClick();
    void Btn_CancelClick();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int MessageDlg(const QString& text, InstallMessages::Kind kind, int buttons);
    void SetGauge(std::int64_t bytesCopied);
    void SetMeldung(const QString& text);

    InstallMessages m_ownMessages;
    InstallMessages* m_messages;
    QString m_ioErrorText;
    QStringList m_failedDestinations;
    StagedFiles* m_staged = nullptr; // the installation's new files while it runs
    bool m_centred = false;
};

} // namespace zandrel
