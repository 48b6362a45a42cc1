/*
 * Answers the slash commands sent to the bot. command() splits the text, picks a handler by the
 * first word and sends whatever text the handler returns. Meetings, questions and pulls start runs
 * through the agent store and are registered with the reports or the owed record, so their results
 * come later; a decision is answered from its own callback. Those callbacks hold a guarded
 * pointer, since this object may be gone by the time they run.
 */
#include "telegram/Commands.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/HandedFiles.h"
#include "app/AppName.h"
#include "app/Mirel.h"
#include "base/Json.h"
#include "base/Time.h"
#include "telegram/BotApi.h"
#include "telegram/Link.h"
#include "telegram/MissionList.h"
#include "telegram/Owed.h"
#include "telegram/Reports.h"
#include "telegram/Turns.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QPointer>

namespace Telegram {

namespace {

// Unlike QString::trimmed(), this keeps line breaks at the ends, so a text that opens with a line
// break before "/new" matches no command.
QString trimSpacesAndTabs(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t')) ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t')) --to;
    return text.mid(from, to - from);
}

QString capitalised(const QString& word)
{
    return word.isEmpty() ? word : word.left(1).toUpper() + word.mid(1);
}

// The items a decision wrote into memory: the "wrote" strings of a JSON object.
QStringList written(const QString& output)
{
    const std::optional<QJsonObject> object = Json::parseObject(output.toUtf8());
    if (!object || !object->value("wrote").isArray()) return {};
    QStringList items;
    for (const QJsonValue& item : object->value("wrote").toArray()) {
        // One entry that isn't a string voids the whole list, so decide() then says it couldn't
        // match the answer rather than naming part of what was noted.
        if (!item.isString()) return {};
        items << item.toString();
    }
    return items;
}

}  // namespace

QString Commands::helpText()
{
    return Mirel::name() + QStringLiteral(
                               ": your own Claude on your computer, here on your phone.\n"
                               "Type, or send a voice or video note; I answer as text, plus a voice note when you spoke.\n"
                               "\n"
                               "/missions · what's in flight and each mission's last report\n"
                               "/pull <mission> · run one now; the report comes here\n"
                               "/ask <mission> <question> · ask with its reports as background\n"
                               "/brief · one summary across every mission's latest report\n"
                               "/new · fresh conversation\n"
                               "In a group with Topics: /here puts each mission's reports in its own topic (briefs in "
                               "General); /private moves them back\n"
                               "When the scheduled pulls finish (08:00 for yours), a brief arrives here on its own.");
}

// Gives true when the text was a command, even if nothing is sent from here, and false for blank
// text or an unknown first word, so the caller can treat it as something else.
QCoro::Task<bool> Commands::command(QString text)
{
    // Only spaces separate words, and several in a row count as one, so "/ask  news  why" gives
    // three parts. Joining the arguments again puts a single space between them.
    QStringList args = trimSpacesAndTabs(text).split(u' ', Qt::SkipEmptyParts);
    if (args.isEmpty()) co_return false;
    // In groups a command may carry the bot's name, so "/Pull@some_bot" becomes "/pull". Only this
    // word is lower-cased; the arguments keep their case.
    const QString word = args.takeFirst().toLower().section(u'@', 0, 0);
    const QString joined = args.join(u' ');
    AgentStore& store = AgentStore::shared();
    QString reply;
    if (word == QLatin1String("/new")) {
        m_newConversation();
        reply = QStringLiteral("New conversation.");
    } else if (word == QLatin1String("/start") || word == QLatin1String("/help")) {
        reply = helpText();
    } else if (word == QLatin1String("/missions") || word == QLatin1String("/topics")) {
        reply = missionsList(store, Time::now());
    } else if (word == QLatin1String("/meeting") || word == QLatin1String("/board")) {
        reply = meeting(args.isEmpty() ? std::nullopt : std::optional(joined));
    } else if (word == QLatin1String("/decide")) {
        reply = decide(joined);
    } else if (word == QLatin1String("/brief")) {
        // When brief() gives false, the owner gets an explanation and the mission list instead of
        // a typing sign with nothing behind it.
        if (m_reports.brief(true)) typing();
        else reply = QStringLiteral("No pulls to summarize yet. /pull a topic first.\n\n") + missionsList(store, Time::now());
    } else if (word == QLatin1String("/pull")) {
        reply = pull(args);
    } else if (word == QLatin1String("/ask")) {
        reply = ask(args);
    } else {
        co_return false;
    }
    // An empty reply means the command has been taken and needs no text now, so the result is
    // still true.
    if (!reply.isEmpty()) {
        auto sending = m_api.send(reply);
        co_await sending;
    }
    co_return true;
}

void Commands::typing()
{
    m_api.call(QStringLiteral("sendChatAction"), QJsonObject{{"chat_id", m_link.chatID.value_or(0)}, {"action", "typing"}});
}

// Looks for at least one mission that could attend before calling a board. Heartbeat missions
// don't count, and a mission with no kind is taken as an orbit. With a team named, the circle must
// match it, whatever the case of the letters; with none, any role or circle is enough.
QString Commands::meeting(const std::optional<QString>& team)
{
    AgentStore& store = AgentStore::shared();
    bool anyone = false;
    for (const Agent& agent : store.allMissions()) {
        if (!agent.mission || agent.mission->kind.value_or(QStringLiteral("orbit")) == QLatin1String("heartbeat")) continue;
        const Mission& m = *agent.mission;
        anyone = team ? (m.circle && m.circle->toLower() == team->toLower())
                      : (!m.role.value_or(QString()).isEmpty() || !m.circle.value_or(QString()).isEmpty());
        if (anyone) break;
    }
    if (!anyone)
        return QStringLiteral("No missions") + (team ? QStringLiteral(" in the ") + *team + QStringLiteral(" team") : QStringLiteral(" with a team")) +
               QStringLiteral(" yet. In ") + AppName::shown() + QStringLiteral(": edit a mission → Team and role.");
    const QPointer<Commands> self(this);
    // The reply below doesn't wait for the run id. Once the id comes, the run is owed under this
    // heading, which names the team if there is one.
    store.meetings().board(team, {}, QString(), [self, team](const std::optional<QString>& runID) {
        if (!self || !runID) return;
        self->m_reports.oweRun(*runID, QStringLiteral("🏛 Meeting room") + (team ? QStringLiteral(" · ") + *team : QString()));
    });
    return QStringLiteral("Calling everyone into the meeting room") + (team ? QStringLiteral(" (") + *team + u')' : QString()) +
           QStringLiteral("\u2026 a minute or two.");
}

QString Commands::decide(const QString& answer)
{
    AgentStore& store = AgentStore::shared();
    // An answer refers to the last board's decisions, so a board that is missing, still working or
    // failed is turned away. This check comes before the one for an empty answer, so the example
    // appears only when there is something to decide.
    const std::optional<Run> board = store.meetings().lastBoard();
    if (!board || board->status != QLatin1String("done")) return QStringLiteral("No meeting to answer yet. /meeting first.");
    if (answer.isEmpty()) return QStringLiteral("Like this: /decide D1 yes, D2 wait until October");
    const QPointer<Commands> self(this);
    store.queries().decide(answer, *board, [self](const QString& output, int status) {
        if (!self) return;
        // A failed run is not the owner's answer being wrong.
        if (status != 0) {
            self->m_api.send(QStringLiteral("Sorry, that didn't work."));
            return;
        }
        const QStringList items = written(output);
        self->m_api.send(items.isEmpty() ? QStringLiteral("I couldn't match those to the board's decisions (D1, D2\u2026).")
                                   : QStringLiteral("Noted in their memory: ") + items.join(QStringLiteral(", ")));
    });
    // Nothing to send yet: the callback above reports the outcome once it has the run's output and
    // exit status.
    return {};
}

QString Commands::pull(const QStringList& args)
{
    AgentStore& store = AgentStore::shared();
    const QString joined = args.join(u' ');
    std::optional<Agent> agent;
    // A bare /pull needs no name when there is exactly one mission. Otherwise all the arguments
    // together are the name, so "/pull daily news" looks up "daily news".
    if (args.isEmpty() && store.allMissions().size() == 1) agent = store.allMissions().first();
    else agent = mission(store, joined);
    if (!agent) {
        const QString list = missionsList(store, Time::now());
        return args.isEmpty() ? QStringLiteral("Which one?\n\n") + list
                              : QStringLiteral("No mission called \"") + joined + QStringLiteral("\".\n\n") + list;
    }
    const QString title = agent->title();
    // A plain file named `done` in the mission's folder marks it complete; a folder of that name
    // doesn't count.
    if (QFileInfo(QDir(agent->dir).filePath(QStringLiteral("done"))).isFile())
        return title + QStringLiteral(" is complete. Reopen it in ") + AppName::shown() + QStringLiteral(" to run it again.");
    // A mission with a pull still working is not started again; the owner is told that the running
    // one will arrive.
    for (const Run& run : store.missionState().pulls(*agent))
        if (run.status == QLatin1String("working")) return title + QStringLiteral(" is already running; it'll arrive when done.");
    store.launcher().vesk(QStringList{QStringLiteral("pull"), agent->name} + RoleSettings::shared().modelArgs(QStringLiteral("agents")));
    // No run id is asked for at launch, so the pull is watched by mission name and the time of
    // asking. Saving at once lets catchUp() look for its run after a restart.
    m_owed.watchPull(agent->name, QStringLiteral("Pull"), Time::now());
    m_turns.saveOwed();
    const bool watch = agent->mission && agent->mission->kind == QStringLiteral("watch");
    return (watch ? QStringLiteral("Checking ") : QStringLiteral("Pulling ")) + title + QStringLiteral("\u2026 a couple of minutes.");
}

QString Commands::ask(const QStringList& args)
{
    AgentStore& store = AgentStore::shared();
    std::optional<Agent> agent;
    QString question;
    // The name takes as many words as it can, leaving at least one for the question.
    for (qsizetype k = args.size() - 1; k >= 1 && !agent; --k) {
        // For "/ask daily news what changed" this tries "daily news what", then "daily news", and
        // on that match the question is "what changed". With fewer than two words the loop doesn't
        // run and the usage line is shown.
        agent = mission(store, args.mid(0, k).join(u' '));
        if (agent) question = args.mid(k).join(u' ');
    }
    if (!agent) return QStringLiteral("/ask <mission> <question>\n\n") + missionsList(store, Time::now());

    QStringList sections;
    for (const Run& run : store.missionState().pulls(*agent)) {
        // Three results at most go into the context. Satellite runs and runs without a result are
        // passed over and don't use up one of the three.
        if (sections.size() == 3) break;
        if (QFileInfo::exists(run.dir() + QStringLiteral("/satellite"))) continue;
        const std::optional<QString> result = run.result();
        if (!result) continue;
        sections << capitalised(run.kind.value_or(QStringLiteral("pull"))) + QStringLiteral(" of ") + run.id +
                        QStringLiteral(":\n\n") + result->trimmed();
    }
    const QString title = agent->title();
    const QString context = QStringLiteral("You're answering from Telegram about the mission \"") + title +
                            QStringLiteral("\". Plain text, short. The latest reports, newest first:\n\n") +
                            (sections.isEmpty() ? QStringLiteral("(no pulls yet)") : sections.join(QStringLiteral("\n\n---\n\n")));
    QStringList engineArgs{QStringLiteral("run"), agent->name, question};
    if (const std::optional<QString> model = RoleSettings::shared().model(QStringLiteral("agents")))
        engineArgs << QStringLiteral("--model") << *model;
    // The reports travel in a file, apart from the question. If no file could be made, the
    // question is still asked, without that background.
    if (const std::optional<QString> file = HandedFiles::context(context)) engineArgs << QStringLiteral("--context") << *file;
    const QPointer<Commands> self(this);
    // The run can be owed only once its id is known, so the title is copied into the callback for
    // the heading. Until the answer comes, the typing sign below is all the owner sees.
    store.launcher().vesk(engineArgs, [self, title](const std::optional<QString>& runID) {
        if (!self || !runID) return;
        self->m_reports.oweRun(*runID, QStringLiteral("📌 ") + title);
    });
    typing();
    return {};
}

}  // namespace Telegram
