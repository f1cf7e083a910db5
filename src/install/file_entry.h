#pragma once

#include <QString>

#include <cstdint>

namespace zandrel {

/// One file of the installation: its bare name and the size that scales the gauge.
struct FileEntry {
    QString Name;
    std::int32_t Size = 0;
};

} // namespace zandrel
