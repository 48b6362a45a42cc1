/*
 * Tracks, per chat, the lines shown, the messages waiting and how the last send went, and emits
 * `changed` so that readers look again. Recording a send also starts a timed window, which re-arms
 * itself until the time is up and then reports its end.
 */
#include "teamchat/TeamChatQueue.h"

#include "base/Time.h"

void TeamChatQueue::setShown(const ChatID& chat, int lines)
{
    const auto it = m_shown.constFind(chat);
    // A chat without an entry differs from one at 0 lines: a first call with 0 is stored and
    // announced.
    if (it != m_shown.cend() && *it == lines) return;
    m_shown.insert(chat, lines);
    Q_EMIT changed();
}

void TeamChatQueue::setQueued(const ChatID& chat, const QList<TeamQueued>& messages)
{
    if (m_queued.value(chat) == messages && (m_queued.contains(chat) || messages.isEmpty())) return;
    // An empty queue drops its key instead of keeping an empty list.
    if (messages.isEmpty()) m_queued.remove(chat);
    else m_queued.insert(chat, messages);
    Q_EMIT changed();
}

void TeamChatQueue::enqueue(const ChatID& chat, const TeamQueued& message)
{
    m_queued[chat].append(message);
    Q_EMIT changed();
}

void TeamChatQueue::setSentAt(const ChatID& chat, const QDateTime& when)
{
    m_sentAt.insert(chat, when);
    // The run noted for the previous send does not belong to this one; setSentRun supplies the new
    // id.
    m_sentRun.remove(chat);
    m_sendWindows.remove(chat);
    // A send time already past the window gets no timer, and so no sendWindowEnded.
    if (when.msecsTo(Time::now()) < sendWindowMs) timeSendWindow(chat);
    Q_EMIT changed();  // the chat is busy for a while
}

void TeamChatQueue::timeSendWindow(const ChatID& chat)
{
    const auto sent = m_sentAt.constFind(chat);
    if (sent == m_sentAt.cend()) return;
    // Measured from the recorded send time, not from the last timer: 400 ms after the send,
    // sendWindowMs - 400 remain.
    const qint64 left = sendWindowMs - sent->msecsTo(Time::now());
    if (left > 0) {
        // A coarse timer may come a little early: it is set again for what is left.
        m_sendWindows.insert(chat, std::shared_ptr<QObject>(m_schedule(int(left), [this, chat] { timeSendWindow(chat); })));
        return;
    }
    m_sendWindows.remove(chat);
    Q_EMIT sendWindowEnded(chat);
}

void TeamChatQueue::setNotStarted(const ChatID& chat, bool failed)
{
    if (m_notStarted.contains(chat) == failed) return;
    if (failed) m_notStarted.insert(chat);
    else m_notStarted.remove(chat);
    Q_EMIT changed();
}

void TeamChatQueue::setSentRun(const ChatID& chat, const QString& runId)
{
    const auto known = m_sentRun.constFind(chat);
    if (known != m_sentRun.cend() && *known == runId) return;
    m_sentRun.insert(chat, runId);
    Q_EMIT changed();
}
