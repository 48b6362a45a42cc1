#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Telegram {

class BotApi;
class Link;
class Owed;
class Reports;
class Turns;

// The owner's slash commands in the private chat: the missions, pulls, questions
// to a mission, meetings and their decisions, briefs and a fresh conversation.
class Commands : public QObject {
public:
    // `newConversation` drops the engine conversation for "/new".
    Commands(BotApi& api, const Link& link, Owed& owed, Turns& turns, Reports& reports, std::function<void()> newConversation)
        : m_api(api),
          m_link(link),
          m_owed(owed),
          m_turns(turns),
          m_reports(reports),
          m_newConversation(std::move(newConversation))
    {
    }

    // Answers a command; false when the text is not one, for it to go to the conversation.
    QCoro::Task<bool> command(QString text);
    // The answer to "/help".
    static QString helpText();

private:
    // The commands' steps; each gives the reply to send now, or nothing.
    QString meeting(const std::optional<QString>& team);
    QString decide(const QString& answer);
    QString pull(const QStringList& args);
    QString ask(const QStringList& args);
    void typing();

    BotApi& m_api;
    const Link& m_link;
    Owed& m_owed;
    Turns& m_turns;
    Reports& m_reports;
    std::function<void()> m_newConversation;
};

}  // namespace Telegram
