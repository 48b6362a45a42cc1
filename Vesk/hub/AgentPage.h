#pragma once
#include "agents/Agent.h"
#include "agents/Run.h"
#include "hub/ToolboxAgent.h"
#include "teamchat/TeamContact.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;
class HubState;
class TeamChatState;
class ToolboxModel;

// Everything the agent page shows and does, without drawing: derived afresh
// from the store, the contact and the mission agent's folder at every call.
class AgentPage {
public:
    using Rows = QList<QPair<QString, QString>>;

    AgentPage(TeamContact contact, const AgentStore& store);

    const TeamContact& contact() const { return m_contact; }
    std::optional<Agent> missionAgent() const;
    // The member's seat on the mission; none for the lead or a member gone from the team.
    std::optional<Mission::Satellite> sat() const;
    // The contact's own reports, newest first: the lead's have no satellite file.
    QList<Run> runs() const;
    QJsonObject cfg() const;  // agent.json; empty when absent or not an object
    std::optional<QString> file(const QString& name) const;

    // --- header
    QString subtitle() const;
    enum class Action { message, runNow, stop, edit, files };
    struct Button {
        QString symbol;
        QString label;
        Action action;
        bool operator==(const Button&) const = default;
    };
    QList<Button> buttons() const;
    QStringList runNowArgs() const;  // "pull" <agent> and the missions' model
    QStringList stopArgs() const;

    // --- cards
    Rows brain() const;
    // `next`: the mission's next run when one is known.
    Rows job(const QDateTime& now, const std::optional<QDateTime>& next = std::nullopt) const;
    Rows usage(const QDateTime& now) const;

    // The tools of the mission agent in the toolbox's list.
    std::optional<ToolboxAgent> toolboxAgent(const QList<ToolboxAgent>& agents) const;
    // What the Tools card says without tools: empty when it has tools to list.
    QString toolsNote(const ToolboxModel& toolbox) const;
    QString toolsFooter(const ToolboxModel& toolbox) const;  // empty: none

    QString memoryText() const;
    QString memoryCaption() const;
    QString instructionsText() const;  // "None" without persona.md
    static QString cutInstructions(const QString& text);  // 900 characters, then 14 lines

    struct WorkLine {
        enum class Tone { done, working, failed };
        Tone tone;
        QString symbol;
        QString summary;
        QString date;  // empty when unknown
        QString fuel;  // "· <fuel>" or empty
        QString dir;
        bool operator==(const WorkLine&) const = default;
    };
    QList<WorkLine> work() const;  // the 20 newest

    // --- actions
    // After the team chat window is open: the newest one-to-one chat with the
    // contact, never a group; else a new chat with the contact picked.
    void message(TeamChatState& chat) const;
    // A member still on the team: its editor sheet (answers `sheet`). The lead,
    // a solo agent or a member gone from the team edit the whole mission (answers
    // `form`: the caller opens the mission form). Without a mission agent, `none`.
    enum class Edit { none, sheet, form };
    Edit edit(HubState& state) const;

private:
    TeamContact m_contact;
    const AgentStore& m_store;
};
