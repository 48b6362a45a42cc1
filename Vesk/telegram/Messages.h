#pragma once
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace Telegram {

class BotApi;
class Commands;
class Group;
class Link;
class Media;
class Turns;

// What reaches the bot as a message: the owner rule (the first to write owns the
// bot), and each of the owner's messages made a queued turn, a command or a short reply.
class Messages : public QObject {
public:
    // `ownerSet` is told when the first writer became the owner.
    Messages(BotApi& api, Link& link, Turns& turns, Media& media, Commands& commands, Group& group,
             std::function<void()> ownerSet)
        : m_api(api),
          m_link(link),
          m_turns(turns),
          m_media(media),
          m_commands(commands),
          m_group(group),
          m_ownerSet(std::move(ownerSet))
    {
    }

    // Handles one update's "message" (awaited by the loop).
    QCoro::Task<> handle(QJsonObject message, QPointer<QObject> scope = nullptr);
    // The greeting a new owner gets.
    static QString hello();

private:
    BotApi& m_api;
    Link& m_link;
    Turns& m_turns;
    Media& m_media;
    Commands& m_commands;
    Group& m_group;
    std::function<void()> m_ownerSet;
};

}  // namespace Telegram
