/*
 * Turns a typed goal into a mission draft by sending it to the engine and mapping the JSON reply
 * onto a MissionDraft. start() wraps startReply(), which keeps the caller's callback in m_done;
 * that callback doubles as the in-flight flag. A request ends in finish(), reached either from the
 * reply or from the timer's check(). m_request numbers the requests so that a late reply can be
 * told from the current one.
 */
#include "missions/GoalDrafting.h"

#include "agents/AgentStore.h"
#include "agents/Schedules.h"
#include "agents/DraftReply.h"
#include "base/Text.h"
#include "base/Time.h"

#include <QPointer>
#include <QRegularExpression>

namespace {

const QRegularExpression& gap()
{
    // Four or more underscores in a row count as one gap, so eight of them become a single
    // placeholder while three stay as text.
    static const QRegularExpression re(QStringLiteral("_{4,}"));
    return re;
}

// The result indexes MissionDraft::schedules(), so the numbers must follow that table's order.
// Unknown words, and "daily18", land on row 5, every day.
int rowOf(const QString& word)
{
    if (word == QLatin1String("off")) return 0;
    if (word == QLatin1String("15m")) return 1;
    if (word == QLatin1String("30m")) return 2;
    if (word == QLatin1String("1h")) return 3;
    if (word == QLatin1String("4h")) return 4;
    return 5;
}

}  // namespace

GoalDrafting::GoalDrafting(AgentStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &GoalDrafting::check);
}

QString GoalDrafting::sent(const QString& goal)
{
    return Text::trimBlanks(goal);
}

bool GoalDrafting::canDraft(const QString& goal, bool drafting)
{
    return !drafting && !sent(goal).isEmpty();
}

QString GoalDrafting::errorText()
{
    return QStringLiteral("Couldn't draft that. Try saying it another way, or start from a shape below.");
}

MissionDraft::Blank GoalDrafting::detailBlank()
{
    return {QStringLiteral("detail"), QStringLiteral("Fill in"),
            QStringLiteral("what only you know (a product, a number, a link)"), QString()};
}

MissionDraft GoalDrafting::draft(const QJsonObject& reply, const QString& goal)
{
    const DraftReply r = DraftReply::from(reply);
    MissionDraft d;
    d.templateId = QStringLiteral("goal");
    d.title = r.title;
    // The goal steps in only when the reply has no string under "brief"; an empty string there
    // does not bring it back.
    d.brief = reply.value(QLatin1String("brief")).isString() ? r.brief : goal;
    d.kind = r.kind;
    d.until = r.until;
    d.schedule = rowOf(r.schedule);
    // rowOf() has already chosen the daily row; this only moves its time from the constructor's
    // default to 18:00.
    if (r.schedule == QLatin1String("daily18"))
        if (const auto six = Schedules::today(QStringLiteral("18:00"))) d.time = *six;

    QList<MissionDraft::Satellite> rows;
    for (const DraftReply::Agent& a : r.agents) {
        MissionDraft::Satellite row;
        row.name = a.name;
        row.reddit = a.reddit.join(QStringLiteral(", "));
        row.hn = a.hn;
        row.web = a.web.join(QStringLiteral(", "));
        rows << row;
    }
    if (rows.isEmpty()) rows << MissionDraft::Satellite();
    // A one-agent mission's lead goes unnamed, whatever the engine called it.
    if (rows.size() == 1) rows.first().name.clear();
    d.satellites = rows;

    // These pointers reach into d itself, so they are taken after d.satellites is assigned, and no
    // row may be added while they are in use.
    QList<QString*> texts{&d.title, &d.brief, &d.until};
    for (MissionDraft::Satellite& row : d.satellites) texts << &row.reddit << &row.hn << &row.web;
    const bool gaps = std::any_of(texts.begin(), texts.end(), [](const QString* t) { return t->contains(gap()); });
    if (gaps) {
        // One blank serves all gaps: a gap in the brief and another in a web source both become
        // {detail} and later get the same value.
        d.blanks = {detailBlank()};
        for (QString* t : texts) t->replace(gap(), QStringLiteral("{detail}"));
    }
    return d;
}

bool GoalDrafting::start(const QString& goal, Drafted done)
{
    const QString text = sent(goal);
    return startReply(goal, [text, done = std::move(done)](const std::optional<QJsonObject>& reply) {
        if (done) done(reply ? std::optional<MissionDraft>(draft(*reply, text)) : std::nullopt);
    });
}

bool GoalDrafting::startReply(const QString& goal, Replied done)
{
    const QString text = sent(goal);
    if (text.isEmpty() || drafting()) return false;
    // An empty callback is swapped for one that does nothing, because a null m_done would make
    // drafting() report false and leave finish() nothing to call.
    m_done = done ? std::move(done) : [](const std::optional<QJsonObject>&) {};
    m_started = Time::now();
    const int request = ++m_request;
    m_tick.start();
    Q_EMIT draftingChanged(true);
    QPointer<GoalDrafting> self = this;
    m_store.queries().draftMission(text, [self, request](const std::optional<QJsonObject>& reply) {
        // A reply after the request was given up belongs to nobody.
        if (!self || self->m_request != request || !self->drafting()) return;
        self->finish(reply);
    });
    return true;
}

void GoalDrafting::check()
{
    if (!drafting() || m_started.secsTo(Time::now()) < limitSeconds) return;
    // The number moves on before the drafts are stopped. A reply delivered from within
    // stopDrafts() would otherwise run finish() first, and the call below would then invoke an
    // empty function.
    ++m_request;
    m_store.queries().stopDrafts();
    finish(std::nullopt);
}

void GoalDrafting::finish(const std::optional<QJsonObject>& reply)
{
    m_tick.stop();
    // m_done is emptied before the signal and the callback run, so both see drafting() as false
    // and the callback may start the next request.
    const Replied done = std::exchange(m_done, nullptr);
    Q_EMIT draftingChanged(false);
    done(reply);
}
