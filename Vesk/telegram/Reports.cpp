// Finished work pushed to the owner: owed answers, pull answers, digests and
// checks, each routed to the private chat, the group or a mission's topic; the
// brief written once a burst of reports has settled; the rating taps.
#include "telegram/Bridge.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/HandedFiles.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/Time.h"
#include "telegram/PlainText.h"

namespace Telegram {

namespace {

constexpr int briefDelayMs = 90 * 1000;
constexpr qint64 briefAgeSeconds = 6 * 60 * 60;
constexpr int topicNameCharacters = 128;

const QString briefInstruction = QStringLiteral(
    "You're writing the brief, the user's morning letter, from their missions' latest reports, newest first. Short "
    "enough to read in a minute, plain text: the first line is a headline of at most eight words for the day. Then one "
    "short line per mission that has news (the mission's name, a colon, the one thing that matters, a link only if it's "
    "worth opening); missions with nothing new get no line. At most 6 lines. The last line: 'TL;DR: ' and one "
    "sentence, the single thing to know today (or 'TL;DR: quiet day.'). No markdown.");

}  // namespace

QString Bridge::missionLabel(const QString& name)
{
    for (const Agent& agent : AgentStore::shared().allMissions())
        if (agent.name == name) return agent.title();
    return Text::capitalizeWords(name);
}

void Bridge::oweRun(const QString& runID, const QString& label)
{
    m_owed.owe(runID, label);
    saveOwed();
    const RunTable& runs = AgentStore::shared().runs();
    for (auto it = runs.cbegin(); it != runs.cend(); ++it)
        for (const Run& run : *it)
            if (run.id == runID && run.status != QLatin1String("working")) {
                // A report or a meeting was posted when it ended, owed or not.
                if (!run.isReport() && run.kind != QLatin1String("board")) runsEnded({{it.key(), run}});
                return;
            }
}

void Bridge::runsEnded(const QList<std::pair<QString, Run>>& ended)
{
    if (!m_enabled || !m_chatID || ended.isEmpty()) return;
    for (const auto& [name, run] : ended) {
        const QString label = missionLabel(name);
        std::optional<QString> owed = m_owed.settle(run.id);
        saveOwed();
        if (!owed && run.kind == QLatin1String("board")) owed = QStringLiteral("🏛 Meeting room");

        const bool report = run.isReport();
        const bool check = run.kind == QLatin1String("check");
        const bool done = run.status == QLatin1String("done");
        const std::optional<QString> watch = run.watchStatus();
        const bool quiet = run.satellite().has_value() || (check && watch == QLatin1String("same") && done);
        const bool answersPull = report && !quiet && m_owed.watchesPull(name);
        // Only the report asked for ends a /pull: an answer to /ask of the same mission leaves it waiting.
        if (answersPull) {
            m_owed.endPull(name);
            saveOwed();
        }
        if (!answersPull && report && !quiet && m_briefs && done && !check) scheduleBrief();
        if (!owed && !answersPull && !(report && !quiet && (m_digests || check))) continue;

        QString body;
        if (done) {
            const std::optional<QString> result = run.result();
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
        const std::optional<QString> rate = report && done ? std::optional<QString>(run.id) : std::nullopt;

        if (m_groupID && report) intoTopic(name, label, text, rate);
        else if (m_groupID && owed && owed->startsWith(QStringLiteral("📰"))) send(text, std::nullopt, m_groupID);
        else send(text, rate);
        Log::line(QStringLiteral("telegram: sent ") + (report ? QStringLiteral("pull") : QStringLiteral("answer")) +
                  QStringLiteral(" for ") + name);
    }
}

void Bridge::intoTopic(const QString& name, const QString& label, const QString& text, const std::optional<QString>& rate)
{
    if (const auto it = m_topics.constFind(name); it != m_topics.cend()) {
        send(text, rate, m_groupID, *it);
        return;
    }
    // Reports of one mission arriving together wait for the one topic being made.
    QList<TopicPost>& waiting = m_topicWaiters[name];
    waiting.append(TopicPost{text, rate});
    if (waiting.size() == 1) createTopic(name, label, *m_groupID);
}

QCoro::Task<> Bridge::createTopic(QString name, QString label, qint64 group)
{
    const QPointer<Bridge> self(this);
    const QString topicName = Text::graphemes(label).mid(0, topicNameCharacters).join(QString());
    auto creating = call(QStringLiteral("createForumTopic"), QJsonObject{{"chat_id", group}, {"name", topicName}});
    const std::optional<QJsonObject> result = co_await creating;
    if (!self || m_closing) co_return;
    const QJsonValue thread = result ? result->value("message_thread_id") : QJsonValue();
    const std::optional<qint64> id = thread.isDouble() ? Json::wholeNumberOf(thread) : std::nullopt;
    if (id) {
        m_topics.insert(name, *id);
        save();
    }
    const QList<TopicPost> posts = m_topicWaiters.take(name);
    for (const TopicPost& post : posts) {
        if (id) send(post.text, post.rate, group, *id);
        else send(post.text, post.rate);
    }
}

void Bridge::scheduleBrief()
{
    m_briefTimer = m_schedule(briefDelayMs, [this] {
        retire(m_briefTimer);
        AgentStore& store = AgentStore::shared();
        for (const Agent& agent : store.allMissions())
            for (const Run& run : store.missionState().pulls(agent))
                if (run.status == QLatin1String("working")) {
                    scheduleBrief();
                    return;
                }
        brief(false);
    });
}

bool Bridge::brief(bool everything)
{
    AgentStore& store = AgentStore::shared();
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
    const QPointer<Bridge> self(this);
    store.launcher().vesk(args, [self](const std::optional<QString>& runID) {
        if (!self || !runID) return;
        self->oweRun(*runID, QStringLiteral("📰 Brief"));
    });
    Log::line(QStringLiteral("telegram: brief from ") + QString::number(sections.size()) + QStringLiteral(" pull(s)"));
    return true;
}

void Bridge::share(const QString& text) { send(plainText(text)); }

QCoro::Task<> Bridge::rated(QJsonObject query)
{
    const QJsonValue callbackID = query.value("id");
    if (!callbackID.isString()) co_return;
    const QJsonValue fromID = query.value("from").toObject().value("id");
    const std::optional<qint64> sender = fromID.isDouble() ? Json::wholeNumberOf(fromID) : std::nullopt;
    const QStringList data = query.value("data").toString().split(u':', Qt::SkipEmptyParts);
    std::optional<Run> run;
    if (sender == m_ownerID && data.size() == 3 && data[0] == QLatin1String("r")) {
        // The id is only ever compared with the runs the store knows, never made into a path.
        for (const QList<Run>& runs : AgentStore::shared().runs())
            for (const Run& r : runs)
                if (!run && r.id == data[1]) run = r;
    }
    const QPointer<Bridge> self(this);
    if (!run) {
        auto answering = call(QStringLiteral("answerCallbackQuery"), QJsonObject{{"callback_query_id", callbackID}});
        co_await answering;
        co_return;
    }
    const QString rating = data[2];
    AgentStore::shared().operations().rate(*run, rating);
    auto answering = call(QStringLiteral("answerCallbackQuery"),
                          QJsonObject{{"callback_query_id", callbackID},
                                      {"text", rating == QLatin1String("useful") ? QStringLiteral("Noted: useful")
                                                                                 : QStringLiteral("Noted: not useful")}});
    co_await answering;
    if (!self || m_closing) co_return;
    const QJsonObject message = query.value("message").toObject();
    const QJsonValue messageID = message.value("message_id");
    const std::optional<qint64> messageNumber = messageID.isDouble() ? Json::wholeNumberOf(messageID) : std::nullopt;
    if (!messageNumber) co_return;
    const QJsonValue chatValue = message.value("chat").toObject().value("id");
    std::optional<qint64> chat = chatValue.isDouble() ? Json::wholeNumberOf(chatValue) : std::nullopt;
    if (!chat) chat = m_chatID;
    if (!chat) co_return;
    auto redrawing = call(QStringLiteral("editMessageReplyMarkup"),
                          QJsonObject{{"chat_id", *chat}, {"message_id", *messageNumber}, {"reply_markup", rateButtons(run->id, rating)}});
    co_await redrawing;
}

}  // namespace Telegram
