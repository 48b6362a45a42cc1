#pragma once
#include "telegram/Incoming.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace Telegram {

// What the bridge owes its owner, kept across a restart in telegram-owed.json
// (0600): the runs whose answer is owed with the line it goes under, the
// missions whose /pull is watched and since when, and the turns not answered
// yet, which the bridge hands in when it saves.
class Owed {
public:
    // The file as a restart finds it.
    struct Record {
        QList<Incoming> pending;
        QHash<QString, QString> waiting;
        QHash<QString, QString> pullWatch;
        QHash<QString, QDateTime> pullSince;
        bool sentFirst = false;  // the first pending turn had gone to the engine
    };

    static QString file();  // telegram-owed.json in the edition's own home
    // The file's record; nothing when it is missing or any part of it is not as written.
    static std::optional<Record> read();

    const QHash<QString, QString>& waiting() const { return m_waiting; }
    QSet<QString> runs() const;
    void owe(const QString& runID, const QString& label) { m_waiting.insert(runID, label); }
    // The owed line of a run, no longer owed.
    std::optional<QString> settle(const QString& runID);

    bool watchesPull(const QString& mission) const { return m_pullWatch.contains(mission); }
    void watchPull(const QString& mission, const QString& label, const QDateTime& since);
    void endPull(const QString& mission);

    // Takes the owed runs and watched pulls of a record read after a restart.
    void restore(const Record& record);
    // Writes the file with the turn being answered (sent to the engine) and the
    // queue; removes it when nothing is owed.
    void save(const std::optional<Incoming>& current, const QList<Incoming>& queue) const;

private:
    QHash<QString, QString> m_waiting;
    QHash<QString, QString> m_pullWatch;
    QHash<QString, QDateTime> m_pullSince;
};

}  // namespace Telegram
