#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A skill pack the engine offers to missions, as "plugins" prints it.
struct Plugin {
    QString name;  // the pack's identifier
    QString title;
    QString description;
    QStringList skills;

    bool operator==(const Plugin&) const = default;

    // A JSON array of packs, every field required and of its type. One bad
    // element fails the whole list: nothing.
    static std::optional<QList<Plugin>> decodeList(const QByteArray& json);
};

size_t qHash(const Plugin& plugin, size_t seed = 0);
