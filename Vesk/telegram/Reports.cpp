/*
 * Decides which ended runs are sent to Telegram and under which title, starts the brief, and
 * records ratings given by button. Most of it meets in runsEnded, which settles the debt that
 * oweRun noted in the shared Owed, ends a watched pull and may set the timer for a brief. The
 * brief is itself a run: its id goes back through oweRun, and its text comes out of runsEnded like
 * another owed answer. Each change to Owed here is followed by saveOwed.
 */
#include "telegram/Reports.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/HandedFiles.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/Time.h"
#include "telegram/BotApi.h"
#include "telegram/Group.h"
#include "telegram/Link.h"
#include "telegram/Owed.h"
#include "telegram/PlainText.h"
#include "telegram/Switches.h"
#include "telegram/Turns.h"

#include <QPointer>

namespace Telegram {

namespace {

// The delay is in milliseconds for the scheduler, the age below in seconds for addSecs.
constexpr int briefDelayMs = 90 * 1000;
constexpr qint64 briefAgeSeconds = 6 * 60 * 60;

const QString briefInstruction = QStringLiteral(
    "You're writing the brief, the user's morning letter, from their missions' latest reports, newest first. Short "
    "enough to read in a minute, plain text: the first line is a headline of at most eight words for the day. Then one "
    "short line per mission that has news (the mission's name, a colon, the one thing that matters, a link only if it's "
    "worth opening); missions with nothing new get no line. At most 6 lines. The last line: 'TL;DR: ' and one "
    "sentence, the single thing to know today (or 'TL;DR: quiet day.'). No markdown.");

}  // namespace

Reports::Reports(BotApi& api, const Link& link, Owed& owed, Turns& turns, Group& group, const Switches& switches,
                 const Later::Schedule& schedule)
    : m_api(api), m_link(link), m_owed(owed), m_turns(turns), m_group(group), m_switches(switches), m_schedule(schedule)
{
}

// A name the store no longer lists still gets a readable label, made from the name itself.
QString Reports::missionLabel(const QString& name)
{
    for (const Agent& agent : AgentStore::shared().allMissions())
        if (agent.name == name) return agent.title();
    return Text::capitalizeWords(name);
}

// The debt is noted before the run is looked up. A short run may have ended before its id arrived
// here, so its end is passed to runsEnded from this method, which can settle only a debt that
// already exists.
void Reports::oweRun(const QString& runID, const QString& label)
{
    m_owed.owe(runID, label);
    m_turns.saveOwed();
    const RunTable& runs = AgentStore::shared().runs();
    for (auto it = runs.cbegin(); it != runs.cend(); ++it)
        for (const Run& run : *it)
            if (run.id == runID && run.status != QLatin1String("working")) {
                // A report or a meeting was posted when it ended, owed or not.
                if (!run.isReport() && run.kind != QLatin1String("board")) runsEnded({{it.key(), run}});
                return;
            }
}

void Reports::runsEnded(const QList<std::pair<QString, Run>>& ended)
{
    // Returns before anything is settled, so with the switch off or no chat linked the debts stay
    // as they are.
    if (!m_switches.enabled || !m_link.chatID || ended.isEmpty()) return;
    for (const auto& [name, run] : ended) {
        const QString label = missionLabel(name);
        // An owed label does two jobs: it gets the run past the filter below, whatever the
        // switches say, and it becomes the title.
        std::optional<QString> owed = m_owed.settle(run.id);
        m_turns.saveOwed();
        // A board run is given a heading even when nobody is owed it, so it passes the filter too.
        if (!owed && run.kind == QLatin1String("board")) owed = QStringLiteral("🏛 Meeting room");

        const bool report = run.isReport();
        const bool check = run.kind == QLatin1String("check");
        const bool done = run.status == QLatin1String("done");
        const std::optional<QString> watch = run.watchStatus();
        // Quiet runs are those of satellites, and checks that finished and found the same as
        // before. A failed check isn't quiet on that account, because done is required.
        const bool quiet = run.satellite().has_value() || (check && watch == QLatin1String("same") && done);
        const bool answersPull = report && !quiet && m_owed.watchesPull(name);
        // Only the report asked for ends a /pull: an answer to /ask of the same mission leaves it waiting.
        if (answersPull) {
            m_owed.endPull(name);
            m_turns.saveOwed();
        }
        // Comes before the filter on purpose: with briefs on and digests off, a finished pull is
        // not sent by itself but still leads to a brief. A pull the owner asked for doesn't start
        // one.
        if (!answersPull && report && !quiet && m_switches.briefs && done && !check) scheduleBrief();
        if (!owed && !answersPull && !(report && !quiet && (m_switches.digests || check))) continue;

        QString body;
        if (done) {
            const std::optional<QString> result = run.result();
            // A finished run without a result still sends a message, with "(empty)" as its body.
            body = result ? plainText(*result) : QStringLiteral("(empty)");
        } else {
            body = QStringLiteral("That didn't work (") + run.status + QStringLiteral(").");
        }
        QString title;
        if (owed) title = *owed;
        else if (check && watch == QLatin1String("done")) title = QStringLiteral("✅ ") + label + QStringLiteral(" · done, standing down");
        else if (check) title = QStringLiteral("👁 ") + label + QStringLiteral(" · changed");
        else if (run.kind == QLatin1String("report")) title = QStringLiteral("📌 ") + label + QStringLiteral(" · report");
        else title = QStringLiteral("📌 ") + label + QStringLiteral(" · pull");
        const QString text = title + QStringLiteral("\n\n") + body;
        // Only a finished report carries its run id along for rating; failures and other answers
        // go without.
        const std::optional<QString> rate = report && done ? std::optional<QString>(run.id) : std::nullopt;

        // With a group linked, reports go to their mission's topic. The brief is recognised only
        // by the newspaper sign that brief() puts at the start of its label, so changing that
        // label would change where it goes.
        if (m_link.groupID && report) m_group.intoTopic(name, label, text, rate);
        else if (m_link.groupID && owed && owed->startsWith(QStringLiteral("📰"))) m_api.send(text, std::nullopt, m_link.groupID);
        else m_api.send(text, rate);
        Log::line(QStringLiteral("telegram: sent ") + (report ? QStringLiteral("pull") : QStringLiteral("answer")) +
                  QStringLiteral(" for ") + name);
    }
}

void Reports::scheduleBrief()
{
    // There is one timer, and a new call replaces it, so pulls that end close together share a
    // brief: ends at 0 s and 60 s put it at 150 s.
    m_briefTimer = m_schedule(briefDelayMs, [this] {
        // The timer whose callback runs is let go after it, never inside it.
        if (m_briefTimer) m_briefTimer.release()->deleteLater();
        AgentStore& store = AgentStore::shared();
        for (const Agent& agent : store.allMissions())
            for (const Run& run : store.missionState().pulls(agent))
                if (run.status == QLatin1String("working")) {
                    // While a pull is still working, the brief waits another full delay, so that
                    // its result can be included.
                    scheduleBrief();
                    return;
                }
        brief(false);
    });
}

// Takes the latest run of each mission, and with everything set ignores its age. False means there
// was nothing to write about; true means the launch was requested, not that a run has started, as
// the callback may bring no id.
bool Reports::brief(bool everything)
{
    AgentStore& store = AgentStore::shared();
    // At 09:00 the limit is 03:00: a run dated 02:59 is left out, one at exactly 03:00 stays in,
    // and one without a date is left out.
    const QDateTime cutOff = Time::now().addSecs(-briefAgeSeconds);
    QStringList sections;
    for (const Agent& agent : store.allMissions()) {
        const std::optional<Run> run = store.missionState().latest(agent);
        if (!run) continue;
        if (!everything) {
            const std::optional<QDateTime> date = run->date();
            if (!date || *date < cutOff) continue;
        }
        sections << QStringLiteral("## ") + missionLabel(agent.name) + QStringLiteral(" (") +
                        run->kind.value_or(QStringLiteral("pull")) + QStringLiteral(" of ") + run->id + QStringLiteral(")\n\n") +
                        run->result().value_or(QString());
    }
    if (sections.isEmpty()) return false;
    const QString context = briefInstruction + QStringLiteral("\n\n") + sections.join(QStringLiteral("\n\n---\n\n"));
    QStringList args{QStringLiteral("run"), QStringLiteral("chat"), QStringLiteral("Write the brief.")};
    args << RoleSettings::shared().modelArgs(QStringLiteral("agents")) << QStringLiteral("--kind") << QStringLiteral("brief");
    if (const std::optional<QString> file = HandedFiles::context(context)) args << QStringLiteral("--context") << *file;
    // The launcher answers later, when this object may be gone, so the callback holds a guarded
    // pointer instead of this.
    const QPointer<Reports> self(this);
    store.launcher().vesk(args, [self](const std::optional<QString>& runID) {
        if (!self || !runID) return;
        self->oweRun(*runID, QStringLiteral("📰 Brief"));
    });
    Log::line(QStringLiteral("telegram: brief from ") + QString::number(sections.size()) + QStringLiteral(" pull(s)"));
    return true;
}

void Reports::share(const QString& text) { m_api.send(plainText(text)); }

// The query is taken by value because the coroutine suspends, and a reference to the caller's
// temporary would dangle afterwards.
QCoro::Task<> Reports::rated(QJsonObject query)
{
    const QJsonValue callbackID = query.value("id");
    if (!callbackID.isString()) co_return;
    const QJsonValue fromID = query.value("from").toObject().value("id");
    const std::optional<qint64> sender = fromID.isDouble() ? Json::wholeNumberOf(fromID) : std::nullopt;
    // Button data has the form "r:<run id>:<rating>". Empty parts are skipped, so "r::useful"
    // yields two parts and fails the size test below.
    const QStringList data = query.value("data").toString().split(u':', Qt::SkipEmptyParts);
    std::optional<Run> run;
    if (sender == m_link.ownerID && data.size() == 3 && data[0] == QLatin1String("r")) {
        // The id is only ever compared with the runs the store knows, never made into a path.
        for (const QList<Run>& runs : AgentStore::shared().runs())
            for (const Run& r : runs)
                if (!run && r.id == data[1]) run = r;
    }
    const QPointer<Reports> self(this);
    if (!run) {
        // Answered even when no run matches, because a Telegram client shows the button as busy
        // until its query is answered.
        auto answering = m_api.call(QStringLiteral("answerCallbackQuery"), QJsonObject{{"callback_query_id", callbackID}});
        co_await answering;
        co_return;
    }
    const QString rating = data[2];
    // Stored before the first wait, so the rating doesn't depend on the calls to Telegram
    // succeeding.
    AgentStore::shared().operations().rate(*run, rating);
    auto answering = m_api.call(QStringLiteral("answerCallbackQuery"),
                          QJsonObject{{"callback_query_id", callbackID},
                                      {"text", rating == QLatin1String("useful") ? QStringLiteral("Noted: useful")
                                                                                 : QStringLiteral("Noted: not useful")}});
    co_await answering;
    // The object may have been destroyed during the wait, so self is tested before the member
    // m_api is touched.
    if (!self || m_api.closing()) co_return;
    const QJsonObject message = query.value("message").toObject();
    const QJsonValue messageID = message.value("message_id");
    const std::optional<qint64> messageNumber = messageID.isDouble() ? Json::wholeNumberOf(messageID) : std::nullopt;
    if (!messageNumber) co_return;
    const QJsonValue chatValue = message.value("chat").toObject().value("id");
    std::optional<qint64> chat = chatValue.isDouble() ? Json::wholeNumberOf(chatValue) : std::nullopt;
    // A message without a usable chat id is taken to be in the linked chat; with neither, the
    // buttons are left as they were.
    if (!chat) chat = m_link.chatID;
    if (!chat) co_return;
    auto redrawing = m_api.call(QStringLiteral("editMessageReplyMarkup"),
                          QJsonObject{{"chat_id", *chat}, {"message_id", *messageNumber}, {"reply_markup", BotApi::rateButtons(run->id, rating)}});
    co_await redrawing;
}

}  // namespace Telegram
