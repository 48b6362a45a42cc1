#pragma once
#include "agents/Run.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Everything the run views show of one run folder, read at once through the
// run's readers (which keep parsed files while their stamps stay the same).
// Views take a snapshot when the store or their timer says so, never while
// painting, and rebuild only when the snapshot differs.
struct RunSnapshot {
    Run run;
    std::optional<QString> result;
    std::optional<QString> image;
    std::optional<QString> heard;
    std::optional<QString> mode;
    std::optional<QString> model;
    std::optional<double> seconds;
    QStringList steps;
    QList<Run::LogEntry> log;
    std::optional<QString> errorText;
    std::optional<double> cost;
    std::optional<qint64> tokens;
    QJsonObject meta;  // meta.json; empty when missing, unreadable or not an object
    std::optional<QString> rating;
    std::optional<QString> satellite;
    std::optional<QString> watchStatus;
    std::optional<QDateTime> date;
    bool heartbeat = false;  // the folder holds a file named `heartbeat`

    bool operator==(const RunSnapshot&) const = default;

    static RunSnapshot of(const Run& run);
    // The run folder's meta.json as an object; empty when it is not one.
    static QJsonObject metaOf(const Run& run);
};
