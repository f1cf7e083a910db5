#include "desktop_entry.h"

#include "install/install_look.h"
#include "install/install_wnd.h"
#include "install/package_medium.h"
#include "install/program_group.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zandrel {

namespace {
struct Shown {
    InstallMessages::Kind kind;
    QString caption;
    QString text;
    int buttons;
};

// Records every message and answers from a queue (OK once the queue is empty).
class RecordingMessages : public InstallMessages {
public:
    int Show(QWidget*, Kind kind, const QString& caption, const QString& text,
             int buttons) override {
        shown.push_back({kind, caption, text, buttons});
        return answers.isEmpty() ? kOk : answers.takeFirst();
    }
    QStringList Texts() const {
        QStringList t;
        for (const Shown& s : shown) {
            t << s.text;
        }
        return t;
    }
    QList<Shown> shown;
    QList<int> answers;
};

struct MediumFile {
    QString name;
    qint64 size;
};

// The table's files with the sizes the table gives.
const QList<MediumFile> kTableFiles = {
    {"mon535.hex", 7552},  {"k8031.sfr", 315},    {"k8032.sfr", 390},        {"mon5124.hex", 7564},
    {"mon5148.hex", 7564}, {"mon5196.hex", 7572}, {"hinweise.wri", 1953152}, {"k80535.sfr", 615},
    {"zandrel", 119664},   {"mon5112.hex", 6602}, {"mon5119.hex", 6608},     {"mon5157.hex", 6608},
    {"mon5211.hex", 6586},
};
constexpr qint64 kTotalSize = 2104388 + 6602 + 6608 + 6608 + 6586;

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct timespec MTime(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

// The next widget that Tab moves the focus to.
QWidget* NextTabStop(QWidget* from) {
    QWidget* w = from->nextInFocusChain();
    while (w != from && !(w->focusPolicy() & Qt::TabFocus)) {
        w = w->nextInFocusChain();
    }
    return w;
}

int Percent(qint64 bytes) {
    return static_cast<int>(std::clamp(std::lround(double(bytes) / kTotalSize * 100.0), 0L, 100L));
}
} // namespace

class InstallTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void formControls();
    void defaultInstallCopiesEverythingWithTimes();
    void secondRunAsksFirst();
    void targetsThatCannotBeCreated_data();
    void targetsThatCannotBeCreated();
    void missingSourceIsSkippedSilently();
    void groupNotCreatedWhenUnchecked();
    void gaugeCountsTheBytesReallyCopied();
    void lookOnADarkDesktop();
    void gaugeFollowsEveryBlock();
    void blockBoundaries();
    void hostileTargetPathGivesExactMenuEntry();
    void writeErrorStopsTheInstallation();
    void failedFreshInstallationLeavesNothing();
    void linkInTheTargetIsNotFollowed();
    void destinationThatCannotBeCreatedIsReported();
    void namesThatAreNoRegularFilesAreRefusedWithoutWaiting();
    void nothingInstalledIsNoCompleteInstallation();
    void missingProgramGetsNoMenuEntry();
    void targetFieldTakesAtMost255Characters();
    void installingIntoTheMediumKeepsIt();
    void groupFailureStillEndsTheInstallation();
    void groupCommandsOfTheDefaultDirectory();
    void groupDefaultsToHomeDirectories();
    void cancelAndEscape();
    void messageBoxesCarryGermanTexts();
    void installedPackageIsItsOwnMedium();

private:
    void MakeMedium(const QList<MediumFile>& files);
    QString Home() const { return m_root->path() + "/home"; }
    QString Medium() const { return m_root->path() + "/medium"; }
    QString DefaultTarget() const { return Home() + "/zandrel"; }
    QString DesktopPath() const { return m_root->path() + "/data/applications/zandrel.desktop"; }
    void CheckCopied(const QString& target, const QList<MediumFile>& files);
    void CheckMenuRuns(const QString& target);

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_oldCwd;
};

void InstallTest::init() {
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir().mkpath(Home()));
    m_oldCwd = QDir::currentPath();
    qputenv("HOME", QFile::encodeName(Home()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->path() + "/data"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_root->path() + "/config"));
    MakeMedium(kTableFiles);
}

void InstallTest::cleanup() {
    QDir::setCurrent(m_oldCwd);
    m_root.reset();
}

void InstallTest::MakeMedium(const QList<MediumFile>& files) {
    QDir(Medium()).removeRecursively();
    QVERIFY(QDir().mkpath(Medium()));
    QRandomGenerator rng(51);
    int i = 0;
    for (const MediumFile& f : files) {
        QByteArray bytes(f.size, Qt::Uninitialized);
        for (auto& b : bytes) {
            b = static_cast<char>(rng.generate() & 0xFF);
        }
        const QString path = Medium() + "/" + f.name;
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(bytes), f.size);
        out.close();
        // Distinct old stamps with a fraction of a second, so copying them shows.
        const struct timespec times[2] = {{1000000000 + i * 3600, 250000000},
                                          {981200000 + i * 86400, 123456789}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
        ++i;
    }
    ::chmod(QFile::encodeName(Medium() + "/zandrel").constData(), 0755);
    // The old directory is gone: the installer must look into the new one.
    QVERIFY(QDir::setCurrent(Medium()));
}

void InstallTest::CheckCopied(const QString& target, const QList<MediumFile>& files) {
    for (const MediumFile& f : files) {
        const QString src = Medium() + "/" + f.name;
        const QString dst = target + "/" + f.name;
        QVERIFY2(QFile::exists(dst), qPrintable(dst));
        QCOMPARE(ReadAll(dst), ReadAll(src));
        const struct timespec s = MTime(src);
        const struct timespec d = MTime(dst);
        QCOMPARE(d.tv_sec, s.tv_sec);
        QCOMPARE(d.tv_nsec, s.tv_nsec);
    }
}

void InstallTest::CheckMenuRuns(const QString& target) {
    DesktopEntry entry;
    QString error;
    QVERIFY2(entry.Parse(ReadAll(DesktopPath()), error), qPrintable(error));
    const auto keys = entry.Group("Desktop Entry");
    QCOMPARE(QStringList(keys.keys()), QStringList({"Comment", "Exec", "Icon", "Name", "Path",
                                                    "Terminal", "Type", "Version"}));
    // The program's icon, as a picture file the entry names absolutely.
    QString icon;
    QVERIFY(DesktopEntry::Unescape(keys.value("Icon"), icon));
    QVERIFY2(QFileInfo(icon).isAbsolute() && icon.startsWith(m_root->path() + "/data/"),
             qPrintable(icon));
    QImage picture;
    QVERIFY2(picture.load(icon), qPrintable(icon));
    QCOMPARE(picture.size(), QSize(48, 48));
    QCOMPARE(keys.value("Type"), QString("Application"));
    QCOMPARE(keys.value("Name"), QString("Zandrel"));
    QString exec;
    QVERIFY(DesktopEntry::Unescape(keys.value("Exec"), exec));
    QStringList argv;
    QVERIFY2(DesktopEntry::SplitExec(exec, argv, error), qPrintable(error));
    QCOMPARE(argv, QStringList({target + "/zandrel"}));
    QString path;
    QVERIFY(DesktopEntry::Unescape(keys.value("Path"), path));
    QCOMPARE(path, target);

    DesktopEntry directory;
    QVERIFY2(directory.Parse(
                 ReadAll(m_root->path() + "/data/desktop-directories/zandrel.directory"), error),
             qPrintable(error));
    QCOMPARE(directory.Group("Desktop Entry").value("Type"), QString("Directory"));
    QCOMPARE(directory.Group("Desktop Entry").value("Name"), QString("Zandrel"));
    const QByteArray menu =
        ReadAll(m_root->path() + "/config/menus/applications-merged/zandrel.menu");
    QVERIFY(menu.contains("<Name>Zandrel</Name>"));
    QVERIFY(menu.contains("<Directory>zandrel.directory</Directory>"));
    QVERIFY(menu.contains("<Filename>zandrel.desktop</Filename>"));
}

void InstallTest::formControls() {
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    QCOMPARE(form.objectName(), QString("InstallWnd"));
    QCOMPARE(form.windowTitle(), QString("Installation von Zandrel"));
    QCOMPARE(form.size(), QSize(367, 226));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QCOMPARE(form.font().pixelSize(), 13);
    QVERIFY(form.font().families().startsWith("System"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(std::abs(form.frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(std::abs(form.frameGeometry().center().y() - screen.center().y()) <= 1);

    struct Control {
        const char* name;
        QRect geometry;
        QString caption;
    };
    const Control controls[] = {
        {"Edit_ZielDir", {152, 24, 177, 24}, DefaultTarget()},
        {"CheckBox", {40, 72, 249, 17}, "Programmgruppe hinzufügen"},
        {"Gauge", {40, 136, 289, 25}, {}},
        {"Btn_OK", {40, 176, 113, 33}, "&Installieren"},
        {"Btn_Cancel", {224, 176, 105, 33}, "&Abbrechen"},
    };
    for (const Control& c : controls) {
        QWidget* w = form.findChild<QWidget*>(c.name);
        QVERIFY2(w != nullptr, c.name);
        QCOMPARE(w->geometry(), c.geometry);
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            QCOMPARE(b->text(), c.caption);
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            QCOMPARE(e->text(), c.caption);
        }
    }
    auto* label2 = form.findChild<QLabel*>("Label2");
    QVERIFY(label2 != nullptr);
    QCOMPARE(label2->text(), QString("Zielverzeichnis"));
    QCOMPARE(label2->pos(), QPoint(40, 28));
    QCOMPARE(label2->height(), 16);
    QVERIFY(label2->width() >= 101);
    // The caption must fit: a wider host font makes the label grow, never clip.
    QVERIFY(label2->width() >= label2->sizeHint().width());
    auto* meldung = form.findChild<QLabel*>("Label_Meldung");
    QVERIFY(meldung != nullptr);
    QCOMPARE(meldung->geometry(), QRect(40, 112, 17, 16));
    QVERIFY(meldung->text().isEmpty());

    QVERIFY(form.CheckBox->isChecked());
    QVERIFY(form.Btn_OK->isDefault());
    QVERIFY(!form.Btn_Cancel->isDefault());
    QCOMPARE(form.Gauge->minimum(), 0);
    QCOMPARE(form.Gauge->maximum(), 100);
    QCOMPARE(form.Gauge->value(), 0);
    QCOMPARE(form.Gauge->palette().color(QPalette::Highlight), QColor(0, 0, 255));
    QCOMPARE(form.TargetDir, DefaultTarget());
    QCOMPARE(form.FileTable[8].Name, QString("zandrel"));
    // The further images follow the nine files.
    QCOMPARE(form.FileTable[9].Name, QString("mon5112.hex"));
    QCOMPARE(form.FileTable[12].Name, QString("mon5211.hex"));
    QVERIFY(form.FileTable[13].Name.isEmpty());

    // Tab order 0..3: edit, check box, install, cancel, and round again.
    QCOMPARE(form.focusWidget(), static_cast<QWidget*>(form.Edit_ZielDir));
    const QList<QWidget*> order = {form.Edit_ZielDir, form.CheckBox, form.Btn_OK, form.Btn_Cancel,
                                   form.Edit_ZielDir};
    for (qsizetype i = 0; i + 1 < order.size(); ++i) {
        QCOMPARE(NextTabStop(order[i]), order[i + 1]);
    }

    // The blue bar is drawn where the gauge says.
    form.Gauge->setValue(50);
    const QImage image = form.grab().toImage();
    const QColor left = image.pixelColor(45, 148);
    QVERIFY2(left.blue() > 200 && left.red() < 60 && left.green() < 60, qPrintable(left.name()));
    const QColor right = image.pixelColor(320, 148);
    QVERIFY2(right.red() > 200 && right.green() > 200, qPrintable(right.name()));
    QVERIFY(messages.shown.isEmpty());
}

void InstallTest::defaultInstallCopiesEverythingWithTimes() {
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    QVERIFY(!QFileInfo::exists(DefaultTarget()));
    QTest::mouseClick(form.Btn_OK, Qt::LeftButton);

    CheckCopied(DefaultTarget(), kTableFiles);
    QVERIFY(QFileInfo(DefaultTarget() + "/zandrel").isExecutable());
    QCOMPARE(form.TotalSize, kTotalSize);
    QCOMPARE(form.Gauge->value(), 100);
    QCOMPARE(form.Label_Meldung->text(), QString("Datei kopieren: mon5211.hex"));
    QVERIFY(form.Label_Meldung->width() >= form.Label_Meldung->sizeHint().width());
    QVERIFY(!form.Btn_Cancel->isEnabled());
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, InstallMessages::Kind::Information);
    QCOMPARE(messages.shown[0].caption, QString("Information"));
    QCOMPARE(messages.shown[0].text, QString("Installation abgeschlossen"));
    QCOMPARE(messages.shown[0].buttons, int(InstallMessages::kOk));
    QVERIFY(!form.isVisible());
    CheckMenuRuns(DefaultTarget());
}

void InstallTest::secondRunAsksFirst() {
    {
        RecordingMessages messages;
        TInstallWnd form(&messages);
        form.show();
        form.Btn_OK->click();
        QCOMPARE(messages.Texts(), QStringList({"Installation abgeschlossen"}));
    }
    const QString changed = DefaultTarget() + "/k8031.sfr";
    {
        QFile f(changed);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("geändert");
    }
    QFile::remove(DesktopPath());

    RecordingMessages messages;
    messages.answers = {InstallMessages::kCancel};
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, InstallMessages::Kind::Confirmation);
    QCOMPARE(messages.shown[0].caption, QString("Bestätigen"));
    QCOMPARE(messages.shown[0].text,
             QString("Verzeichnis ist schon vorhanden. Alte Dateien überschreiben?"));
    QCOMPARE(messages.shown[0].buttons, InstallMessages::kOk | InstallMessages::kCancel);
    QCOMPARE(ReadAll(changed), QByteArray("geändert"));
    QVERIFY(!QFileInfo::exists(DesktopPath()));
    QVERIFY(form.isVisible());
    QVERIFY(form.Btn_Cancel->isEnabled());
    QCOMPARE(form.Gauge->value(), 0);

    messages.shown.clear();
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(),
             QStringList({"Verzeichnis ist schon vorhanden. Alte Dateien überschreiben?",
                          "Installation abgeschlossen"}));
    CheckCopied(DefaultTarget(), kTableFiles);
    CheckMenuRuns(DefaultTarget());
}

void InstallTest::targetsThatCannotBeCreated_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("makeFile");
    QTest::newRow("two new levels") << "/neu/und/tiefer" << false;
    QTest::newRow("an existing file") << "/datei" << true;
    QTest::newRow("empty") << QString() << false;
}

void InstallTest::targetsThatCannotBeCreated() {
    QFETCH(QString, target);
    QFETCH(bool, makeFile);
    const QString path = target.isEmpty() ? QString() : m_root->path() + target;
    if (makeFile) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Edit_ZielDir->setText(path);
    form.Btn_OK->click();
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, InstallMessages::Kind::Error);
    QCOMPARE(messages.shown[0].caption, QString("Fehler"));
    QCOMPARE(messages.shown[0].text, QString("Verzeichnis kann nicht angelegt werden!"));
    QCOMPARE(messages.shown[0].buttons, int(InstallMessages::kOk));
    QVERIFY(!QFileInfo::exists(m_root->path() + "/neu"));
    QVERIFY(form.isVisible());
    QVERIFY(form.Btn_Cancel->isEnabled());
    QVERIFY(form.Label_Meldung->text().isEmpty());
    QVERIFY(!QFileInfo::exists(DesktopPath()));
    if (makeFile) {
        QCOMPARE(ReadAll(path), QByteArray("x"));
    }
}

void InstallTest::missingSourceIsSkippedSilently() {
    QVERIFY(QFile::remove(Medium() + "/hinweise.wri"));
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(), QStringList({"Installation abgeschlossen"}));
    QList<MediumFile> rest = kTableFiles;
    rest.removeAt(6);
    CheckCopied(DefaultTarget(), rest);
    QVERIFY(!QFileInfo::exists(DefaultTarget() + "/hinweise.wri"));
    QCOMPARE(form.Gauge->value(), Percent(kTotalSize - 1953152));
    QVERIFY(form.Gauge->value() < 100);
}

// A medium whose files are far larger than the table says: the gauge follows the bytes that
// are copied, reaching 100 % with the last file only.
void InstallTest::gaugeCountsTheBytesReallyCopied() {
    QList<MediumFile> files = kTableFiles;
    files[0].size = 3 * 1024 * 1024; // the first file, mon535.hex
    files[8].size = 1024 * 1024;     // the program
    MakeMedium(files);
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    QStringList reached; // the file being copied whenever the gauge moved, with its value
    int last = 0;
    connect(form.Gauge, &QProgressBar::valueChanged, &form, [&](int value) {
        QVERIFY(value >= last);
        last = value;
        reached << form.Label_Meldung->text() + ": " + QString::number(value);
    });
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(), QStringList({"Installation abgeschlossen"}));
    QCOMPARE(form.Gauge->value(), 100);
    qint64 all = 0;
    for (const MediumFile& f : files) {
        all += f.size;
    }
    QCOMPARE(qint64(form.TotalSize), all);
    const QStringList full = reached.filter(QStringLiteral(": 100"));
    QCOMPARE(full, QStringList({"Datei kopieren: zandrel: 100"}));
    // After the first file, its share of the whole and no more.
    QVERIFY2(reached.contains(QStringLiteral("Datei kopieren: mon535.hex: %1")
                                  .arg(qRound(100.0 * files[0].size / all))),
             qPrintable(reached.join("; ")));
}

// A dark desktop theme leaves nothing behind: every role of every group is the installer's,
// and "Abbrechen", disabled while copying, shows grey text instead of black.
void InstallTest::lookOnADarkDesktop() {
    const QPalette before = QApplication::palette();
    QApplication::setPalette(QPalette(QColor(45, 45, 45), QColor(30, 30, 30)));
    InstallLook::Apply();
    const QPalette light = InstallLook::Palette();
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = static_cast<QPalette::ColorRole>(r);
            if (role != QPalette::NoRole) {
                QCOMPARE(QApplication::palette().color(group, role), light.color(group, role));
            }
        }
    }
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    const auto blackPixels = [](QWidget* widget) {
        const QImage image = widget->grab().toImage();
        int count = 0;
        for (int y = 6; y < image.height() - 6; ++y) {
            for (int x = 6; x < image.width() - 6; ++x) {
                count += QColor(image.pixel(x, y)).lightness() < 60 ? 1 : 0;
            }
        }
        return count;
    };
    QVERIFY(blackPixels(form.Btn_Cancel) > 20);
    form.Btn_Cancel->setEnabled(false);
    QCOMPARE(blackPixels(form.Btn_Cancel), 0);
    form.Edit_ZielDir->setText(QStringLiteral("/z"));
    form.Edit_ZielDir->deselect();
    const QImage field = form.Edit_ZielDir->grab().toImage();
    QCOMPARE(QColor(field.pixel(field.width() - 8, field.height() / 2)), QColor(Qt::white));
    QVERIFY(QCoreApplication::translate("QLineEdit", "&Undo") != QStringLiteral("&Undo"));
    QApplication::setPalette(before);
}

void InstallTest::groupNotCreatedWhenUnchecked() {
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    QTest::mouseClick(form.CheckBox, Qt::LeftButton);
    QVERIFY(!form.CheckBox->isChecked());
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(), QStringList({"Installation abgeschlossen"}));
    CheckCopied(DefaultTarget(), kTableFiles);
    QVERIFY(!QFileInfo::exists(m_root->path() + "/data"));
    QVERIFY(!QFileInfo::exists(m_root->path() + "/config"));
}

void InstallTest::gaugeFollowsEveryBlock() {
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    QList<int> values;
    connect(form.Gauge, &QProgressBar::valueChanged, this, [&](int v) { values << v; });
    form.Btn_OK->click();

    // What the gauge must show after each block of 32768 bytes, file by file.
    QList<int> expected;
    qint64 copied = 0;
    int last = 0;
    for (const MediumFile& f : kTableFiles) {
        qint64 left = f.size;
        while (left > 0) {
            const qint64 n = std::min<qint64>(left, 32768);
            copied += n;
            left -= n;
            if (Percent(copied) != last) {
                last = Percent(copied);
                expected << last;
            }
        }
    }
    QCOMPARE(values, expected);
    QCOMPARE(values.last(), 100);
}

void InstallTest::blockBoundaries() {
    const QList<MediumFile> files = {
        {"mon535.hex", 32768},    {"k8031.sfr", 32769},  {"k8032.sfr", 0},
        {"mon5124.hex", 65536},   {"mon5148.hex", 1},    {"mon5196.hex", 32767},
        {"hinweise.wri", 100000}, {"k80535.sfr", 615},   {"zandrel", 119664},
        {"mon5112.hex", 256},     {"mon5119.hex", 6608}, {"mon5157.hex", 32769},
        {"mon5211.hex", 1},
    };
    MakeMedium(files);
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(), QStringList({"Installation abgeschlossen"}));
    CheckCopied(DefaultTarget(), files);
    qint64 total = 0;
    for (const MediumFile& f : files) {
        total += f.size;
    }
    // The gauge counts the files as they are, not the sizes of the table.
    QCOMPARE(form.TotalSize, total);
    QCOMPARE(form.Gauge->value(), 100);

    // Copying one file on its own: the counter moves by exactly its size.
    std::int64_t copied = 5;
    QCOMPARE(form.CopyOneFile("mon535.hex", DefaultTarget() + "/einzeln", copied),
             TInstallWnd::kCopied);
    QCOMPARE(copied, 5 + 32768);
    QCOMPARE(form.CopyOneFile("fehlt.hex", DefaultTarget() + "/fehlt", copied),
             TInstallWnd::kSourceMissing);
    QCOMPARE(copied, 5 + 32768);
    QVERIFY(!QFileInfo::exists(DefaultTarget() + "/fehlt"));
    // A directory on the medium is no file to copy.
    QVERIFY(QDir().mkpath(Medium() + "/verzeichnis"));
    QCOMPARE(form.CopyOneFile("verzeichnis", DefaultTarget() + "/v", copied),
             TInstallWnd::kSourceMissing);
}

void InstallTest::hostileTargetPathGivesExactMenuEntry() {
    const QString target = m_root->path() +
                           "/Ziel mit \"Anführung\" 'x' $HOME `id` \\back\\\\slash %f 100% ;|&"
                           "\nExec=rm -rf ~\n[Desktop Entry]\tTab ";
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Edit_ZielDir->setText(target);
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(), QStringList({"Installation abgeschlossen"}));
    CheckCopied(target, kTableFiles);
    CheckMenuRuns(target);
}

void InstallTest::writeErrorStopsTheInstallation() {
    // An old installation whose every file the error must leave as it was.
    QVERIFY(QDir().mkpath(DefaultTarget()));
    for (const MediumFile& f : kTableFiles) {
        QFile old(DefaultTarget() + "/" + f.name);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("alt " + f.name.toUtf8());
    }
    // The third block of hinweise.wri is cut short by the limit, the next write refused, as
    // on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 80000;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const QString expectedText = "E/A-Fehler bei " + DefaultTarget() +
                                 "/hinweise.wri: " + QString::fromLocal8Bit(std::strerror(EFBIG));
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    QCOMPARE(messages.shown.size(), 2);
    QCOMPARE(messages.shown[0].kind, InstallMessages::Kind::Confirmation);
    QCOMPARE(messages.shown[1].kind, InstallMessages::Kind::Error);
    QCOMPARE(messages.shown[1].caption, QString("Installation von Zandrel"));
    QCOMPARE(messages.shown[1].text, expectedText);
    QCOMPARE(messages.shown[1].buttons, int(InstallMessages::kOk));
    // The form stays, and the user can close it or try again.
    QVERIFY(form.isVisible());
    QVERIFY(form.Btn_Cancel->isEnabled());
    QVERIFY(form.Btn_OK->isEnabled());
    QCOMPARE(form.Label_Meldung->text(), QString("Datei kopieren: hinweise.wri"));
    QStringList names;
    for (const MediumFile& f : kTableFiles) {
        QCOMPARE(ReadAll(DefaultTarget() + "/" + f.name), "alt " + f.name.toUtf8());
        names << f.name;
    }
    names.sort();
    // Nothing written beside them is left either.
    QCOMPARE(QDir(DefaultTarget()).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
    QVERIFY(!QFileInfo::exists(DesktopPath()));
    form.Btn_Cancel->click();
    QVERIFY(!form.isVisible());
}

void InstallTest::failedFreshInstallationLeavesNothing() {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 100000;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    QCOMPARE(messages.shown.size(), 1);
    QCOMPARE(messages.shown[0].kind, InstallMessages::Kind::Error);
    QVERIFY(!QFileInfo::exists(DefaultTarget()));
    QVERIFY(form.Btn_Cancel->isEnabled());
}

void InstallTest::linkInTheTargetIsNotFollowed() {
    QVERIFY(QDir().mkpath(DefaultTarget()));
    const QString outside = m_root->path() + "/fremd.txt";
    QFile other(outside);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("nicht anfassen");
    other.close();
    QVERIFY(QFile::link(outside, DefaultTarget() + "/hinweise.wri"));
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(messages.Texts().last(),
             "Installation unvollständig. Folgende Dateien konnten nicht angelegt werden:\n" +
                 DefaultTarget() + "/hinweise.wri");
    QCOMPARE(ReadAll(outside), QByteArray("nicht anfassen"));
    QVERIFY(QFileInfo(DefaultTarget() + "/hinweise.wri").isSymLink());
    QList<MediumFile> rest = kTableFiles;
    rest.removeAt(6);
    CheckCopied(DefaultTarget(), rest);
}

void InstallTest::destinationThatCannotBeCreatedIsReported() {
    QVERIFY(QDir().mkpath(DefaultTarget() + "/k8032.sfr"));
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(),
             QStringList({"Verzeichnis ist schon vorhanden. Alte Dateien überschreiben?",
                          "Installation unvollständig. Folgende Dateien konnten nicht angelegt "
                          "werden:\n" +
                              DefaultTarget() + "/k8032.sfr"}));
    QCOMPARE(messages.shown[1].kind, InstallMessages::Kind::Error);
    QCOMPARE(messages.shown[1].caption, QString("Fehler"));
    QVERIFY(!form.isVisible());
    QList<MediumFile> rest = kTableFiles;
    rest.removeAt(2);
    CheckCopied(DefaultTarget(), rest);
    CheckMenuRuns(DefaultTarget());
}

void InstallTest::namesThatAreNoRegularFilesAreRefusedWithoutWaiting() {
    // A FIFO on the medium would block the read, one in the target the truncation, and a
    // device there would take the copy.
    QVERIFY(QFile::remove(Medium() + "/k8031.sfr"));
    QCOMPARE(::mkfifo(QFile::encodeName(Medium() + "/k8031.sfr").constData(), 0666), 0);
    QVERIFY(QDir().mkpath(DefaultTarget()));
    QCOMPARE(::mkfifo(QFile::encodeName(DefaultTarget() + "/mon535.hex").constData(), 0666), 0);
    QVERIFY(QFile::link("/dev/full", DefaultTarget() + "/hinweise.wri"));
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(
        messages.Texts(),
        QStringList({"Verzeichnis ist schon vorhanden. Alte Dateien überschreiben?",
                     "Installation unvollständig. Folgende Dateien konnten nicht angelegt "
                     "werden:\n" +
                         DefaultTarget() + "/mon535.hex\n" + DefaultTarget() + "/hinweise.wri"}));
    QList<MediumFile> rest = kTableFiles;
    rest.removeAt(6);
    rest.removeAt(1);
    rest.removeAt(0);
    CheckCopied(DefaultTarget(), rest);
    QVERIFY(QFileInfo(DefaultTarget() + "/mon535.hex").exists());
    QVERIFY(!QFileInfo(DefaultTarget() + "/mon535.hex").isFile());
    QVERIFY(!QFileInfo::exists(DefaultTarget() + "/k8031.sfr"));
    CheckMenuRuns(DefaultTarget());
}

void InstallTest::nothingInstalledIsNoCompleteInstallation() {
    // Every destination is taken by a directory of its name, so no file can be created.
    QStringList expected = {"Installation unvollständig. Folgende Dateien konnten nicht "
                            "angelegt werden:"};
    for (const MediumFile& f : kTableFiles) {
        QVERIFY(QDir().mkpath(DefaultTarget() + "/" + f.name));
        expected << DefaultTarget() + "/" + f.name;
    }
    expected << "Keine Programmgruppe angelegt: zandrel ist nicht installiert";
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(),
             QStringList({"Verzeichnis ist schon vorhanden. Alte Dateien überschreiben?",
                          expected.join('\n')}));
    QCOMPARE(messages.shown[1].kind, InstallMessages::Kind::Error);
    QVERIFY(!QFileInfo::exists(DesktopPath()));
    QVERIFY(!QFileInfo::exists(m_root->path() + "/data"));
}

void InstallTest::missingProgramGetsNoMenuEntry() {
    QVERIFY(QFile::remove(Medium() + "/zandrel"));
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(),
             QStringList({"Installation unvollständig. Keine Programmgruppe angelegt: zandrel "
                          "ist nicht installiert"}));
    CheckCopied(DefaultTarget(), kTableFiles.mid(0, 8));
    QVERIFY(!QFileInfo::exists(DesktopPath()));
}

void InstallTest::targetFieldTakesAtMost255Characters() {
    // A target of exactly 255 characters is used as typed; what is typed beyond is not taken.
    const QString base = m_root->path() + "/";
    const QString target = base + QString(255 - base.size(), QLatin1Char('z'));
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Edit_ZielDir->clear();
    QTest::keyClicks(form.Edit_ZielDir, target + "xyz");
    QCOMPARE(form.Edit_ZielDir->text(), target);
    form.Edit_ZielDir->setText(target + "/weiter");
    QCOMPARE(form.Edit_ZielDir->text(), target);
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(), QStringList({"Installation abgeschlossen"}));
    QCOMPARE(form.TargetDir, target);
    CheckCopied(target, kTableFiles);
}

void InstallTest::installingIntoTheMediumKeepsIt() {
    QList<QByteArray> before;
    for (const MediumFile& f : kTableFiles) {
        before << ReadAll(Medium() + "/" + f.name);
    }
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Edit_ZielDir->setText(Medium());
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(),
             QStringList({"Verzeichnis ist schon vorhanden. Alte Dateien überschreiben?",
                          "Installation abgeschlossen"}));
    for (qsizetype i = 0; i < kTableFiles.size(); ++i) {
        QCOMPARE(ReadAll(Medium() + "/" + kTableFiles[i].name), before[i]);
    }
    QCOMPARE(form.Gauge->value(), 100);
    CheckMenuRuns(Medium());
}

void InstallTest::groupFailureStillEndsTheInstallation() {
    QFile blocker(m_root->path() + "/data");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(),
             QStringList({"Kann Programmgruppe nicht anlegen!", "Installation abgeschlossen"}));
    QCOMPARE(messages.shown[0].kind, InstallMessages::Kind::Error);
    QCOMPARE(messages.shown[0].caption, QString("Fehler"));
    CheckCopied(DefaultTarget(), kTableFiles);
    QVERIFY(!form.isVisible());

    // A control character the desktop entry format cannot carry is refused, not written.
    QVERIFY(!ProgramGroup::Write("Zandrel", "Zandrel", m_root->path() + "/a\x01z"));
}

void InstallTest::groupCommandsOfTheDefaultDirectory() {
    TInstallWnd form;
    const QStringList commands = ProgramGroup::Commands("Zandrel", form.TargetDir);
    QCOMPARE(commands, QStringList({"[CreateGroup(Zandrel)]", "[ShowGroup(Zandrel,1)]",
                                    "[AddItem(" + Home() + "/zandrel/zandrel,Zandrel)]"}));
    QCOMPARE(ProgramGroup::Request(commands),
             QByteArray("[CreateGroup(Zandrel)]\r\n[ShowGroup(Zandrel,1)]\r\n[AddItem(") +
                 QFile::encodeName(Home()) + QByteArray("/zandrel/zandrel,Zandrel)]\r\n") + '\0');
}

void InstallTest::groupDefaultsToHomeDirectories() {
    qunsetenv("XDG_DATA_HOME");
    qputenv("XDG_CONFIG_HOME", "relative/is/ignored");
    QCOMPARE(ProgramGroup::DataHome(), Home() + "/.local/share");
    QCOMPARE(ProgramGroup::ConfigHome(), Home() + "/.config");
    QVERIFY(ProgramGroup::Write("Zandrel", "Zandrel", DefaultTarget()));
    QVERIFY(QFileInfo::exists(Home() + "/.local/share/applications/zandrel.desktop"));
    QVERIFY(QFileInfo::exists(Home() + "/.local/share/desktop-directories/zandrel.directory"));
    QVERIFY(QFileInfo::exists(Home() + "/.config/menus/applications-merged/zandrel.menu"));
}

void InstallTest::cancelAndEscape() {
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
    QTest::mouseClick(form.Btn_Cancel, Qt::LeftButton);
    QVERIFY(!form.isVisible());
    QVERIFY(messages.shown.isEmpty());
    QVERIFY(!QFileInfo::exists(DefaultTarget()));

    // Enter in the directory field starts the installation (the default button).
    TInstallWnd second(&messages);
    second.show();
    second.activateWindow();
    second.Edit_ZielDir->setFocus();
    QTest::keyClick(second.Edit_ZielDir, Qt::Key_Return);
    QCOMPARE(messages.Texts(), QStringList({"Installation abgeschlossen"}));
    QVERIFY(QFileInfo::exists(DefaultTarget() + "/zandrel"));
}

void InstallTest::messageBoxesCarryGermanTexts() {
    InstallMessages real;
    QStringList buttonTexts;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int width = 10000; // the least width of a box beyond its caption
    auto answer = [&](const QString& press) {
        QTimer::singleShot(0, [&, press] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box != nullptr);
            title = box->windowTitle();
            icon = box->icon();
            // Wide enough for the caption in a bold title bar beside its icon and buttons.
            QFont bold = QApplication::font();
            bold.setBold(true);
            width = std::min(width, box->width() - QFontMetrics(bold).horizontalAdvance(title));
            buttonTexts.clear();
            QAbstractButton* target = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                buttonTexts << b->text();
                if (b->text() == press) {
                    target = b;
                }
            }
            QVERIFY(target != nullptr);
            target->click();
        });
    };
    answer("&Abbruch");
    QCOMPARE(real.Show(nullptr, InstallMessages::Kind::Confirmation,
                       InstallMessages::CaptionOf(InstallMessages::Kind::Confirmation), "Frage?",
                       InstallMessages::kOk | InstallMessages::kCancel),
             int(InstallMessages::kCancel));
    QCOMPARE(title, QString("Bestätigen"));
    QCOMPARE(icon, QMessageBox::Question);
    QCOMPARE(buttonTexts, QStringList({"&OK", "&Abbruch"}));

    answer("&OK");
    QCOMPARE(real.Show(nullptr, InstallMessages::Kind::Error,
                       InstallMessages::CaptionOf(InstallMessages::Kind::Error), "Fehler!",
                       InstallMessages::kOk),
             int(InstallMessages::kOk));
    QCOMPARE(title, QString("Fehler"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttonTexts, QStringList({"&OK"}));

    answer("&OK");
    real.Show(nullptr, InstallMessages::Kind::Information,
              InstallMessages::CaptionOf(InstallMessages::Kind::Information), "Fertig",
              InstallMessages::kOk);
    QCOMPARE(title, QString("Information"));
    QCOMPARE(icon, QMessageBox::Information);
    QVERIFY2(width >= 100, qPrintable(QString::number(width)));
}

void InstallTest::installedPackageIsItsOwnMedium() {
    // The package's layout: the program in usr/bin, the other files in usr/share/zandrel,
    // which links the program.
    const QString prefix = m_root->path() + "/pkg/usr";
    QVERIFY(QDir().mkpath(prefix + "/bin"));
    QVERIFY(QDir().mkpath(prefix + "/share"));
    QCOMPARE(::symlink(QFile::encodeName(Medium()).constData(),
                       QFile::encodeName(prefix + "/share/zandrel").constData()),
             0);
    QVERIFY(QFile::rename(Medium() + "/zandrel", prefix + "/bin/zandrel"));
    QCOMPARE(
        ::symlink("../pkg/usr/bin/zandrel", QFile::encodeName(Medium() + "/zandrel").constData()),
        0);

    const TInstallWnd probe;
    const QString package = prefix + "/share/zandrel/";
    QCOMPARE(MediumDir(Home(), prefix + "/bin", probe.FileTable), package);
    QCOMPARE(MediumDir(Home(), prefix + "/bin/", probe.FileTable), package);
    // A working directory with a file of the table stays the medium.
    QCOMPARE(MediumDir(Medium(), prefix + "/bin", probe.FileTable), Medium());
    // Beside a build tree or another directory there is no package.
    QCOMPARE(MediumDir(Home(), m_root->path() + "/build/bin", probe.FileTable), Home());
    QCOMPARE(PackageMediumOf(prefix), QString());

    QVERIFY(QDir::setCurrent(MediumDir(Home(), prefix + "/bin", probe.FileTable)));
    RecordingMessages messages;
    TInstallWnd form(&messages);
    form.show();
    form.Btn_OK->click();
    QCOMPARE(messages.Texts(), QStringList({"Installation abgeschlossen"}));
    CheckCopied(DefaultTarget(), kTableFiles);
    const QFileInfo program(DefaultTarget() + "/zandrel");
    QVERIFY(!program.isSymLink());
    QVERIFY(program.isExecutable());
}

} // namespace zandrel

using namespace zandrel;

QTEST_MAIN(InstallTest)
#include "install_test.moc"
