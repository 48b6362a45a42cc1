#pragma once
#include "history/HistorySession.h"

#include <QList>
#include <QString>

// One section of the sessions column's main list: a date bucket, a project
// folder, or the whole list under its count.
struct HistorySection {
    QString name;
    QList<HistorySession> sessions;
    bool operator==(const HistorySection&) const = default;
};
