#include "shot_context.h"

#include "frame/main_frame.h"
#include "ui/qt_message_boxes.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTextStream>

#include <vector>

namespace zandrel {

namespace {
std::vector<ShotEntry>& Registry() {
    static std::vector<ShotEntry> scenes;
    return scenes;
}

constexpr int kCaptionHeight = 20;
constexpr int kBorder = 3;

// A plain caption bar in the colours of the era, so that the caption shows in the picture.
QImage WithCaption(const QImage& client, const QString& caption) {
    // In the client's logical pixels, so that a scaled screen's picture is scaled as a whole.
    const qreal ratio = client.devicePixelRatio();
    const QSize logical = client.deviceIndependentSize().toSize();
    QImage image(
        QSize(logical.width() + 2 * kBorder, logical.height() + kCaptionHeight + 2 * kBorder) *
            ratio,
        QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(192, 192, 192));
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, logical.width() + 2 * kBorder - 1,
                     logical.height() + kCaptionHeight + 2 * kBorder - 1);
    const QRect bar(kBorder, kBorder, logical.width(), kCaptionHeight - 1);
    painter.fillRect(bar, QColor(0, 0, 128));
    QFont font = CDialogTemplate::DialogFont();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(bar, Qt::AlignCenter, caption);
    painter.drawImage(kBorder, kBorder + kCaptionHeight, client);
    return image;
}
} // namespace

ShotRegistrar::ShotRegistrar(const char* name, ShotScene scene) {
    Registry().push_back(ShotEntry{name, scene});
}

const std::vector<ShotEntry>& ShotScenes() {
    return Registry();
}

ShotContext::ShotContext(QString outDir) : m_outDir(std::move(outDir)) {
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    MessageBoxes::Install(this);
    CDialogTemplate::SetModalHook([this](CDialogTemplate& dialog) {
        if (m_dialogs.empty()) {
            ++m_problems;
            QTextStream(stderr) << "unannounced dialog: " << dialog.windowTitle() << "\n";
            return;
        }
        DialogStep step = std::move(m_dialogs.front());
        m_dialogs.pop_front();
        dialog.show();
        QApplication::processEvents();
        Save(&dialog, step.m_name);
        step.m_step(dialog);
    });
}

ShotContext::~ShotContext() {
    m_frame.reset();
    CDialogTemplate::SetModalHook({});
    MessageBoxes::Install(nullptr);
    QDir::setCurrent(m_previousDir);
}

int ShotContext::Finish() {
    for (const Expected& box : m_boxes) {
        QTextStream(stderr) << "announced box never came: " << box.m_name << "\n";
        ++m_problems;
    }
    for (const DialogStep& dialog : m_dialogs) {
        QTextStream(stderr) << "announced dialog never came: " << dialog.m_name << "\n";
        ++m_problems;
    }
    m_boxes.clear();
    m_dialogs.clear();
    return m_problems;
}

CMainFrame& ShotContext::Frame() {
    if (!m_frame) {
        m_frame = std::make_unique<CMainFrame>(m_line, m_clock);
        m_frame->SetProgramDir(m_dir.path().toStdString() + "/");
        m_frame->resize(640, 480);
        m_frame->show();
        QApplication::processEvents();
    }
    return *m_frame;
}

void ShotContext::Write(const QImage& image, const QString& name) {
    const QString path = m_outDir + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!image.save(path)) {
        ++m_problems;
        QTextStream(stderr) << "cannot write " << path << "\n";
        return;
    }
    ++m_saved;
}

void ShotContext::Save(QWidget* widget, const QString& name) {
    widget->repaint();
    QApplication::processEvents();
    Write(WithCaption(widget->grab().toImage(), widget->windowTitle()), name);
}

void ShotContext::SaveBare(QWidget* widget, const QString& name) {
    QApplication::processEvents();
    Write(widget->grab().toImage(), name);
}

void ShotContext::SaveWithPopup(QWidget* widget, QWidget* popup, QPoint at, const QString& name) {
    widget->repaint();
    QApplication::processEvents();
    QImage image = widget->grab().toImage();
    {
        QPainter painter(&image);
        painter.drawImage(at, popup->grab().toImage());
    }
    Write(WithCaption(image, widget->windowTitle()), name);
}

void ShotContext::NextBox(const QString& name, int answer) {
    m_boxes.push_back(Expected{name, answer});
}

void ShotContext::NextDialog(const QString& name, std::function<void(CDialogTemplate&)> step) {
    m_dialogs.push_back(DialogStep{name, std::move(step)});
}

int ShotContext::Show(const MessageBoxRequest& box) {
    Expected expected{QStringLiteral("unannounced_box_%1").arg(++m_unnamed), IDOK};
    if (!m_boxes.empty()) {
        expected = m_boxes.front();
        m_boxes.pop_front();
    } else {
        ++m_problems;
        QTextStream(stderr) << "unannounced box: " << box.m_text << "\n";
    }
    std::unique_ptr<QMessageBox> shown = QtMessageBoxes::Build(box);
    shown->show();
    QApplication::processEvents();
    Save(shown.get(), expected.m_name);
    shown->hide();
    if (box.m_buttons == BoxButtons::YesNo) {
        return expected.m_answer == IDYES ? IDYES : IDNO;
    }
    return IDOK;
}

} // namespace zandrel
