/*
 * Holds the state of the setup wizard and moves it along three paths. The name and look are
 * written to Defaults as soon as they are set. A bot token, typed or picked up by the clipboard
 * timer, goes through use() to the bridge's check. The goal text goes through makeDraft() to the
 * drafter, and startGoal() saves the resulting mission and reports it through the bridge. Check
 * and draft both answer by callback, with m_checking and m_drafting set in between, and changed()
 * is the one signal that tells a view to read the state again.
 */
#include "setup/MirelSetupModel.h"

#include "agents/AgentStore.h"
#include "app/Features.h"
#include "app/Mirel.h"
#include "base/Time.h"
#include "missions/GoalDrafting.h"
#include "platform/Clipboard.h"
#include "platform/Defaults.h"
#include "telegram/Bridge.h"
#include "telegram/Telegram.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// All or nothing: a single entry that is not a string empties the whole list, so ["a", 3] gives no
// texts. A value that is not an array also gives none.
QStringList texts(const QJsonValue& value)
{
    QStringList out;
    if (!value.isArray()) return out;
    for (const QJsonValue& v : value.toArray()) {
        if (!v.isString()) return {};
        out << v.toString();
    }
    return out;
}

Mission::Sources sourcesOf(const QJsonObject& entry)
{
    Mission::Sources s;
    s.reddit = texts(entry.value(QLatin1String("reddit")));
    // A missing or non-string value reads as empty text, and then the optional stays unset instead
    // of holding an empty string.
    const QString hn = entry.value(QLatin1String("hn")).toString();
    if (!hn.isEmpty()) s.hn = hn;
    s.web = texts(entry.value(QLatin1String("web")));
    return s;
}

}  // namespace

MirelSetupModel::Bridge MirelSetupModel::Bridge::live()
{
    // The three functions fill the struct by position, so they must keep the order setUp, share,
    // watch.
    return {[](const QString& token, std::function<void(const std::optional<QString>&)> done) {
                Telegram::setUp(token, std::move(done));
            },
            [](const QString& text) { Telegram::share(text); },
            [](QObject* context, std::function<void()> changed) {
                QObject::connect(&Telegram::shared(), &Telegram::Bridge::changed, context, std::move(changed));
            }};
}

bool MirelSetupModel::isToken(const QString& text)
{
    // At least five digits, a colon, then at least thirty letters, digits, underscores or hyphens,
    // with nothing around them. Callers trim first, since a leading space would fail the match.
    static const QRegularExpression pattern(QStringLiteral("^\\d{5,}:[A-Za-z0-9_-]{30,}$"));
    return pattern.match(text).hasMatch();
}

QString MirelSetupModel::badTokenText()
{
    return QStringLiteral("That doesn't look like a bot token. It's the line after \"Use this token to access the HTTP API\".");
}

QString MirelSetupModel::refusedText()
{
    return QStringLiteral("Telegram didn't accept that token. Copy it again from BotFather.");
}

QString MirelSetupModel::undraftableText()
{
    return QStringLiteral("Couldn't make that into a goal. Try saying it another way.");
}

QString MirelSetupModel::needsDetailText()
{
    return QStringLiteral("That one needs a detail only you know (a number, a link). Set it up in Missions instead.");
}

QString MirelSetupModel::saveFailedText() { return QStringLiteral("Couldn't save that goal. Try again."); }

MirelSetupModel::Drafted MirelSetupModel::draftOf(const std::optional<QJsonObject>& reply, const QString& goal)
{
    // No reply at all and a reply without a title text both end as an undraftable goal.
    const QString title = reply ? reply->value(QLatin1String("title")).toString() : QString();
    if (title.isEmpty()) return {std::nullopt, undraftableText()};

    const QJsonValue brief = reply->value(QLatin1String("brief"));
    QList<QJsonObject> agents;
    for (const QJsonValue& v : reply->value(QLatin1String("agents")).toArray())
        if (v.isObject()) agents << v.toObject();

    // Four underscores mark a gap the engine could not fill: only the user can.
    QString joined = title + brief.toString();
    // The agents are searched as compact JSON, so a gap is found in any of their fields, however
    // deeply nested.
    for (const QJsonObject& a : agents) joined += QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Compact));
    if (joined.contains(QLatin1String("____"))) return {std::nullopt, needsDetailText()};

    Mission m;
    m.title = title;
    // Without a brief from the engine, the user's own words serve as one.
    m.brief = brief.isString() ? brief.toString() : goal;
    const QString kind = reply->value(QLatin1String("kind")).toString();
    if (kind == QLatin1String("watch") || kind == QLatin1String("task")) m.kind = kind;
    // A watch runs every four hours until its condition, a task gets no schedule here, and any
    // other kind keeps the mission's default kind and runs daily at 08:00.
    if (kind == QLatin1String("watch")) {
        m.schedule = Mission::Schedule{};
        m.schedule->everyHours = 4;
        m.watch = Mission::Watch{reply->value(QLatin1String("until")).toString(), {}};
    } else if (kind != QLatin1String("task")) {
        m.schedule = Mission::Schedule{};
        m.schedule->dailyAt = QStringLiteral("08:00");
    }
    // Set to an empty list, not left unset. A single agent then puts its sources on the mission
    // itself, while two agents become two satellites, each with its own sources; with no agents
    // the list stays empty.
    m.satellites = QList<Mission::Satellite>();
    if (agents.size() == 1) {
        m.sources = sourcesOf(agents.first());
    } else {
        for (const QJsonObject& a : agents) {
            Mission::Satellite s;
            const QJsonValue name = a.value(QLatin1String("name"));
            s.name = name.isString() ? name.toString() : QStringLiteral("source");
            s.sources = sourcesOf(a);
            m.satellites->append(s);
        }
    }
    return {m, {}};
}

QString MirelSetupModel::whenOf(const Mission& mission)
{
    return mission.schedule ? mission.schedule->label().toLower() : QStringLiteral("once, now");
}

MirelSetupModel::MirelSetupModel(AgentStore& store, Bridge bridge, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_bridge(std::move(bridge)),
      m_drafter(new GoalDrafting(store, this)),
      m_name(Mirel::name()),
      m_look(Mirel::lookIndex()),
      // A token already on the clipboard is not taken; only a new copy is.
      m_lastChange(Clipboard::shared().changeCount())
{
    // Only the interval is set here; the timer first runs through watchClipboard() or
    // setResting().
    m_timer.setInterval(pollMs);
    connect(&m_timer, &QTimer::timeout, this, &MirelSetupModel::tick);
    // The owner's first message lands in the bridge, not here: the steps follow it.
    if (m_bridge.watch) m_bridge.watch(this, [this] { Q_EMIT changed(); });
}

MirelSetupModel::~MirelSetupModel() { *m_alive = false; }

void MirelSetupModel::setName(const QString& name)
{
    // Stored as typed: readers trim it and fall back to the default name.
    Defaults::shared().set(Mirel::nameKey, name);
    assign(m_name, name);
}

void MirelSetupModel::setLook(int look)
{
    Defaults::shared().set(Mirel::lookKey, qint64(look));
    // Stored in seconds with the milliseconds as a fraction: 1700000000500 ms becomes
    // 1700000000.5.
    Defaults::shared().set(Mirel::updatedKey, Time::now().toMSecsSinceEpoch() / 1000.0);
    Mirel::writeAvatar();
    assign(m_look, look);
}

void MirelSetupModel::setToken(const QString& token) { assign(m_token, token); }
void MirelSetupModel::setBot(const std::optional<QString>& bot) { assign(m_bot, bot); }
void MirelSetupModel::setGoal(const QString& goal) { assign(m_goal, goal); }
void MirelSetupModel::clearDraft() { assign(m_draft, std::optional<Mission>()); }

void MirelSetupModel::watchClipboard()
{
    Mirel::writeAvatar();
    // Two flags decide about the timer: it runs only while the watch is wanted and the user is not
    // resting. A call during a rest just records the wish, and setResting(false) starts the timer
    // later.
    m_wanted = true;
    if (!m_resting) m_timer.start();
}

void MirelSetupModel::stopWatching()
{
    m_wanted = false;
    m_timer.stop();
}

void MirelSetupModel::setResting(bool resting)
{
    // A repeated value must stop here, or each call would restart the interval and look at the
    // clipboard again.
    if (m_resting == resting) return;
    m_resting = resting;
    // The rest is recorded even with no watch wanted, so a later watchClipboard() takes it into
    // account.
    if (!m_wanted) return;
    if (resting) {
        m_timer.stop();
        return;
    }
    m_timer.start();
    tick();
}

void MirelSetupModel::tick()
{
    const qint64 count = Clipboard::shared().changeCount();
    // With a bot already set the count is not marked as seen, so a copy made in that time is still
    // looked at if the bot is cleared.
    if (count == m_lastChange || m_bot) return;
    // Looked at again once the check in flight is over.
    if (m_checking) return;
    // Marked before the text is tested, so a copy that is no token is read once and not at every
    // tick.
    m_lastChange = count;
    const QString text = Clipboard::shared().text().trimmed();
    if (!isToken(text)) return;
    setToken(text);
    use();
}

void MirelSetupModel::use()
{
    const QString token = m_token.trimmed();
    if (!isToken(token)) {
        assign(m_problem, std::optional<QString>(badTokenText()));
        return;
    }
    // Set before the bridge is called: if the answer came at once and the flag were raised
    // afterwards, it would stay up and tick() would take no further token.
    m_checking = true;
    m_problem.reset();
    Q_EMIT changed();
    // m_alive is the only owner of this pointer, so it expires with the model, and a late answer
    // returns before touching any member.
    std::weak_ptr<bool> alive = m_alive;
    m_bridge.setUp(token, [this, alive](const std::optional<QString>& bot) {
        if (alive.expired()) return;
        m_checking = false;
        // A refusal leaves the token text as it is, so the user can correct it.
        if (bot)
            m_bot = bot;
        else
            m_problem = refusedText();
        Q_EMIT changed();
    });
}

void MirelSetupModel::makeDraft()
{
    const QString goal = GoalDrafting::sent(m_goal);
    // One draft at a time: a second request while one is being made is ignored, as is an empty
    // goal.
    if (goal.isEmpty() || m_drafting) return;
    m_drafting = true;
    m_goalProblem.reset();
    // The old draft goes first, so startGoal() has nothing to start until the new answer is in.
    m_draft.reset();
    Q_EMIT changed();
    // The goal is captured as it was sent; the user may edit the field meanwhile, and draftOf()
    // may need these words as the brief.
    m_drafter->startReply(goal, [this, goal](const std::optional<QJsonObject>& reply) {
        m_drafting = false;
        const Drafted d = draftOf(reply, goal);
        m_draft = d.mission;
        if (!d.mission) m_goalProblem = d.problem;
        Q_EMIT changed();
    });
}

void MirelSetupModel::startGoal()
{
    if (!m_draft) return;
    Features::set(Feature::missions, true);
    // A copy, because whoever hears changed() below may clear the draft before the message is put
    // together.
    const Mission mission = *m_draft;
    // Shown as started, and told to Telegram, only once it is on disk.
    if (!m_store.operations().save(mission, std::nullopt, /*pullNow=*/true, /*keepState=*/false)) {
        assign(m_goalProblem, std::optional<QString>(saveFailedText()));
        return;
    }
    m_goalProblem.reset();
    m_started = mission.title;
    Q_EMIT changed();
    m_bridge.share(QStringLiteral("Your first goal is set: ") + mission.title + QStringLiteral(", ") + whenOf(mission)
                   + QStringLiteral(". I'll send what I find here."));
}
