#pragma once
#include "agents/Run.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A chat thread of one agent: its runs, oldest first. Identified by `id`,
// normally the id of the run that opened it.
struct Conversation {
    QString id;
    QList<Run> turns;

    bool operator==(const Conversation&) const = default;

    // "Phone", "Telegram", "Talk" or "Mac", by the first turn's kind.
    QString channel() const;
    // The last turn is still working.
    bool working() const;
    // Some turn is done and not yet seen.
    bool waiting() const;
    // A meeting's agenda and attendees, from the first turn's folder.
    std::optional<QString> agenda() const;
    QStringList attendees() const;
};

size_t qHash(const Conversation& conversation, size_t seed = 0);
