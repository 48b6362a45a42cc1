#pragma once
#include "agents/Agent.h"
#include "agents/Shelved.h"
#include "agents/Operations.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// Recently Deleted: mission folders moved out of the agent folders into
// <agents>/_trash, from where they come back or go on to the system Trash.
// Works on disk at once, on the main thread; failures go to the log only.
class RecentlyDeleted : public QObject {
    Q_OBJECT
public:
    // `home` is the data folder's agents folder; `refresh` re-reads the store.
    RecentlyDeleted(QString home, std::function<void()> refresh, Operations::SendToTrash sendToTrash = Operations::toSystemTrash,
                    QObject* parent = nullptr);

    QString trashDir() const { return m_home + QStringLiteral("/_trash"); }

    // Moves the data folder's copy of the agent's folder into the trash folder,
    // its `archived` marker removed first so that it comes back unarchived.
    void trash(const Agent& agent);
    // Moves `name` from `from` back among the agents, never over an existing folder.
    void restore(const QString& name, const QString& from);
    // Sends `name` of the trash folder on to the system Trash.
    void deleteNow(const QString& name);

    // The missions in `folder`, newest first; those without a time last.
    static QList<Shelved> shelved(const QString& folder);

    // Moves the entry `name` of `from` into `to`, under `name` or, when that is
    // taken, `name` followed by "-" and the current seconds since 1970. Answers
    // the new path; on failure logs and answers nothing. Never replaces anything.
    std::optional<QString> move(const QString& name, const QString& from, const QString& to);

Q_SIGNALS:
    // The trash folder's entries changed: lists of Recently Deleted ask again.
    void changed();

private:
    void refresh() const;

    QString m_home;
    std::function<void()> m_refresh;
    Operations::SendToTrash m_sendToTrash;
};
