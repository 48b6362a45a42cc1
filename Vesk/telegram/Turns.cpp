/*
 * Runs the owner's messages through one engine session. queueTurn() stores a message and calls
 * next(), which makes it m_current and sends it; the session reports through its SessionEar to
 * spoke() and finished(), and answer() sends the reply and calls next() again. m_current is the
 * gate: next() does nothing while it is set. Two timers watch the flow: one fails a turn that has
 * gone silent, the other closes an idle session, whose stored id lets a later one resume the
 * conversation.
 */
#include "telegram/Turns.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "app/Mirel.h"
#include "base/Log.h"
#include "base/Time.h"
#include "platform/Defaults.h"
#include "telegram/BotApi.h"
#include "telegram/Link.h"
#include "telegram/Media.h"
#include "telegram/MissionList.h"
#include "telegram/Owed.h"
#include "telegram/PlainText.h"
#include "telegram/SessionEar.h"
#include "telegram/Telegram.h"
#include "voice/LiveSession.h"

#include <QFile>

namespace Telegram {

namespace {

// The timer whose callback runs is let go after it, never inside it.
void retire(std::unique_ptr<QObject>& timer)
{
    // release() empties the pointer at once, so the callback can put a new timer in it, as
    // touchIdle() does, without deleting the one still running.
    if (timer) timer.release()->deleteLater();
}

}  // namespace

void SessionEar::spoke(const QString& sentence, const QString& turn)
{
    if (!muted) m_turns->spoke(sentence, turn);
}

void SessionEar::finished(const QString& turn, const std::optional<QString>& sessionID, bool ok)
{
    if (!muted) m_turns->finished(turn, sessionID, ok);
}

Turns::Turns(BotApi& api, Link& link, Media& media, Owed& owed, const Later::Schedule& schedule)
    : m_api(api), m_link(link), m_media(media), m_owed(owed), m_schedule(schedule)
{
}

// Defined here, where SessionEar is a complete type: m_live and m_closed own ears through
// unique_ptr, which needs that to delete them.
Turns::~Turns() = default;

bool Turns::hasSession() const { return m_live.session != nullptr; }

void Turns::saveOwed() { m_owed.save(m_current, m_queue); }

// Saved before next(), which returns at once while another turn runs, so a waiting message is
// already stored.
void Turns::queueTurn(const Incoming& turn)
{
    m_queue.append(turn);
    saveOwed();
    next();
}

void Turns::close()
{
    closeSession();
    // closeSession() has moved a session that is still alive into m_closed, so muting that list
    // covers the one just closed as well.
    for (Live& closed : m_closed) closed.ear->muted = true;
}

QString Turns::prompt()
{
    const QString name = Mirel::name();
    return QStringLiteral("Here you're ") + name +
           QStringLiteral(": the user's own Claude, running on their computer, chatting with them on Telegram. If they ask who "
                          "you are, you're ") +
           name +
           QStringLiteral(
               ", their Claude on their computer. You work with them and for them, but you draft, you never act in their "
               "name: never send an email, message or post for them, never buy, book or pay for anything. Write the "
               "draft or find the option, and hand it to them to send or buy themselves. Each turn comes with a note "
               "saying whether they typed or sent a voice note, and which language they used: follow it. How this "
               "works, if asked: Tromble (the app on their computer) polls Telegram, transcribes voice and video notes in "
               "English on their computer, and reads your reply aloud as a voice note in its own voices. "
               "You never hear the audio, only the words. Photos come to you as images, with their caption as the "
               "question; other files aren't passed to you yet. Keep replies short, like messages between friends; "
               "more when they ask for more.");
}

// Sent with each turn and not put into prompt(), since one session can get a typed message and
// then a voice note. The {Name|how to say it} form asked for below reaches sendVoice() as written,
// while the text message goes through plainText().
QString Turns::turnNote(bool spoken)
{
    if (!spoken)
        return QStringLiteral("The user typed this in Telegram. Reply in plain text: short paragraphs, no markdown headings, "
                              "tables or bold (Telegram shows them raw); simple dashes for lists are fine.");
    return QStringLiteral(
        "The user sent this as a Telegram voice note, and your reply will be read aloud to them as a voice note (and "
        "shown as text). Write for the ear: plain spoken sentences, no lists, tables, links, markdown or headings. "
        "Numbers as words the way you'd say them: \"half a mile to a mile\", \"about eight hundred dollars\", \"two "
        "thirty in the afternoon\", \"ninety five percent\". No digits, symbols, abbreviations or URLs. Say \"for "
        "example\" not \"e.g.\", \"Saint\" not \"St.\", \"and\" not \"&\". Round numbers unless exactness matters. Keep "
        "it short: two or three sentences, then stop. When the full answer is long (a poem, a story, a list, steps), "
        "give the gist and offer the rest (\"Want me to read the whole poem?\"); read something long in full only when "
        "they clearly ask for all of it. When a name is said differently from how it's spelled (the user's notes or "
        "your memory say so, or two people share a name), write it as {Name|how to say it}, like {Dava|ee-VAHN}: the "
        "screen shows the name, the voice says the second part.");
}

void Turns::next()
{
    if (m_current || m_queue.isEmpty() || m_api.closing()) return;
    const Incoming turn = m_queue.takeFirst();
    saveOwed();
    m_current = turn;
    saveOwed();
    countTurn();
    AgentStore& store = AgentStore::shared();
    store.refreshLocation();

    std::erase_if(m_closed, [](const Live& live) { return !live.session->alive(); });
    // After an idle close m_live is empty: the new session gets the stored id and the conversation
    // goes on. With no id stored it starts a new one.
    if (!m_live.session || !m_live.session->alive()) {
        m_live = {};
        LiveSession::Setup setup;
        setup.kind = QStringLiteral("telegram");
        setup.prompt = prompt() + topicsNote(store);
        setup.model = RoleSettings::shared().model(QStringLiteral("chat"));
        setup.resume = m_link.sessionID;
        setup.home = QStringLiteral("chat");
        // The ear is made first, since start() takes a bare pointer to it; m_live then keeps both
        // together.
        m_live.ear = std::make_unique<SessionEar>(this);
        m_live.session = LiveSession::start(setup, m_live.ear.get());
    }
    m_live.session->send(turn.text, turn.language, turn.recognizer, turnNote(turn.spoken), turn.image, std::nullopt);
    armTurnLimit();
    if (m_link.chatID)
        m_api.call(QStringLiteral("sendChatAction"),
             QJsonObject{{"chat_id", *m_link.chatID}, {"action", turn.spoken ? "record_voice" : "typing"}});
    touchIdle();
    const qsizetype words = turn.text.split(u' ', Qt::SkipEmptyParts).size();
    Log::line(QStringLiteral("telegram: asking (") + QString::number(words) + QStringLiteral(" words, ") + turn.language +
              QStringLiteral(", ") + (turn.spoken ? QStringLiteral("voice") : QStringLiteral("text")) + u')');
}

void Turns::finished(const QString& turn, const std::optional<QString>& sessionID, bool ok)
{
    if (sessionID && sessionID != m_link.sessionID) {
        m_link.sessionID = sessionID;
        m_link.save();
    }
    // Only the turn that is running can end.
    if (!m_current) return;
    // When the turn limit itself calls this, retire() has already emptied m_turnLimit, so the
    // reset doesn't delete a timer inside its own callback.
    m_turnLimit.reset();
    const Incoming kept = *m_current;
    m_current.reset();
    saveOwed();
    // The photo stays until its turn is over, however long the engine takes to look.
    if (kept.image) QFile::remove(*kept.image);

    AgentStore& store = AgentStore::shared();
    store.refresh();
    std::optional<Run> run;
    // The turn limit passes an empty id: no run is looked up, the reply stays empty and answer()
    // says that it didn't work.
    if (!turn.isEmpty())
        for (const QList<Run>& runs : store.runs())
            for (const Run& r : runs)
                if (!run && r.id == turn) run = r;
    if (run) store.operations().markSeen({*run});
    // Empty for a failed turn, a run not found or a result of nothing but blanks; answer() then
    // picks its text by `ok`.
    const QString reply = ok && run ? run->result().value_or(QString()).trimmed() : QString();
    answer(kept, reply, ok);
    touchIdle();
}

// Takes copies, as it can still be sending after finished() has returned. Its last step starts the
// next queued turn, after a failure as well as after a reply.
QCoro::Task<> Turns::answer(std::optional<Incoming> kept, QString reply, bool ok)
{
    const QPointer<Turns> self(this);
    if (reply.isEmpty()) {
        auto sending = m_api.send(ok ? QStringLiteral("(no reply)") : QStringLiteral("Sorry, that didn't work."));
        co_await sending;
    } else {
        auto sending = m_api.send(plainText(reply));
        co_await sending;
        if (!self || self->m_api.closing()) co_return;
        // The voice says the reply as written, not its shaped text with link addresses.
        if (kept && kept->spoken) {
            auto voicing = m_media.sendVoice(reply);
            co_await voicing;
        }
    }
    if (!self || self->m_api.closing()) co_return;
    next();
}

void Turns::spoke(const QString& sentence, const QString& turn)
{
    Q_UNUSED(sentence);
    Q_UNUSED(turn);
    // Each piece restarts the limit, so it measures silence and not length: sentences nine minutes
    // apart never reach the ten minutes, however long the answer gets.
    if (m_current) armTurnLimit();
}

void Turns::armTurnLimit()
{
    // A turn the engine never ends would hold every later message for ever.
    m_turnLimit = m_schedule(turnLimitMs, [this] {
        retire(m_turnLimit);
        if (!m_current) return;
        Log::line(QStringLiteral("telegram: no answer for 10 minutes; the turn failed"));
        // Muted before closeSession(), which moves the ear into m_closed or drops it: afterwards
        // m_live.ear is empty. The end is then reported by hand, with no run and `ok` false.
        if (m_live.ear) m_live.ear->muted = true;
        closeSession();
        finished(QString(), std::nullopt, false);
    });
}

void Turns::touchIdle()
{
    m_idle = m_schedule(idleMs, [this] {
        // Let go first, as touchIdle() puts a new timer in m_idle from inside this callback. A
        // turn still running after ten minutes gets another ten instead of losing its session.
        retire(m_idle);
        if (m_current) {
            touchIdle();
            return;
        }
        if (!m_live.session) return;
        closeSession();
        Log::line(QStringLiteral("telegram: session closed after idle"));
    });
}

// Leaves m_current and the stored session id alone: callers that want the turn ended or the
// conversation forgotten do that themselves.
void Turns::closeSession()
{
    if (!m_live.session) return;
    m_live.session->close();
    if (m_live.session->alive()) m_closed.push_back(std::move(m_live));
    m_live = {};
}

void Turns::countTurn()
{
    const QString today = Time::now().toUTC().date().toString(Qt::ISODate);
    Defaults& defaults = Defaults::shared();
    if (defaults.get(dayKey) != today) {
        defaults.set(dayKey, today);
        defaults.set(turnsKey, 0);
    }
    // `n` is the count before this turn: the 150th turn reads 149, stores 150 and sends the
    // notice, the 151st reads 150 and returns. The day changes at midnight UTC, whatever the local
    // time zone.
    const qint64 n = defaults.get(turnsKey);
    defaults.set(turnsKey, n + 1);
    if (n != 149) return;
    m_api.send(QStringLiteral("Heads up: that's 150 messages today. Claude plans are for ordinary, personal use, so nonstop "
                        "volume can hit your limits or the plan's terms. For heavy, automated use, an API key is the right tool."));
    Log::line(QStringLiteral("telegram: busy day (150 turns)"));
}

}  // namespace Telegram
