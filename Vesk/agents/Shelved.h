#pragma once
#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <optional>

// One mission waiting in Recently Deleted.
struct Shelved {
    QString name;   // the folder name inside the trash folder
    QString title;
    QString icon;   // symbol name
    QString kind;   // mission kind
    std::optional<QDateTime> date;  // when it was moved there

    bool operator==(const Shelved&) const = default;
};

inline size_t qHash(const Shelved& s, size_t seed = 0)
{
    seed = qHashMulti(seed, s.name, s.title, s.icon, s.kind, s.date.has_value());
    return s.date ? qHashMulti(seed, s.date->toMSecsSinceEpoch()) : seed;
}
