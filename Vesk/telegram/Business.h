#pragma once
#include "base/Later.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <qcoro/qcorotask.h>

namespace Telegram {

class BotApi;
class Link;
class Owed;
class Turns;
struct Switches;

// The owner's Business account: the chats they picked are read, never written
// to; when the other person falls quiet, a draft reply comes to the owner's chat.
class Business : public QObject {
public:
    // `changed` is told when the account is connected or let go.
    Business(BotApi& api, Link& link, Owed& owed, Turns& turns, const Switches& switches, const Later::Schedule& schedule,
             std::function<void()> changed);

    QCoro::Task<> connection(QJsonObject connection);
    QCoro::Task<> message(QJsonObject message);
    // The last lines of a chat, oldest first.
    QStringList recent(qint64 chat) const { return m_recent.value(chat); }
    bool draftPending(qint64 chat) const { return m_draftTimers.count(chat) != 0; }

private:
    void draftReply(qint64 chat, const QString& who);

    BotApi& m_api;
    Link& m_link;
    Owed& m_owed;
    Turns& m_turns;
    const Switches& m_switches;
    const Later::Schedule& m_schedule;
    std::function<void()> m_changed;
    QHash<qint64, QStringList> m_recent;
    std::map<qint64, std::unique_ptr<QObject>> m_draftTimers;
};

}  // namespace Telegram
