#include "frame_fixture.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace zandrel {

FrameFixture::FrameFixture() {
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(m_work.path());
}

FrameFixture::~FrameFixture() {
    m_frame.reset();
    QDir::setCurrent(m_previousDir);
}

void FrameFixture::WriteWorkingConfig(const QByteArray& bytes) {
    QFile file(m_work.filePath(QStringLiteral("zandrel.cfg")));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

CMainFrame& FrameFixture::Start(const std::string& configDir) {
    m_frame = std::make_unique<CMainFrame>(m_line, m_clock, configDir);
    m_frame->SetProgramDir(ProgramDir());
    return *m_frame;
}

QByteArray FrameFixture::Stop() {
    m_frame.reset();
    QFile file(m_program.filePath(QStringLiteral("zandrel.cfg")));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

std::string FrameFixture::ProgramDir() const {
    return m_program.path().toStdString() + "/";
}

std::string FrameFixture::Sent() {
    std::string text;
    for (const std::uint8_t byte : m_line.TakeSent()) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        if (!text.empty()) {
            text += ' ';
        }
        text += hex;
    }
    return text;
}

QByteArray ConfigBytes(int port, int baud, int type, const QByteArray& extension4) {
    QByteArray bytes(30, '\0');
    bytes[0] = static_cast<char>(port & 0xFF);
    bytes[1] = static_cast<char>((port >> 8) & 0xFF);
    bytes[2] = static_cast<char>(baud & 0xFF);
    bytes[3] = static_cast<char>((baud >> 8) & 0xFF);
    bytes[24] = static_cast<char>(type & 0xFF);
    bytes[25] = static_cast<char>((type >> 8) & 0xFF);
    for (int i = 0; i < 4 && i < extension4.size(); ++i) {
        bytes[26 + i] = extension4[i];
    }
    return bytes;
}

} // namespace zandrel
