/*
 * Provides the rows and texts for setting up a meeting, and starts it from the form held in the
 * state. The creating flag in that form ties the parts together: create() sets it, the callback
 * clears it, and both the button's label and canCreate() read it. The callback then either opens
 * the meeting's chat or leaves the refusal in the form.
 */
#include "profiles/NameGroup.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/Mirel.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/ThreadParts.h"

#include <QPointer>

namespace NameGroup {

QString refusal() { return QStringLiteral("A meeting is already going. Try again in a minute."); }

Row chair() { return {TeamAvatar::mirel(), Mirel::name(), QStringLiteral("in the chair")}; }

QList<Row> members(const QStringList& picks, const AgentStore& store)
{
    QList<Row> rows;
    for (const QString& name : picks) {
        // A person's agent folder goes by the person, never by the folder's name.
        if (const std::optional<Person> person = People::shared().ofAgent(name)) {
            rows << Row{TeamAvatar::initialOf(person->name, person->tint()), person->name, person->role};
            continue;
        }
        const std::optional<Agent> agent = store.views().agentNamed(name);
        // A pick that is neither a person nor a known agent gives no row, so there can be fewer
        // rows than heading() counts.
        if (!agent) continue;
        QString detail;
        // The mission's own role comes first, then the label of its kind; an agent without a
        // mission keeps an empty detail.
        if (agent->mission) detail = agent->mission->role.value_or(agent->mission->kindLabel());
        rows << Row{ThreadParts::avatar(*agent), agent->title(), detail};
    }
    return rows;
}

// Counts the picks and not the rows: three picks give "5 MEMBERS".
QString heading(const QStringList& picks) { return QString::number(picks.size() + 2) + QStringLiteral(" MEMBERS"); }

QString placeholder(const QStringList& picks, const AgentStore& store)
{
    QStringList titles;
    for (const Row& row : members(picks, store)) titles << row.title;
    return titles.join(QStringLiteral(", "));
}

QString caption()
{
    const QString name = Mirel::name();
    return name + QStringLiteral(" chairs it and keeps it on this. Leave it empty and ") + name
        + QStringLiteral(" picks what most needs you.");
}

QString note()
{
    return QStringLiteral(
        "Each member brings its job, its memory and its latest report. The notes come back here, with decisions for you.");
}

QString createLabel(const TeamChatState& state)
{
    return state.form().creating() ? QStringLiteral("Creating…") : QStringLiteral("Create");
}

bool canCreate(const TeamChatState& state) { return !state.form().creating() && !state.form().picks().isEmpty(); }

void create(AgentStore& store, TeamChatState& state)
{
    if (state.form().picks().isEmpty() || state.form().creating()) return;
    // Set before the run is started, so a second call meanwhile returns at the check above.
    state.form().setCreating(true);
    state.form().setGroupError(std::nullopt);
    const QString agenda = state.form().groupTopic().trimmed();
    // Turns null once the state is destroyed, so an answer that comes late is dropped instead of
    // reaching a dead object.
    QPointer<TeamChatState> guard(&state);
    store.meetings().board(std::nullopt, state.form().picks(), agenda, [guard](const std::optional<QString>& runId) {
        if (!guard) return;
        // Cleared on both outcomes, otherwise the form would refuse every later attempt.
        guard->form().setCreating(false);
        if (runId) guard->open(ChatID::meeting(*runId));
        else guard->form().setGroupError(refusal());
    });
}

}  // namespace NameGroup
