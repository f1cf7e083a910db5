#include "install/install_wnd.h"

#include "install/install_look.h"
#include "install/program_group.h"
#include "install/staged_files.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

namespace {
const QString kTitle = QStringLiteral("Installation von Zandrel");
const QString kProgramName = QStringLiteral("zandrel");
constexpr int kMaxTargetDir = 255;

// An open file descriptor that is closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    /// Closes now; returns 0 or the errno of a failed close.
    int Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int m_fd;
};

// Reads until the block is full or the file ends; returns the count or -1 (errno set).
ssize_t ReadBlock(int fd, char* buffer, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const ssize_t n = ::read(fd, buffer + total, size - total);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        total += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(total);
}

// Writes all of the block; returns the count written before a failure (errno set) or size.
std::size_t WriteBlock(int fd, const char* buffer, std::size_t size) {
    std::size_t total = 0;
    while (total < size) {
        const ssize_t n = ::write(fd, buffer + total, size - total);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            break;
        }
        total += static_cast<std::size_t>(n);
    }
    return total;
}

// Opens path without waiting for the other end of a FIFO; refuses anything but a regular
// file. Returns the descriptor, blocking again, or -1.
int OpenRegular(const char* path, int flags) {
    const int fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    return fd;
}

// The text of the box that ends a failed copy: the file and the system's message.
QString CopyErrorText(const QString& path, int error) {
    return QStringLiteral("E/A-Fehler bei ") + path + QStringLiteral(": ") +
           QString::fromLocal8Bit(std::strerror(error));
}

void Place(QWidget* w, int x, int y, int width, int height) {
    w->setGeometry(x, y, width, height);
}
} // namespace

TInstallWnd::TInstallWnd(InstallMessages* messages, QWidget* parent)
    : QDialog(parent), m_messages(messages != nullptr ? messages : &m_ownMessages) {
    setObjectName(QStringLiteral("InstallWnd"));
    // A dialog border without system menu, minimise or maximise box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(367, 226);

    QFont font;
    // The closest equivalents of the bold System font with its narrow letters come first.
    font.setFamilies({QStringLiteral("System"), QStringLiteral("Nimbus Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(13);
    font.setBold(true);
    setFont(font);

    // The whole light palette, so a disabled button looks disabled on any desktop.
    setPalette(InstallLook::Palette());
    setAutoFillBackground(true);

    Label2 = new QLabel(QStringLiteral("Zielverzeichnis"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Place(Label2, 40, 28, 101, 16);
    // Labels size themselves to their caption; where a host font is wider, the label grows.
    Label2->resize(std::max(101, Label2->sizeHint().width()), 16);

    Edit_ZielDir = new QLineEdit(this);
    Edit_ZielDir->setObjectName(QStringLiteral("Edit_ZielDir"));
    Place(Edit_ZielDir, 152, 24, 177, 24);
    // What the field shows is what is used: it takes no more than the target may hold.
    Edit_ZielDir->setMaxLength(kMaxTargetDir);

    CheckBox = new QCheckBox(QStringLiteral("Programmgruppe hinzufügen"), this);
    CheckBox->setObjectName(QStringLiteral("CheckBox"));
    CheckBox->setChecked(true);
    Place(CheckBox, 40, 72, 249, 17);

    Label_Meldung = new QLabel(this);
    Label_Meldung->setObjectName(QStringLiteral("Label_Meldung"));
    Place(Label_Meldung, 40, 112, 17, 16);

    Gauge = new QProgressBar(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    Gauge->setTextVisible(true);
    Gauge->setFormat(QStringLiteral("%p%"));
    Gauge->setAlignment(Qt::AlignCenter);
    QPalette bar = Gauge->palette();
    bar.setColor(QPalette::Highlight, QColor(0, 0, 255));
    bar.setColor(QPalette::HighlightedText, Qt::white);
    bar.setColor(QPalette::Base, Qt::white);
    Gauge->setPalette(bar);
    Place(Gauge, 40, 136, 289, 25);

    Btn_OK = new QPushButton(QStringLiteral("&Installieren"), this);
    Btn_OK->setObjectName(QStringLiteral("Btn_OK"));
    Btn_OK->setDefault(true);
    Place(Btn_OK, 40, 176, 113, 33);

    Btn_Cancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    Btn_Cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    Btn_Cancel->setAutoDefault(false);
    Place(Btn_Cancel, 224, 176, 105, 33);

    Label2->setFocusPolicy(Qt::NoFocus);
    Label_Meldung->setFocusPolicy(Qt::NoFocus);
    Gauge->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Edit_ZielDir, CheckBox);
    setTabOrder(CheckBox, Btn_OK);
    setTabOrder(Btn_OK, Btn_Cancel);
    Edit_ZielDir->setFocus();

    connect(Btn_OK, &QPushButton::clicked, this, &TInstallWnd::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TInstallWnd::Btn_CancelClick);

    FormCreate();
}

TInstallWnd::~TInstallWnd() = default;

void TInstallWnd::FormCreate() {
    setWindowTitle(kTitle);
    TargetDir = QDir::homePath() + QStringLiteral("/zandrel");
    FileTable = {{
        {QStringLiteral("mon535.hex"), 7552},
        {QStringLiteral("k8031.sfr"), 315},
        {QStringLiteral("k8032.sfr"), 390},
        {QStringLiteral("mon5124.hex"), 7564},
        {QStringLiteral("mon5148.hex"), 7564},
        {QStringLiteral("mon5196.hex"), 7572},
        {QStringLiteral("hinweise.wri"), 1953152},
        {QStringLiteral("k80535.sfr"), 615},
        {kProgramName, 119664},
        // Every further monitor image the build makes, after the nine of every installation.
        {QStringLiteral("mon5112.hex"), 6602},
        {QStringLiteral("mon5119.hex"), 6608},
        {QStringLiteral("mon5157.hex"), 6608},
        {QStringLiteral("mon5211.hex"), 6586},
        {},
    }};
    Edit_ZielDir->setText(TargetDir);
}

void TInstallWnd::Btn_OKClick() {
    // The gauge counts what is really copied: the sizes of the files on the medium; a
    // missing file keeps its size from the table, so the gauge ends short of 100 %.
    std::int64_t total = 0;
    for (const FileEntry& entry : FileTable) {
        if (entry.Name.isEmpty()) {
            break;
        }
        const QFileInfo source(entry.Name);
        total += source.isFile() ? source.size() : entry.Size;
    }
    TotalSize = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
    TargetDir = Edit_ZielDir->text();

    const QByteArray dir = QFile::encodeName(TargetDir);
    const bool dirCreated = ::mkdir(dir.constData(), 0777) == 0;
    if (!dirCreated) {
        struct stat st {};
        // Only an existing directory may be installed into; a file of that name would make
        // every copy fail.
        if (!dir.isEmpty() && ::stat(dir.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
            if (MessageDlg(
                    QStringLiteral("Verzeichnis ist schon vorhanden. Alte Dateien überschreiben?"),
                    InstallMessages::Kind::Confirmation,
                    InstallMessages::kOk | InstallMessages::kCancel) != InstallMessages::kOk) {
                return;
            }
        } else {
            MessageDlg(QStringLiteral("Verzeichnis kann nicht angelegt werden!"),
                       InstallMessages::Kind::Error, InstallMessages::kOk);
            return;
        }
    }

    Btn_Cancel->setEnabled(false);
    std::int64_t bytesCopied = 0;
    bool programInstalled = false;
    m_failedDestinations.clear();
    // Every file is written beside its final name first; only when all are written do they
    // replace the old ones, so an error leaves the old installation as it was.
    StagedFiles staged;
    m_staged = &staged;
    for (const FileEntry& entry : FileTable) {
        if (entry.Name.isEmpty()) {
            break;
        }
        SetMeldung(QStringLiteral("Datei kopieren: ") + entry.Name);
        const QString destination = TargetDir + QLatin1Char('/') + entry.Name;
        const int copied = CopyOneFile(entry.Name, destination, bytesCopied);
        if (copied == kIoError) {
            m_staged = nullptr;
            staged.Discard();
            if (dirCreated) {
                ::rmdir(dir.constData()); // only if empty: nothing of it was installed
            }
            m_messages->Show(this, InstallMessages::Kind::Error, kTitle, m_ioErrorText,
                             InstallMessages::kOk);
            // Nothing has changed: the user may close the form or try again.
            Btn_Cancel->setEnabled(true);
            return;
        }
        if (entry.Name == kProgramName && copied == kCopied) {
            programInstalled = true;
        }
    }
    m_staged = nullptr;
    const QString programPath = TargetDir + QLatin1Char('/') + kProgramName;
    for (const QByteArray& failed : staged.Commit()) {
        m_failedDestinations << QFile::decodeName(failed);
        programInstalled = programInstalled && QFile::decodeName(failed) != programPath;
    }
    // A failed installation is not reported as complete, and the menu gets no entry for a
    // program that is not there.
    QStringList failures;
    if (!m_failedDestinations.isEmpty()) {
        failures << QStringLiteral("Folgende Dateien konnten nicht angelegt werden:")
                 << m_failedDestinations;
    }
    if (CheckBox->isChecked()) {
        if (programInstalled) {
            CreateProgramGroup(QStringLiteral("Zandrel"), TargetDir);
        } else {
            failures << QStringLiteral("Keine Programmgruppe angelegt: ") + kProgramName +
                            QStringLiteral(" ist nicht installiert");
        }
    }
    if (failures.isEmpty()) {
        MessageDlg(QStringLiteral("Installation abgeschlossen"), InstallMessages::Kind::Information,
                   InstallMessages::kOk);
    } else {
        MessageDlg(QStringLiteral("Installation unvollständig. ") +
                       failures.join(QLatin1Char('\n')),
                   InstallMessages::Kind::Error, InstallMessages::kOk);
    }
    close();
}

void TInstallWnd::Btn_CancelClick() {
    close();
}

int TInstallWnd::CopyOneFile(const QString& source, const QString& destination,
                             std::int64_t& bytesCopied) {
    std::vector<char> buffer(kBlockSize);
    Fd in(OpenRegular(QFile::encodeName(source).constData(), O_RDONLY));
    struct stat st {};
    if (in.Get() < 0 || ::fstat(in.Get(), &st) != 0) {
        return kSourceMissing;
    }

    const QByteArray dest = QFile::encodeName(destination);
    struct stat existing {};
    if (::stat(dest.constData(), &existing) == 0 && existing.st_dev == st.st_dev &&
        existing.st_ino == st.st_ino) {
        // Installing into the medium itself: truncating the copy would destroy the source.
        bytesCopied += st.st_size;
        SetGauge(bytesCopied);
        return kCopied;
    }
    // On its own (not inside an installation) the file is staged and renamed at once.
    StagedFiles own;
    StagedFiles& staged = m_staged != nullptr ? *m_staged : own;
    Fd out(staged.Create(dest, st.st_mode & 0777));
    if (out.Get() < 0) {
        m_failedDestinations << destination;
        return kDestinationFailed;
    }

    for (;;) {
        const ssize_t nRead = ReadBlock(in.Get(), buffer.data(), buffer.size());
        if (nRead < 0) {
            m_ioErrorText = CopyErrorText(source, errno);
            return kIoError;
        }
        const std::size_t nWritten =
            WriteBlock(out.Get(), buffer.data(), static_cast<std::size_t>(nRead));
        const int writeError = errno;
        bytesCopied += static_cast<std::int64_t>(nWritten);
        SetGauge(bytesCopied);
        if (nWritten != static_cast<std::size_t>(nRead)) {
            // A short copy is a failed one, not a finished one.
            m_ioErrorText = CopyErrorText(destination, writeError);
            return kIoError;
        }
        if (nRead == 0) {
            break;
        }
    }

    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out.Get(), times);
    // A full disk may show only when the data reaches it.
    const int syncError = ::fsync(out.Get()) == 0 ? 0 : errno;
    if (const int error = out.Close(); error != 0 || syncError != 0) {
        m_ioErrorText = CopyErrorText(destination, syncError != 0 ? syncError : error);
        return kIoError;
    }
    if (&staged == &own && !own.Commit().isEmpty()) {
        m_failedDestinations << destination;
        return kDestinationFailed;
    }
    return kCopied;
}

bool TInstallWnd::CreateProgramGroup(const QString& group, const QString& directory) {
    if (!ProgramGroup::Write(group, QStringLiteral("Zandrel"), directory)) {
        MessageDlg(QStringLiteral("Kann Programmgruppe nicht anlegen!"),
                   InstallMessages::Kind::Error, InstallMessages::kOk);
        return false;
    }
    return true;
}

void TInstallWnd::keyPressEvent(QKeyEvent* event) {
    // The form has no cancel button in the dialog sense: Escape does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TInstallWnd::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_centred && parentWidget() == nullptr) {
        m_centred = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

int TInstallWnd::MessageDlg(const QString& text, InstallMessages::Kind kind, int buttons) {
    return m_messages->Show(this, kind, InstallMessages::CaptionOf(kind), text, buttons);
}

void TInstallWnd::SetGauge(std::int64_t bytesCopied) {
    const double percent =
        TotalSize > 0 ? static_cast<double>(bytesCopied) / TotalSize * 100.0 : 100.0;
    Gauge->setValue(static_cast<int>(std::clamp(std::lround(percent), 0L, 100L)));
    Gauge->repaint();
}

void TInstallWnd::SetMeldung(const QString& text) {
    Label_Meldung->setText(text);
    // The label sizes itself to its caption.
    Label_Meldung->resize(Label_Meldung->sizeHint().width(), Label_Meldung->height());
    Label_Meldung->repaint();
}

} // namespace zandrel
