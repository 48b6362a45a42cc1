#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The organisation policy, read once from a JSON file.
struct Policy {
    QSet<QString> disabled;
    QStringList deniedTools;
    QStringList deniedMCP;
    std::optional<QString> message;
    std::optional<QString> source;
    bool enforced = false;

    static const Policy& shared();
    static Policy load();
    static QString userPath();     // "policy.json" in the data folder
    static QString systemPath();   // the system-wide, enforced file
    static void setSystemPathForTesting(const QString& path);
};
