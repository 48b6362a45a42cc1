#pragma once
#include "history/HistoryFolder.h"
#include "history/HistorySection.h"
#include "history/HistorySession.h"
#include "history/HistoryTurn.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class HistoryModel;

// What the sessions and turns columns list: search and filter tests, the
// effective grouping and order, sections, date buckets and find, read from the
// model's published properties and recomputed on every call.
class HistoryLists {
public:
    explicit HistoryLists(const HistoryModel& model) : m_model(model) {}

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
    const HistoryModel& m_model;
};
