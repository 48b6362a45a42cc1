/*
 * Answers the phone's requests about turns: it takes in speech, hands the words on as a question,
 * and serves the reply's text and audio. Long speech arrives as numbered pieces through chunk(),
 * which are transcribed in the background; turn() brings the last piece, waits for the earlier
 * ones and joins them. The phone then asks poll() for sentences and audio names from an index on,
 * and fetches each name through audio(). These steps meet in the shared PhoneCallState, which the
 * speech side fills meanwhile. Since that state can change during any co_await, turns are looked
 * up again afterwards.
 */
#include "phone/PhoneCallTurns.h"

#include "app/Mirel.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Time.h"
#include "phone/OlvekReply.h"
#include "phone/PhoneCallAudio.h"
#include "phone/PhoneTalk.h"
#include "phone/PhoneWait.h"

#include <QJsonArray>
#include <QPointer>
#include <QUuid>
#include <cmath>

namespace {

HttpReply notFound()
{
    return HttpReply{404, QStringLiteral("text/plain"), QByteArrayLiteral("not found")};
}

HttpReply gone()
{
    return HttpReply{404, QStringLiteral("text/plain"), QByteArrayLiteral("gone")};
}

// Missing, unreadable and out-of-range values all give nothing, so callers can tell them from a
// real 0.
std::optional<int> wholeNumber(const QMap<QString, QString>& query, const QString& name)
{
    if (!query.contains(name)) return std::nullopt;
    bool ok = false;
    const int value = query.value(name).toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// A finite decimal number; anything else is none.
std::optional<double> number(const QMap<QString, QString>& query, const QString& name)
{
    if (!query.contains(name)) return std::nullopt;
    bool ok = false;
    const double value = query.value(name).toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Seconds from one time mark to another, 1500 ms giving 1.5; nothing when either mark hasn't been
// set.
std::optional<double> gap(const QMap<QString, QDateTime>& t, const char* from, const char* to)
{
    const QString a = QString::fromLatin1(from), b = QString::fromLatin1(to);
    if (!t.contains(a) || !t.contains(b)) return std::nullopt;
    return t[a].msecsTo(t[b]) / 1000.0;
}

QString gapText(const QMap<QString, QDateTime>& t, const char* from, const char* to)
{
    const auto seconds = gap(t, from, to);
    return seconds ? QString::asprintf("%.1f", *seconds) : QStringLiteral("?");
}

QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

PhoneCallTurns::PhoneCallTurns(Call& call, PhoneCallState& state, PhoneCallAudio& audio, const Later::Schedule& schedule)
    : m_call(call), m_state(state), m_audio(audio), m_schedule(schedule)
{
}

void PhoneCallTurns::dropStalePieces()
{
    const QDateTime now = Time::now();
    // Works on a copy of the keys, because forgetUtterance() removes entries from the map they
    // come from.
    const QStringList utterances = m_state.pieceAt.keys();
    for (const QString& utt : utterances) {
        // An utterance goes once its last piece is pieceSeconds old or more.
        if (m_state.pieceAt[utt].secsTo(now) < pieceSeconds) continue;
        forgetUtterance(utt);
    }
}

// The four maps share the utterance as key and are cleared together; a number set left behind
// would count against later pieces. `utt` must not refer to a key inside these maps, as the first
// removal would destroy it: callers pass their own copy.
void PhoneCallTurns::forgetUtterance(const QString& utt)
{
    m_state.pieces.remove(utt);
    m_state.pieceWork.remove(utt);
    m_state.pieceAt.remove(utt);
    m_pieceSeqs.remove(utt);
}

HttpReply PhoneCallTurns::chunk(const QMap<QString, QString>& query, const QByteArray& body)
{
    const std::optional<int> seq = wholeNumber(query, QStringLiteral("seq"));
    if (!query.contains(QStringLiteral("utt")) || !seq) return OlvekReply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("no utt")}});
    const QString utt = query.value(QStringLiteral("utt"));

    // What the phone may leave waiting is bounded: stale utterances go, the
    // oldest gives way to a new one, and an utterance holds so many pieces.
    dropStalePieces();
    // Only a new utterance pushes another out; further pieces of a known one don't.
    if (!m_state.pieceAt.contains(utt) && m_state.pieceAt.size() >= utterancesWaiting) {
        QString oldest = m_state.pieceAt.firstKey();
        for (auto it = m_state.pieceAt.cbegin(); it != m_state.pieceAt.cend(); ++it)
            if (it.value() < m_state.pieceAt[oldest]) oldest = it.key();
        forgetUtterance(oldest);
    }
    // Taken after the removals above, which could otherwise leave the reference pointing at a
    // deleted set.
    QSet<int>& seqs = m_pieceSeqs[utt];
    // At the limit a number already seen is still accepted, so the phone can send a piece again.
    if (seqs.size() >= piecesPerUtterance && !seqs.contains(*seq))
        return OlvekReply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("too many pieces")}});
    seqs.insert(*seq);
    // Set before the piece is heard, so the utterance counts as waiting from now on.
    m_state.pieceAt.insert(utt, Time::now());

    // Whole seconds, rounded down: 80000 bytes are shown as 2 s.
    PhoneTalk::trace(QStringLiteral("mac   piece in    utt ") + utt + QStringLiteral(" #%1, %2 s").arg(*seq).arg(body.size() / 32000));
    // Pieces of one utterance form a chain, and pieceWork holds its tail, the job turn() waits on.
    const std::optional<PhoneJob> previous = m_state.pieceWork.contains(utt) ? std::optional<PhoneJob>(m_state.pieceWork[utt]) : std::nullopt;
    const PhoneJob mine;
    m_state.pieceWork.insert(utt, mine);
    m_audio.pieceJob(previous, mine, utt, *seq, body);
    // Says that the piece was accepted; its text comes later.
    return OlvekReply::json(QJsonObject{{QStringLiteral("ok"), true}});
}

QCoro::Task<HttpReply> PhoneCallTurns::turn(QMap<QString, QString> query, QByteArray body)
{
    QPointer<PhoneCallTurns> self = this;
    const bool during = query.value(QStringLiteral("during")) == QLatin1String("1");
    // While a reply is being made, only a request marked during=1 may go on, as the user speaking
    // over it.
    if (m_state.current && !during) co_return OlvekReply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("busy")}});
    // Taken before any transcription, so that "received" to "heard" measures the hearing.
    const QDateTime arrived = Time::now();

    QString text;
    std::optional<QString> language;
    bool onPhone = false;
    // A body that starts with a brace but doesn't parse is treated as audio, like any other.
    const std::optional<QJsonObject> object = body.startsWith('{') ? Json::parseObject(body) : std::nullopt;
    if (object) {
        const QJsonValue said = object->value(QStringLiteral("text"));
        text = said.isString() ? said.toString().trimmed() : QString();
        const QJsonValue lang = object->value(QStringLiteral("language"));
        // Keeps the language without its region: "en-US" becomes "en".
        if (lang.isString() && !lang.toString().isEmpty()) language = lang.toString().left(2).toLower();
        onPhone = true;
    } else {
        const std::optional<int> seq = wholeNumber(query, QStringLiteral("seq"));
        if (query.contains(QStringLiteral("utt")) && seq) {
            const QString utt = query.value(QStringLiteral("utt"));
            if (m_state.pieceWork.contains(utt)) {
                // A copy, since the map entry may be replaced or removed during the wait.
                const PhoneJob previous = m_state.pieceWork[utt];
                (void)co_await previous;
                if (!self) co_return notFound();
            }
            const QString last = co_await m_audio.transcribe(body);
            if (!self) co_return notFound();
            m_state.pieces[utt].insert(*seq, last);
            QStringList parts;
            // The map runs in order of number, not arrival, and silent pieces are left out: 0
            // "so", 1 empty, 2 "yes" gives "so yes".
            for (const QString& piece : std::as_const(m_state.pieces[utt]))
                if (!piece.isEmpty()) parts << piece;
            text = parts.join(u' ');
            forgetUtterance(utt);
        } else {
            text = co_await m_audio.transcribe(body);
            if (!self) co_return notFound();
        }
    }
    // Silence starts no turn and leaves a running reply alone.
    if (text.isEmpty()) co_return OlvekReply::json(QJsonObject{{QStringLiteral("heard"), QString()}});

    // Checked before anything is interrupted, so the assistant's own voice picked up by the phone
    // doesn't stop the reply.
    if (during && m_state.latest && m_state.turns.contains(*m_state.latest) &&
        PhoneTalk::isEcho(text, m_state.turns[*m_state.latest].sentences.join(u' '))) {
        Log::line(QStringLiteral("phone: ignored an echo (%1 words)").arg(text.split(u' ', Qt::SkipEmptyParts).size()));
        co_return OlvekReply::json(QJsonObject{{QStringLiteral("echo"), true}, {QStringLiteral("heard"), text}});
    }

    const QDateTime now = Time::now();
    const std::optional<double> start = number(query, QStringLiteral("start"));
    // A copy, because its words and start time are needed after interrupt(), which may change the
    // state.
    std::optional<PhoneCallState::Turn> previous = m_state.latest && m_state.turns.contains(*m_state.latest) ? std::optional<PhoneCallState::Turn>(m_state.turns[*m_state.latest]) : std::nullopt;
    // Joins the new words to the last turn when none of its reply was fetched, it isn't the
    // greeting, and it is still current or was received under 30 s ago: 12 s ago joins, 30 s
    // doesn't.
    const bool merged = previous && previous->played == 0 && !previous->heard.isEmpty() &&
                        (m_state.current == m_state.latest || (previous->t.contains(QStringLiteral("received")) &&
                                               previous->t[QStringLiteral("received")].msecsTo(now) < 30'000));
    bool busy = false;
    if (merged) {
        // Requests can arrive out of order. If the last turn began at 12.0 and this one at 10.5,
        // the new words go in front; with either start unknown, order of arrival counts.
        const bool theyBeganFirst = start && *start > 0 && previous->said > 0 && previous->said > *start;
        text = theyBeganFirst ? text + u' ' + previous->heard : previous->heard + u' ' + text;
        if (during || m_state.current) {
            m_call.interrupt();
            busy = during;
        }
        m_state.cutOff.reset();
    } else if (during) {
        m_call.interrupt();
        busy = true;
    } else if (m_state.current) {
        // `current` was empty on entry here, so another turn must have begun while this one was
        // being transcribed.
        m_call.interrupt();
    }
    PhoneTalk::trace(QStringLiteral("mac   turn heard  ") + (merged ? QStringLiteral("(joined with the last) ") : QString()) +
                     (busy ? QStringLiteral("(while ") + Mirel::name() + QStringLiteral(" busy) ") : QString()) +
                     QStringLiteral(": ") + text);

    const QString id = newID();
    double said = 0;
    // A joined turn keeps the earlier start, 10.5 out of 12.0 and 10.5, so that a third part can
    // still be put in its place; 0 means unknown.
    if (merged && previous->said > 0) said = previous->said;
    if (start && *start > 0 && (said == 0 || *start < said)) said = *start;
    PhoneCallState::Turn turn;
    turn.heard = text;
    turn.said = said;
    turn.t.insert(QStringLiteral("received"), arrived);
    turn.t.insert(QStringLiteral("heard"), now);
    // The clip is ready beforehand and takes index 0, so the phone can play it without waiting for
    // the reply. The mark in `backchanneled` lets spoke() drop a second "Mm-hm.".
    if (PhoneTalk::midThought(text) && m_state.backchannel) {
        turn.sentences << QStringLiteral("Mm-hm.");
        turn.audio << *m_state.backchannel;
        m_state.backchanneled.insert(id);
        PhoneTalk::trace(QStringLiteral("mac   backchannel right away"));
    }
    // Stored before the question is asked, since spoke() and renderJob() look the turn up by its
    // id.
    m_state.turns.insert(id, turn);
    m_call.ask(text, id, query.contains(QStringLiteral("model")) ? std::optional<QString>(query.value(QStringLiteral("model"))) : std::nullopt,
        query.value(QStringLiteral("phrase")) == QLatin1String("1"), language, onPhone);
    co_return OlvekReply::json(QJsonObject{{QStringLiteral("turn"), id}, {QStringLiteral("heard"), text}, {QStringLiteral("merged"), merged}});
}

QCoro::Task<HttpReply> PhoneCallTurns::poll(QMap<QString, QString> query)
{
    QPointer<PhoneCallTurns> self = this;
    const HttpReply noTurn = OlvekReply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("no turn")}});
    const QString id = query.value(QStringLiteral("turn"));
    if (!query.contains(QStringLiteral("turn")) || !m_state.turns.contains(id)) co_return noTurn;
    // A negative or unreadable start counts as the first sentence.
    const int from = std::max(0, wholeNumber(query, QStringLiteral("from")).value_or(0));

    if (query.value(QStringLiteral("wait")) == QLatin1String("1")) {
        // Holds the request for up to 3 s, until there is audio past `from`, the turn is done or
        // it is gone; after that the answer may hold no new sentences.
        const QDateTime deadline = Time::now().addMSecs(3000);
        // Copied so the wait doesn't depend on a member of an object that may be destroyed
        // meanwhile.
        const Later::Schedule schedule = m_schedule;
        while (Time::now() < deadline) {
            if (!m_state.turns.contains(id) || m_state.turns[id].done || m_state.turns[id].audio.size() > from) break;
            co_await PhoneWait{schedule, 30, nullptr};
            if (!self) co_return noTurn;
        }
    }
    if (!m_state.turns.contains(id)) co_return noTurn;
    // A reference will do here, as no co_await follows that could let the turn be removed.
    const PhoneCallState::Turn& turn = m_state.turns[id];
    QJsonObject timing;
    const auto put = [&](const char* key, const char* a, const char* b) {
        // A stage not reached yet is left out instead of being sent as 0.
        if (const auto seconds = gap(turn.t, a, b)) timing.insert(QString::fromLatin1(key), *seconds);
    };
    put("hearing", "received", "heard");
    put("claude", "heard", "text");
    put("voice", "text", "voiced");
    // With three entries, from=2 sends the third and from=3 sends empty lists. "end" is held back
    // until the turn is done, so the phone doesn't hang up with sentences still to come.
    co_return OlvekReply::json(QJsonObject{
        {QStringLiteral("sentences"), QJsonArray::fromStringList(turn.sentences.mid(from))},
        {QStringLiteral("audio"), QJsonArray::fromStringList(turn.audio.mid(from))},
        {QStringLiteral("done"), turn.done},
        {QStringLiteral("end"), turn.done && turn.end},
        {QStringLiteral("timing"), timing},
    });
}

HttpReply PhoneCallTurns::audio(const QString& path)
{
    // The name is only ever a key of `files`: nothing of the request becomes a path.
    const QString name = path.mid(QStringLiteral("/talk/audio/").size());
    if (!m_state.files.contains(name)) return gone();
    const std::optional<QByteArray> bytes = Files::read(m_state.files.value(name));
    if (!bytes) return gone();

    for (auto it = m_state.turns.begin(); it != m_state.turns.end(); ++it) {
        const qsizetype i = it->audio.indexOf(name);
        if (i < 0) continue;
        PhoneCallState::Turn& turn = it.value();
        // Fetching index 2 makes this 3, and fetching index 0 again later doesn't lower it. Once
        // above 0, turn() no longer joins new words to this turn.
        turn.played = std::max(turn.played, int(i) + 1);
        // The first fetch alone sets the mark and logs the timing.
        if (!turn.t.contains(QStringLiteral("played"))) {
            turn.t.insert(QStringLiteral("played"), Time::now());
            m_call.logTiming(it.key());
            if (turn.t.contains(QStringLiteral("received")))
                PhoneTalk::trace(QStringLiteral("mac   timing      hearing ") + gapText(turn.t, "received", "heard") +
                                 QStringLiteral(" s \u00B7 Claude ") + gapText(turn.t, "heard", "text") +
                                 QStringLiteral(" s \u00B7 voice ") + gapText(turn.t, "text", "voiced") +
                                 QStringLiteral(" s \u00B7 first audio out ") +
                                 QString::asprintf("%.1f", turn.t[QStringLiteral("received")].msecsTo(Time::now()) / 1000.0) +
                                 QStringLiteral(" s after the clip arrived"));
        }
        PhoneTalk::trace(QStringLiteral("mac   audio sent  #%1: ").arg(i + 1) + turn.sentences.value(i));
        break;
    }
    // Reached even when no turn lists the name: being in `files` is enough to be served.
    return HttpReply{200, QStringLiteral("audio/wav"), *bytes};
}
