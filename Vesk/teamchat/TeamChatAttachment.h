#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// The composer's attachment: a picture sent with --image, or a text file's
// contents sent inside the context file.
struct TeamChatAttachment {
    QString name;
    std::optional<QByteArray> png;
    std::optional<QString> text;
    bool operator==(const TeamChatAttachment&) const = default;
};
