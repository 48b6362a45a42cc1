#pragma once
#include "agents/Run.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A team batch still under way, without drawing: who is still pulling, what each
// member is doing or used, and whether the lead writes the report. Worked out
// afresh from the run folders at every redraw.
struct InFlight {
    QList<Run> pulls;
    std::optional<Run> report;
    QStringList team;
    std::function<QColor(const QString&)> color;

    // The first pull whose trimmed `satellite` file equals the name exactly.
    std::optional<Run> memberRun(const QString& name) const;
    // Members working or without a run yet, in the team's order.
    QStringList atWork() const;
    // The report is being written, or a member is still at work.
    bool spinning() const;
    QString leadText() const;

    enum class Mark { none, working, done, failed };
    struct Member {
        QString name;
        QString detail;
        Mark mark = Mark::none;
        QString clock;       // the working run's elapsed time, empty without a start
        QStringList steps;   // whole, for the opened list
        QString model;       // "on …", empty when the run names none
        bool operator==(const Member&) const = default;
    };
    Member member(const QString& name, const std::optional<Run>& run, const QDateTime& now, bool inTokens) const;

    // The text after the last line feed, whole without one: the engine appends a
    // step's latest progress as its last line, and that is what the line shows.
    static QString firstLine(const QString& text);
    // "m:ss" of the whole seconds since `date`; 0:00 for a start in the future.
    static QString elapsed(const QDateTime& date, const QDateTime& now);
};
