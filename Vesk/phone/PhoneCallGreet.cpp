/*
 * Answers four small requests with JSON. greet() puts together a greeting and files it as an
 * ordinary turn, so the phone polls for it by the returned id as it does for a reply; it is the
 * one method here that waits, and so must check that its object still exists. where() checks a
 * position, replaces the stored one and hands expiry and place name to the call. note() adds a
 * line to the trace, and trace() returns the latest lines of the trace file.
 */
#include "phone/PhoneCallGreet.h"

#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Time.h"
#include "phone/OlvekReply.h"
#include "phone/PhoneCallTexts.h"
#include "phone/PhoneTalk.h"
#include "platform/UserAccount.h"

#include <QFile>
#include <QJsonArray>
#include <QPointer>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace {

constexpr int traceLines = 400;
constexpr double largestAccuracy = 1'000'000;
constexpr double oneDay = 86'400;

}  // namespace

PhoneCallGreet::PhoneCallGreet(Call& call, PhoneCallState& state) : m_call(call), m_state(state) {}

QCoro::Task<HttpReply> PhoneCallGreet::greet()
{
    QPointer<PhoneCallGreet> self = this;
    const QString first = PhoneCallTexts::firstName(UserAccount::shared().fullName());
    const QStringList hellos = PhoneCallTexts::hellos();
    const QString hello = hellos.at(m_call.pick(int(hellos.size())));
    QString question;
    PhoneCallState& state = m_state;
    if (state.callReason) {
        question = *state.callReason;
    } else {
        // The question for the hour joins the fixed ones as one more entry, so the pick below
        // covers it too.
        const QStringList questions =
            PhoneCallTexts::fixedQuestions() << PhoneTalk::hourQuestion(Time::now().time().hour());
        question = questions.at(m_call.pick(int(questions.size())));
    }
    // A reason serves one greeting; the next falls back to a picked question unless a new reason
    // is set.
    state.callReason.reset();
    const QString greeting = PhoneCallTexts::greeting(hello, first, question);

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    PhoneCallState::Turn turn;
    turn.t.insert(QStringLiteral("received"), Time::now());
    // Filed before the voice is rendered, so the turn is already part of the state, and the latest
    // one, during the wait.
    state.turns.insert(id, turn);
    state.latest = id;
    state.greeted = greeting;
    PhoneTalk::trace(QStringLiteral("mac   greeting    : ") + greeting);

    const QStringList made = co_await m_call.render(greeting);
    if (!self) {
        for (const QString& file : made) QFile::remove(file);
        co_return OlvekReply::json(QJsonObject{{QStringLiteral("turn"), id}});
    }
    QStringList sentences, audio;
    for (qsizetype i = 0; i < made.size(); ++i) {
        sentences << (i == 0 ? greeting : QString());
        audio << self->m_call.keepAudio(made[i]);
    }
    if (made.isEmpty()) {
        sentences << greeting;
        audio << QString();
    }
    // The turn may have been pruned while the voice rendered.
    QMap<QString, PhoneCallState::Turn>& turns = self->m_state.turns;
    if (turns.contains(id)) {
        turns[id].sentences << sentences;
        turns[id].audio << audio;
        // Marked done here because a greeting never becomes the current turn, so finished() would
        // not do it.
        turns[id].done = true;
    }
    co_return OlvekReply::json(QJsonObject{{QStringLiteral("turn"), id}});
}

HttpReply PhoneCallGreet::where(const QByteArray& body)
{
    const HttpReply bad = OlvekReply::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("bad")}});
    const std::optional<QJsonObject> object = Json::parseObject(body);
    if (!object) return bad;
    const QJsonValue lat = object->value(QStringLiteral("lat"));
    const QJsonValue lon = object->value(QStringLiteral("lon"));
    if (!lat.isDouble() || !lon.isDouble()) return bad;
    // Every number must be one: an infinity or NaN is refused.
    for (const char* key : {"lat", "lon", "accuracy", "speed", "heading", "at"}) {
        // A missing key or a value of another type is not a double and passes; for the optional
        // fields it then counts as absent.
        const QJsonValue value = object->value(QLatin1String(key));
        if (value.isDouble() && !std::isfinite(value.toDouble())) return bad;
    }
    // The phone gets the same answer as for a stored position, but nothing is kept or logged.
    if (m_call.locationOff()) return OlvekReply::json(QJsonObject{{QStringLiteral("ok"), true}});

    const auto optionalNumber = [&](const char* key) -> std::optional<double> {
        const QJsonValue value = object->value(QLatin1String(key));
        return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
    };
    const QDateTime now = Time::now();
    PhoneTalk::Where where;
    where.lat = lat.toDouble();
    where.lon = lon.toDouble();
    where.accuracy = optionalNumber("accuracy").value_or(0);
    // Zero is a real speed and is kept; a negative one is left unset, as if it had not been sent.
    if (const auto speed = optionalNumber("speed"); speed && *speed >= 0) where.speed = speed;
    if (const auto heading = optionalNumber("heading"); heading && *heading >= 0) where.heading = heading;
    // The age is bounded before it becomes a time: a fix from the future is
    // "now", one older than a day counts as a day old.
    double age = 0;
    // A fix from 90 seconds ago gives 90, one from two days ago gives 86400, and one without "at"
    // gives 0. The bound also keeps the conversion to whole milliseconds in range.
    if (const auto at = optionalNumber("at")) age = std::clamp(now.toMSecsSinceEpoch() / 1000.0 - *at, 0.0, oneDay);
    where.at = now.addMSecs(-qint64(age * 1000));
    // The former place name is carried over, so the new position is not nameless until another is
    // found.
    if (m_state.phoneAt) where.place = m_state.phoneAt->place;
    m_state.phoneAt = where;
    m_call.forgetWhere(PhoneTalk::keepSeconds);

    const QString motion = !where.speed ? QStringLiteral("speed unknown")
                           : *where.speed < 0.5 ? QStringLiteral("still")
                                                : QStringLiteral("moving");
    // The line holds accuracy, motion and age, but no coordinates. The accuracy is clamped for
    // this line alone, to fit the integer; the stored value stays as sent.
    Log::line(QStringLiteral("phone: location update (\u00B1%1 m, ").arg(qint64(std::clamp(where.accuracy, 0.0, largestAccuracy))) +
              motion + QStringLiteral(", measured %1s ago)").arg(qint64(age)));
    m_call.placeName(where.lat, where.lon);
    return OlvekReply::json(QJsonObject{{QStringLiteral("ok"), true}});
}

HttpReply PhoneCallGreet::note(const QByteArray& body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    // One invalid byte empties the whole note, yet a trace line is still written and the answer is
    // still ok.
    if (decoder.hasError()) text.clear();
    PhoneTalk::trace(QStringLiteral("phone ") + text);
    return OlvekReply::json(QJsonObject{{QStringLiteral("ok"), true}});
}

HttpReply PhoneCallGreet::trace() const
{
    const QString text = QString::fromUtf8(Files::read(PhoneTalk::traceFile()).value_or(QByteArray()));
    QStringList kept;
    // Lines are compared with `traceSince` as text, so this works as a time limit only while both
    // begin with a stamp that sorts by time.
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts))
        if (!(line < m_state.traceSince)) kept << line;
    // Of 1000 kept lines the list starts at index 600; with 400 or fewer the start is held at 0.
    return OlvekReply::json(QJsonObject{{QStringLiteral("lines"), QJsonArray::fromStringList(kept.mid(std::max<qsizetype>(0, kept.size() - traceLines)))}});
}
