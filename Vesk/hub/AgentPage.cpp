/*
 * Works out the text, buttons and command arguments for one team contact. The contact's mission
 * name leads to the mission agent, and its member name, when there is one, narrows that to one
 * seat and that seat's runs; the cards and the work list build on these lookups. A contact without
 * a mission, or whose mission has left the store, gets empty or default results. Nothing is
 * cached, so two calls can differ when the store or the files changed in between.
 */
#include "hub/AgentPage.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/MissionState.h"
#include "agents/SourcesLabel.h"
#include "app/Fuel.h"
#include "app/RelativeDate.h"
#include "base/Files.h"
#include "base/Text.h"
#include "reports/HubLabels.h"
#include "hub/HubState.h"
#include "hub/ToolboxModel.h"
#include "teamchat/ChatFiles.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/TeamChatState.h"

#include <QJsonDocument>
#include <QUuid>

namespace {

QList<Mission::Satellite> satellitesOf(const Mission& m) { return m.satellites.value_or(QList<Mission::Satellite>()); }

// A missing meta.json, one that holds no object, or a cost that isn't a JSON number counts as 0,
// so one such run doesn't spoil the sum in usage().
double costOf(const Run& run)
{
    const auto read = Files::contents(run.file(QStringLiteral("meta.json")));
    if (!read) return 0;
    const QJsonDocument doc = QJsonDocument::fromJson(*read);
    if (!doc.isObject()) return 0;
    const QJsonValue v = doc.object().value(QLatin1String("total_cost_usd"));
    return v.isDouble() ? v.toDouble() : 0;
}

}  // namespace

// The contact is held by value, but the store only by reference, so the store must outlive the
// page.
AgentPage::AgentPage(TeamContact contact, const AgentStore& store) : m_contact(std::move(contact)), m_store(store) {}

// Looked up by name each time. Callers must test the answer, since the contact may have no mission
// or its mission may be gone.
std::optional<Agent> AgentPage::missionAgent() const
{
    const std::optional<QString> name = m_contact.mission();
    if (!name) return std::nullopt;
    return m_store.views().agentNamed(*name);
}

// Seats are matched by name, and the first wins if two share one. Without a match, brain() and
// job() fall back to the mission's own settings.
std::optional<Mission::Satellite> AgentPage::sat() const
{
    const std::optional<QString> member = m_contact.member();
    const std::optional<Agent> agent = missionAgent();
    if (!member || !agent || !agent->mission) return std::nullopt;
    for (const Mission::Satellite& s : satellitesOf(*agent->mission))
        if (s.name == *member) return s;
    return std::nullopt;
}

QList<Run> AgentPage::runs() const
{
    const std::optional<Agent> agent = missionAgent();
    if (!agent) return {};
    const std::optional<QString> member = m_contact.member();
    QList<Run> out;
    // For the lead, member is empty, so only runs without a satellite match. The store's order is
    // kept; usage() and work() rely on the newest coming first.
    for (const Run& run : m_store.missionState().pulls(*agent))
        if (run.satellite() == member) out << run;
    return out;
}

QJsonObject AgentPage::cfg() const
{
    const std::optional<Agent> agent = missionAgent();
    if (!agent) return {};
    const auto read = Files::contents(agent->dir + QStringLiteral("/agent.json"));
    if (!read) return {};
    const QJsonDocument doc = QJsonDocument::fromJson(*read);
    return doc.isObject() ? doc.object() : QJsonObject();
}

std::optional<QString> AgentPage::file(const QString& name) const
{
    const std::optional<Agent> agent = missionAgent();
    if (!agent) return std::nullopt;
    const auto read = Files::contents(agent->dir + QLatin1Char('/') + name);
    if (!read) return std::nullopt;
    // Trimmed, so a file of blanks becomes an empty string, which callers can still tell from a
    // missing file.
    return QString::fromUtf8(*read).trimmed();
}

QString AgentPage::subtitle() const
{
    if (m_contact.member()) {
        const std::optional<Agent> agent = missionAgent();
        return QStringLiteral("on ") + (agent ? agent->title() : QString()) + QStringLiteral("'s team");
    }
    return m_contact.detail;
}

QList<AgentPage::Button> AgentPage::buttons() const
{
    QList<Button> out{{QStringLiteral("message.fill"), QStringLiteral("Message"), Action::message}};
    const std::optional<Agent> agent = missionAgent();
    // Without a mission agent there is nothing to run, edit or open, so Message stands alone.
    if (!agent) return out;
    if (m_store.views().working(*agent))
        out << Button{QStringLiteral("stop.fill"), QStringLiteral("Stop"), Action::stop};
    else
        out << Button{QStringLiteral("play.fill"), QStringLiteral("Run now"), Action::runNow};
    out << Button{QStringLiteral("slider.horizontal.3"), QStringLiteral("Edit"), Action::edit};
    out << Button{QStringLiteral("folder.fill"), QStringLiteral("Files"), Action::files};
    return out;
}

QStringList AgentPage::runNowArgs() const
{
    const std::optional<Agent> agent = missionAgent();
    if (!agent) return {};
    return QStringList{QStringLiteral("pull"), agent->name} + RoleSettings::shared().modelArgs(QStringLiteral("agents"));
}

QStringList AgentPage::stopArgs() const
{
    const std::optional<Agent> agent = missionAgent();
    if (!agent) return {};
    return {QStringLiteral("stop"), agent->name};
}

AgentPage::Rows AgentPage::brain() const
{
    const std::optional<Agent> agent = missionAgent();
    if (!agent || !agent->mission) return {};
    const Mission& m = *agent->mission;
    const std::optional<Mission::Satellite> seat = sat();
    // Each setting falls back by itself: a seat with its own model but no effort shows its model
    // beside the mission's effort.
    const std::optional<QString> model = seat && seat->model ? seat->model : m.model;
    const QString effort = seat && seat->effort ? *seat->effort : m.effort.value_or(QString());
    Rows rows{{QStringLiteral("Model"), HubLabels::model(model)}, {QStringLiteral("Effort"), HubLabels::effort(effort)}};
    // Only a whole number: 12.5 or "12" is no setting the engine takes.
    const QJsonValue turns = cfg().value(QLatin1String("maxTurns"));
    if (turns.isDouble()) {
        const double n = turns.toDouble();
        // The round trip through qint64 drops any fraction: 40.0 comes back equal and shows "up to
        // 40", while 12.5 comes back as 12 and the row is left out.
        if (n == double(qint64(n))) rows << qMakePair(QStringLiteral("Turns per run"), QStringLiteral("up to ") + QString::number(qint64(n)));
    }
    rows << qMakePair(QStringLiteral("Runs on"), QStringLiteral("Claude Code on this computer, your Claude plan"));
    return rows;
}

AgentPage::Rows AgentPage::job(const QDateTime& now, const std::optional<QDateTime>& next) const
{
    const std::optional<Agent> agent = missionAgent();
    if (!agent || !agent->mission) return {};
    const Mission& m = *agent->mission;
    const std::optional<Mission::Satellite> seat = sat();
    QString role;
    // The member test comes first, because a worker's mission has a team too and would otherwise
    // label the worker as lead.
    if (m_contact.member())
        role = QStringLiteral("worker: pulls its sources; the lead reports");
    else if (!satellitesOf(m).isEmpty())
        role = QStringLiteral("lead: plans, reads the team's pulls, reports to you");
    else
        role = m.kindLabel();
    Rows rows{{QStringLiteral("Role"), role}};
    // A seat's sources are used as they are, even when empty, with no fallback to the mission's.
    // Sources equal to a default-built value read as the web.
    const Mission::Sources sources = seat ? seat->sources : m.sources;
    rows << qMakePair(QStringLiteral("Reads"), sources == Mission::Sources() ? QStringLiteral("the web, for the mission's goal")
                                                                          : SourcesLabel::of(sources));
    if (!m.brief.isEmpty()) rows << qMakePair(QStringLiteral("Mission goal"), m.brief);
    if (m.schedule) {
        QString label = m.schedule->label();
        if (next) label += QStringLiteral(" · next ") + RelativeDate::text(*next, now);
        rows << qMakePair(QStringLiteral("Schedule"), label);
    }
    rows << qMakePair(QStringLiteral("Mission"), agent->title());
    return rows;
}

AgentPage::Rows AgentPage::usage(const QDateTime& now) const
{
    const QList<Run> list = runs();
    qint64 done = 0, failed = 0, tokens = 0;
    double cost = 0;
    for (const Run& r : list) {
        // Other statuses, such as working, are in the total but in neither count: three done, one
        // died and one working read "5 · 3 done · 1 failed".
        if (r.status == QLatin1String("done")) ++done;
        if (r.status == QLatin1String("error") || r.status == QLatin1String("died")) ++failed;
        cost += costOf(r);
        tokens += r.tokens().value_or(0);
    }
    const qint64 count = list.size();
    Rows rows{{QStringLiteral("Runs"), QString::number(count) + QStringLiteral(" · ") + QString::number(done) +
                                           QStringLiteral(" done · ") + QString::number(failed) + QStringLiteral(" failed")}};
    QString fuel;
    if (Fuel::inTokens()) {
        fuel = Fuel::count(tokens) + QStringLiteral(" tokens");
        // The count check guards the division. Integer division rounds down, so 1000 tokens over 3
        // runs give 333 a run.
        if (count > 0) fuel += QStringLiteral(" · about ") + Fuel::count(tokens / count) + QStringLiteral(" a run");
    } else {
        fuel = QString::asprintf("$%.2f at API prices", cost);
        if (count > 0) fuel += QStringLiteral(" · about ") + HubLabels::dollars(count == 1 ? cost : cost / double(count)) + QStringLiteral(" a run");
    }
    rows << qMakePair(QStringLiteral("Fuel"), fuel);
    if (!list.isEmpty())
        if (const std::optional<QDateTime> last = list.first().date())
            rows << qMakePair(QStringLiteral("Last run"), RelativeDate::text(*last, now));
    const std::optional<Agent> agent = missionAgent();
    // The ratings are the whole mission's, so a member's page leaves them out.
    if (!m_contact.member() && agent) {
        const MissionState::Worth worth = m_store.missionState().worth(*agent);
        rows << qMakePair(QStringLiteral("Your ratings"), QString::number(worth.useful) + QStringLiteral(" useful · ") +
                                                              QString::number(worth.notUseful) + QStringLiteral(" not useful"));
    }
    return rows;
}

std::optional<ToolboxAgent> AgentPage::toolboxAgent(const QList<ToolboxAgent>& agents) const
{
    const std::optional<Agent> agent = missionAgent();
    if (!agent) return std::nullopt;
    for (const ToolboxAgent& a : agents)
        if (a.name == agent->name) return a;
    return std::nullopt;
}

QString AgentPage::toolsNote(const ToolboxModel& toolbox) const
{
    const std::optional<ToolboxAgent> mine = toolboxAgent(toolbox.agents());
    // Known tools win over the loading and failed states, so a reload doesn't put a note over a
    // list that is already there.
    if (mine && !mine->tools.isEmpty()) return {};
    if (toolbox.loading()) return QStringLiteral("Loading…");
    if (toolbox.failed()) return QStringLiteral("Couldn't load the tools.");
    return QStringLiteral("No tools: it answers from what it's given.");
}

QString AgentPage::toolsFooter(const ToolboxModel& toolbox) const
{
    // Tools are looked up for the mission agent, not the seat, so only a member's page has to say
    // that they are shared.
    if (!m_contact.member()) return {};
    const std::optional<ToolboxAgent> mine = toolboxAgent(toolbox.agents());
    if (!mine || mine->tools.isEmpty()) return {};
    const std::optional<Agent> agent = missionAgent();
    return QStringLiteral("Shared by everyone on ") + (agent ? agent->title() : QStringLiteral("the mission")) +
           QStringLiteral(". Off means Claude never gets that tool, from the next run.");
}

QString AgentPage::memoryText() const
{
    const std::optional<QString> memory = file(QStringLiteral("memory.md"));
    if (!memory || memory->isEmpty())
        return QStringLiteral("Nothing remembered yet. After each run the mission keeps up to 10 short lines here.");
    return *memory;
}

QString AgentPage::memoryCaption() const
{
    const std::optional<Agent> agent = missionAgent();
    return QStringLiteral("Kept by ") + (agent ? agent->title() : QStringLiteral("the mission")) +
           QStringLiteral(" between runs; every agent on it reads it. memory.md");
}

QString AgentPage::cutInstructions(const QString& text)
{
    const QString cut = Text::graphemeCut(text, 900);
    // The character cut comes first and can leave a broken last line. Twenty lines of 60
    // characters cut at 900 leave 14 whole lines and 46 characters of a fifteenth, which the line
    // limit then drops.
    QStringList lines = cut.split(QLatin1Char('\n'));
    if (lines.size() > 14) lines = lines.mid(0, 14);
    return lines.join(QLatin1Char('\n'));
}

QString AgentPage::instructionsText() const
{
    const std::optional<QString> persona = file(QStringLiteral("persona.md"));
    return persona ? cutInstructions(*persona) : QStringLiteral("None");
}

QList<AgentPage::WorkLine> AgentPage::work() const
{
    QList<WorkLine> out;
    const QList<Run> list = runs();
    for (const Run& r : list.mid(0, 20)) {
        WorkLine line;
        if (r.status == QLatin1String("done")) {
            line.tone = WorkLine::Tone::done;
            line.symbol = QStringLiteral("checkmark.circle.fill");
            line.summary = ChatFiles::plain(r.result().value_or(QString()));
        } else if (r.status == QLatin1String("working")) {
            line.tone = WorkLine::Tone::working;
            line.symbol = QStringLiteral("ellipsis.circle");
            line.summary = r.status;
        } else {
            // Every status besides done and working lands here and is shown as its own text. That
            // is wider than the failed count in usage(), which takes only error and died.
            line.tone = WorkLine::Tone::failed;
            line.symbol = QStringLiteral("exclamationmark.triangle.fill");
            line.summary = r.status;
        }
        if (const std::optional<QDateTime> date = r.date()) line.date = HubLabels::when(*date);
        // The cost decides for both units: a run without one shows no fuel, even when fuel is
        // counted in tokens.
        if (const std::optional<double> cost = r.cost())
            line.fuel = QStringLiteral("· ") + (Fuel::inTokens() ? Fuel::count(r.tokens().value_or(0)) : HubLabels::dollars(*cost));
        line.dir = r.dir();
        out << line;
    }
    return out;
}

void AgentPage::message(TeamChatState& chat) const
{
    DirectChats::messagePerson(chat, m_store, m_contact.id);
}

AgentPage::Edit AgentPage::edit(HubState& state) const
{
    const std::optional<Agent> agent = missionAgent();
    if (!agent || !agent->mission) return Edit::none;
    if (const std::optional<QString> member = m_contact.member()) {
        const QList<Mission::Satellite> seats = satellitesOf(*agent->mission);
        for (int i = 0; i < seats.size(); ++i)
            if (seats.at(i).name == *member) {
                // The seat goes in as a copy along with its position in the list. The fresh id
                // makes two openings of the same seat compare unequal.
                state.setAgentEdit(AgentEditTarget{QUuid::createUuid(), agent->name, i, MissionDraft::Satellite(seats.at(i))});
                return Edit::sheet;
            }
    }
    // Also reached when the member's seat is no longer found. The draft is set before the
    // selection, so whatever reacts to the selection finds the form's draft in place.
    state.setDraft(MissionDraft(*agent));
    state.setSelection(HubSelection::editMission(agent->name));
    return Edit::form;
}
