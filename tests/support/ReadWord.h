#pragma once
#include "base/Files.h"

#include <QString>
#include <optional>

namespace TestFiles {
// A one-word marker file as the engine writes it: its text trimmed; nothing
// when missing or unreadable.
inline std::optional<QString> readWord(const QString& path)
{
    const auto bytes = Files::read(path);
    if (!bytes) return std::nullopt;
    return QString::fromUtf8(*bytes).trimmed();
}
}  // namespace TestFiles
