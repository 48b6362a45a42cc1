#pragma once
// What each chat's sending has left: the messages waiting for a busy chat, the
// last send and its run, the chats whose last message never started, and how
// many lines each thread shows.
#include "base/Later.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamQueued.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

// A real change emits `changed`, `sentRun` too: busy follows the named run, which the
// store may have seen end before the engine named it.
// A chat counts as busy for a while after a send even before its run shows:
// `sendWindowEnded` says when that while is over, so busy is asked again.
// Main thread only.
class TeamChatQueue : public QObject {
    Q_OBJECT
public:
    static constexpr int sendWindowMs = 10000;  // how long a send waits for its run to show

    using QObject::QObject;

    const QHash<ChatID, int>& shown() const { return m_shown; }
    void setShown(const ChatID& chat, int lines);
    const QHash<ChatID, QList<TeamQueued>>& queued() const { return m_queued; }
    void setQueued(const ChatID& chat, const QList<TeamQueued>& messages);
    // Puts a message at the end of the chat's queue, to go once the chat is free.
    void enqueue(const ChatID& chat, const TeamQueued& message);
    const QHash<ChatID, QDateTime>& sentAt() const { return m_sentAt; }
    void setSentAt(const ChatID& chat, const QDateTime& when);
    // The run the chat's last send started, once the engine has named it.
    const QHash<ChatID, QString>& sentRun() const { return m_sentRun; }
    void setSentRun(const ChatID& chat, const QString& runId);
    // Chats whose last message never reached the engine (it could not be started);
    // the next send that starts clears it.
    const QSet<ChatID>& notStarted() const { return m_notStarted; }
    void setNotStarted(const ChatID& chat, bool failed);
    // Where the end of a send's window is timed; real timers unless a test sets its clock's.
    void setSchedule(Later::Schedule schedule) { m_schedule = std::move(schedule); }

Q_SIGNALS:
    void changed();
    // `sendWindowMs` have passed since the chat's last send (by the program's clock).
    void sendWindowEnded(const ChatID& chat);

private:
    void timeSendWindow(const ChatID& chat);

    QHash<ChatID, int> m_shown;
    QHash<ChatID, QList<TeamQueued>> m_queued;
    QHash<ChatID, QDateTime> m_sentAt;
    QHash<ChatID, QString> m_sentRun;
    QSet<ChatID> m_notStarted;
    QHash<ChatID, std::shared_ptr<QObject>> m_sendWindows;  // pending ends, cancelled by dropping
    Later::Schedule m_schedule = Later::mainQueue();
};
