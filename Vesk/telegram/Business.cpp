/*
 * Follows the chats of the owner's Telegram Business account and turns a quiet spell after
 * someone's message into a draft reply. A connection update stores or clears the business id in
 * the link, and message updates are taken up only when they carry that id. Each accepted message
 * adds a line to its chat's short in-memory history and resets that chat's timer. When the timer
 * runs out, the history becomes the context of a `draft` run, which is recorded as owed to the
 * owner.
 */
#include "telegram/Business.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/HandedFiles.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "telegram/BotApi.h"
#include "telegram/Link.h"
#include "telegram/Owed.h"
#include "telegram/Switches.h"
#include "telegram/Turns.h"

#include <QPointer>

namespace Telegram {

namespace {

constexpr int draftDelayMs = 20 * 1000;
constexpr qsizetype recentLines = 8;
// Other people write these lines and they go into a prompt: each is kept short.
constexpr qsizetype lineCharacters = 2000;

// Strings and missing values give nothing, since only a JSON number is passed on to wholeNumberOf.
std::optional<qint64> integer(const QJsonValue& value)
{
    return value.isDouble() ? Json::wholeNumberOf(value) : std::nullopt;
}

}  // namespace

Business::Business(BotApi& api, Link& link, Owed& owed, Turns& turns, const Switches& switches, const Later::Schedule& schedule,
                   std::function<void()> changed)
    : m_api(api),
      m_link(link),
      m_owed(owed),
      m_turns(turns),
      m_switches(switches),
      m_schedule(schedule),
      m_changed(std::move(changed))
{
}

// A connection counts only from the stored owner: with no owner yet, or with another user's id, it
// is logged and dropped before the link changes. An update without a usable user id or a string
// connection id is dropped silently.
QCoro::Task<> Business::connection(QJsonObject connection)
{
    const QJsonValue user = connection.value("user");
    const std::optional<qint64> userID = user.isObject() ? integer(user.toObject().value("id")) : std::nullopt;
    const QJsonValue id = connection.value("id");
    if (!userID || !id.isString()) co_return;
    if (!m_link.ownerID || *userID != *m_link.ownerID) {
        Log::line(QStringLiteral("telegram: ignored a business connection from ") + QString::number(*userID));
        co_return;
    }
    // Anything but a literal true, a missing field included, counts as disconnected and clears the
    // id, after which message() drops what comes in.
    const bool enabled = connection.value("is_enabled") == QJsonValue(true);
    m_link.businessID = enabled ? std::optional<QString>(id.toString()) : std::nullopt;
    m_link.save();
    m_changed();
    Log::line(enabled ? QStringLiteral("telegram: connected to your account")
                      : QStringLiteral("telegram: disconnected from your account"));
    auto sending = m_api.send(enabled ? QStringLiteral("Connected to your Telegram account. When someone writes to you in the "
                                                 "chats you picked, I'll send you a draft reply here, for you to send "
                                                 "yourself. I never send as you. Their messages go to your Claude to "
                                                 "write the draft.")
                                : QStringLiteral("Disconnected from your Telegram account. I won't see those chats any more."));
    co_await sending;
}

QCoro::Task<> Business::message(QJsonObject message)
{
    if (!m_link.businessID || message.value("business_connection_id") != QJsonValue(*m_link.businessID)) co_return;
    const QJsonValue chat = message.value("chat");
    const std::optional<qint64> chatID = chat.isObject() ? integer(chat.toObject().value("id")) : std::nullopt;
    const QJsonValue fromValue = message.value("from");
    if (!chatID || !fromValue.isObject()) co_return;
    const QJsonObject from = fromValue.toObject();

    QString text;
    if (message.value("text").isString()) text = message.value("text").toString();
    else if (message.value("caption").isString()) text = QStringLiteral("[a photo] ") + message.value("caption").toString();
    else if (message.contains("photo")) text = QStringLiteral("[a photo]");
    else text = QStringLiteral("[a message that isn't text]");
    const bool own = integer(from.value("id")) == m_link.ownerID;
    const QString who = own ? QStringLiteral("You")
                            : (from.value("first_name").isString() ? from.value("first_name").toString() : QStringLiteral("They"));
    QString line = who + QStringLiteral(": ") + text;
    // The cut counts graphemes, so an emoji made of several code units isn't split at the limit.
    // The sender's name counts too: after "Ann: ", 1995 characters of text remain.
    const QStringList characters = Text::graphemes(line);
    if (characters.size() > lineCharacters) line = characters.mid(0, lineCharacters).join(QString());

    QStringList& lines = m_recent[*chatID];
    lines.append(line);
    if (lines.size() > recentLines) lines = lines.mid(lines.size() - recentLines);

    // Any new line cancels the waiting draft, and only someone else's starts a new wait. Messages
    // at 0 and 10 seconds thus give one draft at 30, and an answer from the owner at 15 gives
    // none.
    m_draftTimers.erase(*chatID);
    if (own) co_return;
    const qint64 id = *chatID;
    m_draftTimers[id] = m_schedule(draftDelayMs, [this, id, who] { draftReply(id, who); });
}

void Business::draftReply(qint64 chat, const QString& who)
{
    // The timer whose callback runs is let go after it, never inside it.
    if (const auto it = m_draftTimers.find(chat); it != m_draftTimers.end()) {
        // Releasing first leaves a null entry, so the erase doesn't delete the object whose
        // callback is running; `who` refers to that callback's own capture.
        it->second.release()->deleteLater();
        m_draftTimers.erase(it);
    }
    // The switches are read when the timer fires, so turning drafts off during the wait is enough
    // to stop one.
    if (!m_switches.drafts || !m_switches.enabled) return;
    const QStringList lines = m_recent.value(chat);
    if (lines.isEmpty()) return;
    m_turns.countTurn();
    const QString prompt =
        QStringLiteral("Someone wrote to the user in the user's own Telegram. The conversation so far, oldest first:\n\n") +
        lines.join(u'\n') +
        QStringLiteral("\n\nWrite the reply the user could send next, in their voice and their language, short like a text "
                       "message. Only the reply itself: no quotes, no preamble. If nothing needs a reply, say only: No "
                       "reply needed.");
    QStringList args{QStringLiteral("run"), QStringLiteral("chat"), QStringLiteral("Draft my reply.")};
    args << RoleSettings::shared().modelArgs(QStringLiteral("chat")) << QStringLiteral("--kind") << QStringLiteral("draft");
    if (const std::optional<QString> file = HandedFiles::context(prompt)) args << QStringLiteral("--context") << *file;
    const QPointer<Business> self(this);
    // The run id arrives by callback, when this object may be gone, hence the guarded pointer.
    // Without an id nothing is owed; with one, the debt is saved at once so that a restart can
    // still find the run.
    AgentStore::shared().launcher().vesk(args, [self, who](const std::optional<QString>& runID) {
        if (!self || !runID) return;
        self->m_owed.owe(*runID, QStringLiteral("✉️ Draft reply to ") + who + QStringLiteral(". Copy it and send it yourself:"));
        self->m_turns.saveOwed();
    });
    Log::line(QStringLiteral("telegram: drafting a reply (") + QString::number(lines.size()) + QStringLiteral(" lines)"));
}

}  // namespace Telegram
