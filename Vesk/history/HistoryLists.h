#pragma once
#include "history/HistoryFolder.h"
#include "history/HistorySection.h"
#include "history/HistorySession.h"
#include "history/HistoryTurn.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the sessions and turns columns list: search and filter tests, the
// effective grouping and order, sections, date buckets and find, read from the
// model's published properties (HistoryModel::lists() hands them over) and
// recomputed on every call.
class HistoryLists {
public:
    // What the lists read, as the model publishes it; held for one read only.
    struct Source {
        const QList<HistorySession>& sessions;
        const QList<HistoryTurn>& turns;
        const QList<HistoryFolder>& folders;
        const QHash<QString, QString>& inFolder;  // session id → folder id
        const QStringList& pinnedSessions;
        QString search;  // the sessions' search field
        QString find;    // the turns' find field
        QString status;  // "active", "archived" or "all"
        bool notInApp = false;
        bool showRuns = false;
        QString groupBy;
        QString sortBy;
        std::optional<QString> appGroup;
        std::optional<QString> appSort;
    };
    explicit HistoryLists(Source source) : m_in(std::move(source)) {}

    bool passesSearch(const HistorySession& session) const;
    bool passesFilter(const HistorySession& session) const;
    bool filtered() const;
    QString sort() const;   // "recency" or "alpha"
    QString group() const;  // "date", "project" or "none"
    QList<HistorySession> shown() const;
    QList<HistorySection> groups() const;
    QList<HistorySession> sessions(const HistoryFolder& folder) const;
    static QString bucket(const std::optional<QDateTime>& date);
    QList<HistoryTurn> matches() const;

private:
    bool inAFolder(const HistorySession& session) const;

    Source m_in;
};
