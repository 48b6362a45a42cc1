#pragma once
#include "agents/Plugin.h"
#include "missions/MissionDraft.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class AgentStore;
class GoalDrafting;
class People;

// The mission form without its widgets: the draft under edit with the goal
// text, the drafting state and the gallery tab, which rows a draft shows, what
// the Create or Save button says, and the actions of the page. The page keeps
// nothing else, so a refresh of the store never touches what is being typed.
class MissionFormModel : public QObject {
    Q_OBJECT
public:
    // Which rows the page shows for a draft, and the texts that change with it.
    struct Rows {
        bool goal = false;  // the goal section and the gallery: new missions only
        bool blanks = false;
        QString header;
        QString briefLabel;
        QString briefPlaceholder;
        QString groupLabel;
        bool team = true;  // "Team" and "Team objective"
        bool groupOpen = false;
        bool until = false;
        QString startLabel;
        bool startAt = false;
        bool repeat = false;
        bool custom = false;
        bool at = false;
        bool on = false;
        bool endRepeat = false;
        bool endAt = false;
        bool operator==(const Rows&) const = default;
    };

    // An option of the "Kind" picker.
    struct Kind {
        QString value;
        QString label;
    };

    static const QList<Kind>& kinds();
    // `roleOnly`: the edition that has no teams.
    static Rows rows(const MissionDraft& draft, bool roleOnly);
    static QString buttonTitle(const MissionDraft& draft);
    static bool canSave(const MissionDraft& draft);
    static QString buttonTip(const MissionDraft& draft);  // empty: none
    static QString blanksFooter(const MissionDraft& draft);
    static QString groupNote();
    static QString agentsFooter();
    static QString scheduleFooter();
    // The skills pull-down: its title and one item per plugin.
    static QString skillsTitle(const QSet<QString>& chosen);
    static QString skillItem(const Plugin& plugin);
    // The locale the schedule's time pickers use, by "clock.style".
    static QLocale clockLocale();
    // The draft's agents as the "Agents" section lists them, the lead first.
    static QStringList agentNames(const MissionDraft& draft);
    // The gallery tiles of a tab, in the order of the template table.
    static QList<MissionDraft::Template> tiles(const QString& tab);
    // The draft a new mission opens with.
    static MissionDraft blankDraft();

    MissionFormModel(AgentStore& store, People& people, QObject* parent = nullptr);
    ~MissionFormModel() override;

    // Opens the form on a draft; its objective is the one saving compares with.
    void open(const MissionDraft& draft);
    const MissionDraft& draft() const { return m_draft; }
    QString openedObjective() const { return m_openedObjective; }
    // Replaces the whole draft (a template, a goal's draft).
    void setDraft(const MissionDraft& draft);
    // Changes the draft in place; emits only when it really changed.
    void edit(const std::function<void(MissionDraft&)>& change);

    QString goal() const { return m_goal; }
    void setGoal(const QString& goal);
    bool drafting() const;
    std::optional<QString> draftError() const { return m_draftError; }
    QString galleryTab() const { return m_galleryTab; }
    void setGalleryTab(const QString& tab);

    // "Draft it": false when nothing started (an empty goal, one in flight).
    bool draftFromGoal();
    // A gallery tile: a fresh draft from the template.
    void chooseTemplate(const QString& id);
    // A team from "Your teams": its name and its stored objective.
    void pickTeam(const QString& team);
    void togglePlugin(const QString& name);
    // Cancel: back to the mission's page, or to no selection for a new one.
    void cancel();
    // Create or Save; answers the folder name of the saved mission, none when
    // nothing could be written.
    std::optional<QString> save();

    AgentStore& store() const { return m_store; }
    People& people() const { return m_people; }

Q_SIGNALS:
    void changed();
    // The page asks the hub to show a mission (empty: nothing selected).
    void selectionRequested(const QString& mission);

private:
    AgentStore& m_store;
    People& m_people;
    GoalDrafting* m_drafting;
    MissionDraft m_draft;
    QString m_openedObjective;
    QString m_goal;
    std::optional<QString> m_draftError;
    QString m_galleryTab = QStringLiteral("Blank");
};
