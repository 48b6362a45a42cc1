#pragma once
#include "history/HistorySession.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// What one session row of the sessions column shows, worked out without
// drawing: the tile, the title with its pills, the detail line, the pin mark.
struct SessionRow {
    QString tileSymbol;   // "text.bubble.fill", or "doc.text.fill" when the Claude app does not know it
    bool tileGray = false;  // grey for a session the Claude app does not know; indigo otherwise
    QString tileTooltip;
    QString title;
    QStringList pills;    // "fork", then "archived"
    QString detail;       // project · prompts · images · when
    bool pinMark = false;

    bool operator==(const SessionRow&) const = default;

    // `status` is the model's status filter; `now` the moment relative dates count from.
    static SessionRow of(const HistorySession& session, bool pinned, const QString& status, const QDateTime& now);
};
