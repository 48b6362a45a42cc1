// The phone's requests during a call: a heard turn, pieces of an utterance,
// the poll for the reply and its audio.
#include "phone/PhoneCall.h"

#include "app/Mirel.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Time.h"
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

// Missing, empty, non-numeric and too large values all give none, so the caller can tell them from
// a real 0.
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

// Seconds between two stamps, so 1500 ms gives 1.5; none if either step has not happened.
std::optional<double> gap(const QMap<QString, QDateTime>& t, const char* from, const char* to)
{
    const QString a = QString::fromLatin1(from), b = QString::fromLatin1(to);
    if (!t.contains(a) || !t.contains(b)) return std::nullopt;
    return t[a].msecsTo(t[b]) / 1000.0;
}

QString gapText(const QMap<QString, QDateTime>& t, const char* from, const char* to)
{
    // A greeting's turn has no "heard", "text" or "voiced" stamp, so its gaps show as "?".
    const auto seconds = gap(t, from, to);
    return seconds ? QString::asprintf("%.1f", *seconds) : QStringLiteral("?");
}

QString newID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

QCoro::Task<HttpReply> PhoneCall::handle(QString method, QString path, QMap<QString, QString> query, QByteArray body)
{
    // Comes before the routing, so each request, even one for an unknown path, counts as activity
    // of the call.
    keepAwake();
    const bool get = method == QLatin1String("GET");
    const bool post = method == QLatin1String("POST");
    if (get && path == QLatin1String("/talk/trace")) co_return m_greet.trace();
    if (post && path == QLatin1String("/talk/chunk")) co_return chunkRoute(query, body);
    // The routes that wait take their arguments by value, because a coroutine's reference
    // parameters could dangle after it is suspended.
    if (post && path == QLatin1String("/talk/turn")) co_return co_await turnRoute(query, body);
    if (get && path == QLatin1String("/talk/poll")) co_return co_await pollRoute(query);
    if (post && path == QLatin1String("/talk/where")) co_return m_greet.where(body);
    if (post && path == QLatin1String("/talk/note")) co_return m_greet.note(body);
    if (post && path == QLatin1String("/talk/greet")) co_return co_await m_greet.greet();
    if (post && path == QLatin1String("/talk/stop")) {
        interrupt();
        co_return json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (get && path.startsWith(QLatin1String("/talk/audio/"))) co_return audioRoute(path);
    co_return notFound();
}

void PhoneCall::dropStalePieces()
{
    const QDateTime now = Time::now();
    // The keys are copied first, since forgetUtterance() removes entries from `pieceAt` during the
    // loop.
    const QStringList utterances = pieceAt.keys();
    for (const QString& utt : utterances) {
        if (pieceAt[utt].secsTo(now) < pieceSeconds) continue;
        forgetUtterance(utt);
    }
}

// Clears the four records of an utterance together. A piece still being transcribed is not
// stopped: it enters its text and time again when it ends, and dropStalePieces() removes those
// later.
void PhoneCall::forgetUtterance(const QString& utt)
{
    pieces.remove(utt);
    pieceWork.remove(utt);
    pieceAt.remove(utt);
    m_pieceSeqs.remove(utt);
}

HttpReply PhoneCall::chunkRoute(const QMap<QString, QString>& query, const QByteArray& body)
{
    const std::optional<int> seq = wholeNumber(query, QStringLiteral("seq"));
    if (!query.contains(QStringLiteral("utt")) || !seq) return json(QJsonObject{{QStringLiteral("error"), QStringLiteral("no utt")}});
    const QString utt = query.value(QStringLiteral("utt"));

    // What the phone may leave waiting is bounded: stale utterances go, the
    // oldest gives way to a new one, and an utterance holds so many pieces.
    dropStalePieces();
    // Only a new utterance can push out another; one already waiting can go on adding pieces when
    // the table is full.
    if (!pieceAt.contains(utt) && pieceAt.size() >= utterancesWaiting) {
        QString oldest = pieceAt.firstKey();
        for (auto it = pieceAt.cbegin(); it != pieceAt.cend(); ++it)
            if (it.value() < pieceAt[oldest]) oldest = it.key();
        forgetUtterance(oldest);
    }
    // The set holds the sequence numbers already received, so a piece sent again is not counted
    // twice and gets through even when the utterance is full.
    QSet<int>& seqs = m_pieceSeqs[utt];
    if (seqs.size() >= piecesPerUtterance && !seqs.contains(*seq))
        return json(QJsonObject{{QStringLiteral("error"), QStringLiteral("too many pieces")}});
    seqs.insert(*seq);
    pieceAt.insert(utt, Time::now());

    // Whole division at 32000 bytes a second: 80000 bytes are shown as 2 s.
    PhoneTalk::trace(QStringLiteral("mac   piece in    utt ") + utt + QStringLiteral(" #%1, %2 s").arg(*seq).arg(body.size() / 32000));
    // Each piece waits for the one before it in the same utterance, so the newest job in
    // `pieceWork` stands for all of them.
    const std::optional<PhoneJob> previous = pieceWork.contains(utt) ? std::optional<PhoneJob>(pieceWork[utt]) : std::nullopt;
    const PhoneJob mine;
    pieceWork.insert(utt, mine);
    // Not awaited: the phone gets its answer at once while the transcription runs on.
    m_audio.pieceJob(previous, mine, utt, *seq, body);
    return json(QJsonObject{{QStringLiteral("ok"), true}});
}

QCoro::Task<HttpReply> PhoneCall::turnRoute(QMap<QString, QString> query, QByteArray body)
{
    QPointer<PhoneCall> self = this;
    const bool during = query.value(QStringLiteral("during")) == QLatin1String("1");
    // A second turn is refused while one is current, unless the phone says with during=1 that the
    // caller spoke over the reply.
    if (current && !during) co_return json(QJsonObject{{QStringLiteral("error"), QStringLiteral("busy")}});
    // Taken before any transcription, so the "hearing" time includes the wait for it.
    const QDateTime arrived = Time::now();

    QString text;
    std::optional<QString> language;
    bool onPhone = false;
    // A WAV file starts with "RIFF", so a leading brace marks text the phone recognised itself. If
    // it doesn't parse as an object, the body is handled as audio.
    const std::optional<QJsonObject> object = body.startsWith('{') ? Json::parseObject(body) : std::nullopt;
    if (object) {
        const QJsonValue said = object->value(QStringLiteral("text"));
        text = said.isString() ? said.toString().trimmed() : QString();
        const QJsonValue lang = object->value(QStringLiteral("language"));
        // Only the first two letters are used: "en-GB" becomes "en".
        if (lang.isString() && !lang.toString().isEmpty()) language = lang.toString().left(2).toLower();
        onPhone = true;
    } else {
        const std::optional<int> seq = wholeNumber(query, QStringLiteral("seq"));
        if (query.contains(QStringLiteral("utt")) && seq) {
            const QString utt = query.value(QStringLiteral("utt"));
            if (pieceWork.contains(utt)) {
                // Waiting for the newest job is enough, as it has waited for the earlier ones. The
                // texts of the pieces are then in place before they are joined.
                const PhoneJob previous = pieceWork[utt];
                (void)co_await previous;
                if (!self) co_return notFound();
            }
            const QString last = co_await m_audio.transcribe(body);
            if (!self) co_return notFound();
            pieces[utt].insert(*seq, last);
            QStringList parts;
            for (const QString& piece : std::as_const(pieces[utt]))
                if (!piece.isEmpty()) parts << piece;
            text = parts.join(u' ');
            forgetUtterance(utt);
        } else {
            text = co_await m_audio.transcribe(body);
            if (!self) co_return notFound();
        }
    }
    // Returned before anything is interrupted, so a clip without words does not stop a running
    // reply.
    if (text.isEmpty()) co_return json(QJsonObject{{QStringLiteral("heard"), QString()}});

    // Speech during a reply may be the reply itself, picked up by the microphone, so it is
    // compared with the latest turn's sentences. An echo leaves that turn untouched.
    if (during && latest && turns.contains(*latest) &&
        PhoneTalk::isEcho(text, turns[*latest].sentences.join(u' '))) {
        Log::line(QStringLiteral("phone: ignored an echo (%1 words)").arg(text.split(u' ', Qt::SkipEmptyParts).size()));
        co_return json(QJsonObject{{QStringLiteral("echo"), true}, {QStringLiteral("heard"), text}});
    }

    const QDateTime now = Time::now();
    const std::optional<double> start = number(query, QStringLiteral("start"));
    // A copy, because its text and times are still needed after interrupt() and after the new turn
    // is inserted.
    std::optional<Turn> previous = latest && turns.contains(*latest) ? std::optional<Turn>(turns[*latest]) : std::nullopt;
    // The new words continue the last turn if none of its audio was fetched, it holds heard text,
    // and it is still current or came in less than 30 seconds ago. "Book a table", then "for two"
    // five seconds later, become one request. A greeting has no heard text, so nothing is joined
    // to it.
    const bool merged = previous && previous->played == 0 && !previous->heard.isEmpty() &&
                        (current == latest || (previous->t.contains(QStringLiteral("received")) &&
                                               previous->t[QStringLiteral("received")].msecsTo(now) < 30'000));
    bool busy = false;
    if (merged) {
        // Clips can arrive out of order. If the earlier turn began at 15 and this one at 12, this
        // text goes first; if either start is unknown, the order of arrival decides.
        const bool theyBeganFirst = start && *start > 0 && previous->said > 0 && previous->said > *start;
        text = theyBeganFirst ? text + u' ' + previous->heard : previous->heard + u' ' + text;
        if (during || current) {
            interrupt();
            busy = during;
        }
        cutOff.reset();
    } else if (during) {
        interrupt();
        busy = true;
    } else if (current) {
        interrupt();
    }
    PhoneTalk::trace(QStringLiteral("mac   turn heard  ") + (merged ? QStringLiteral("(joined with the last) ") : QString()) +
                     (busy ? QStringLiteral("(while ") + Mirel::name() + QStringLiteral(" busy) ") : QString()) +
                     QStringLiteral(": ") + text);

    const QString id = newID();
    double said = 0;
    if (merged && previous->said > 0) said = previous->said;
    // A joined turn keeps the earlier start, with 0 for unknown: a previous 15 and a new 12 give
    // 12.
    if (start && *start > 0 && (said == 0 || *start < said)) said = *start;
    Turn turn;
    turn.heard = text;
    turn.said = said;
    turn.t.insert(QStringLiteral("received"), arrived);
    turn.t.insert(QStringLiteral("heard"), now);
    // If the caller seems to be in mid-thought and the clip is ready, it becomes the turn's first
    // entry and can be fetched before the engine answers. The id is remembered so that spoke()
    // drops a second acknowledgement.
    if (PhoneTalk::midThought(text) && backchannel) {
        turn.sentences << QStringLiteral("Mm-hm.");
        turn.audio << *backchannel;
        backchanneled.insert(id);
        PhoneTalk::trace(QStringLiteral("mac   backchannel right away"));
    }
    // Must come before ask(): a rendered sentence is attached only to a turn that is already in
    // the map.
    turns.insert(id, turn);
    ask(text, id, query.contains(QStringLiteral("model")) ? std::optional<QString>(query.value(QStringLiteral("model"))) : std::nullopt,
        query.value(QStringLiteral("phrase")) == QLatin1String("1"), language, onPhone);
    co_return json(QJsonObject{{QStringLiteral("turn"), id}, {QStringLiteral("heard"), text}, {QStringLiteral("merged"), merged}});
}

QCoro::Task<HttpReply> PhoneCall::pollRoute(QMap<QString, QString> query)
{
    QPointer<PhoneCall> self = this;
    const HttpReply noTurn = json(QJsonObject{{QStringLiteral("error"), QStringLiteral("no turn")}});
    const QString id = query.value(QStringLiteral("turn"));
    if (!query.contains(QStringLiteral("turn")) || !turns.contains(id)) co_return noTurn;
    // A negative or unreadable start counts as the first sentence.
    const int from = std::max(0, wholeNumber(query, QStringLiteral("from")).value_or(0));

    if (query.value(QStringLiteral("wait")) == QLatin1String("1")) {
        // A poll with wait=1 is held for up to three seconds, which saves the phone from asking
        // again and again.
        const QDateTime deadline = Time::now().addMSecs(3000);
        const Later::Schedule schedule = m_parts.schedule;
        while (Time::now() < deadline) {
            // `from` is the number of entries the phone already has: with from=2 the wait goes on
            // until a third appears, or the turn is done or gone.
            if (!turns.contains(id) || turns[id].done || turns[id].audio.size() > from) break;
            co_await PhoneWait{schedule, 30, nullptr};
            if (!self) co_return noTurn;
        }
    }
    if (!turns.contains(id)) co_return noTurn;
    // The reference is taken after the last wait; one held across a wait could dangle if the turn
    // was pruned meanwhile.
    const Turn& turn = turns[id];
    QJsonObject timing;
    const auto put = [&](const char* key, const char* a, const char* b) {
        if (const auto seconds = gap(turn.t, a, b)) timing.insert(QString::fromLatin1(key), *seconds);
    };
    put("hearing", "received", "heard");
    put("claude", "heard", "text");
    put("voice", "text", "voiced");
    // A start beyond the lists gives empty arrays. `end` is reported only together with `done`, so
    // the phone doesn't learn of the hang-up before the whole reply is there.
    co_return json(QJsonObject{
        {QStringLiteral("sentences"), QJsonArray::fromStringList(turn.sentences.mid(from))},
        {QStringLiteral("audio"), QJsonArray::fromStringList(turn.audio.mid(from))},
        {QStringLiteral("done"), turn.done},
        {QStringLiteral("end"), turn.done && turn.end},
        {QStringLiteral("timing"), timing},
    });
}

HttpReply PhoneCall::audioRoute(const QString& path)
{
    // The name is only ever a key of `files`: nothing of the request becomes a path.
    const QString name = path.mid(QStringLiteral("/talk/audio/").size());
    if (!files.contains(name)) return gone();
    const std::optional<QByteArray> bytes = Files::read(files.value(name));
    // The file can be missing or unreadable though its name is still registered; the phone gets
    // the same answer as for an expired name.
    if (!bytes) return gone();

    for (auto it = turns.begin(); it != turns.end(); ++it) {
        const qsizetype i = it->audio.indexOf(name);
        if (i < 0) continue;
        Turn& turn = it.value();
        // Holds the furthest entry fetched, counted from 1: after the third clip, fetching the
        // first again leaves 3. Once it is above 0, turnRoute() no longer joins new words to this
        // turn.
        turn.played = std::max(turn.played, int(i) + 1);
        // Only the first clip fetched sets the stamp, so a turn's timing is logged once.
        if (!turn.t.contains(QStringLiteral("played"))) {
            turn.t.insert(QStringLiteral("played"), Time::now());
            logTiming(it.key());
            if (turn.t.contains(QStringLiteral("received")))
                PhoneTalk::trace(QStringLiteral("mac   timing      hearing ") + gapText(turn.t, "received", "heard") +
                                 QStringLiteral(" s \u00B7 Claude ") + gapText(turn.t, "heard", "text") +
                                 QStringLiteral(" s \u00B7 voice ") + gapText(turn.t, "text", "voiced") +
                                 QStringLiteral(" s \u00B7 first audio out ") +
                                 QString::asprintf("%.1f", turn.t[QStringLiteral("received")].msecsTo(Time::now()) / 1000.0) +
                                 QStringLiteral(" s after the clip arrived"));
        }
        // The text is empty for the second and later files of one sentence.
        PhoneTalk::trace(QStringLiteral("mac   audio sent  #%1: ").arg(i + 1) + turn.sentences.value(i));
        break;
    }
    return HttpReply{200, QStringLiteral("audio/wav"), *bytes};
}
