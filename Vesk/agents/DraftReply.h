#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The engine's reply to "draft-mission": a mission drafted from a one-sentence
// goal. Every field is optional; one that is missing or of another type reads
// as empty.
struct DraftReply {
    struct Agent {
        QString name;
        QStringList reddit;  // subreddits
        QString hn;          // a Hacker News search
        QStringList web;     // web searches or page addresses
        bool operator==(const Agent&) const = default;
    };

    QString title;
    QString brief;
    QString kind = QStringLiteral("orbit");  // "orbit", "watch" or "task"
    QString until;                           // for a watch: what ends it
    QString schedule;                        // "off", "15m", "30m", "1h", "4h", "daily08", "daily18"; else every day
    QList<Agent> agents;                     // the lead first

    bool operator==(const DraftReply&) const = default;

    static DraftReply from(const QJsonObject& reply);

    // A run of four or more underscores in any text marks a detail only the
    // user can give.
    bool hasBlanks() const;
    static bool hasBlank(const QString& text);
};
