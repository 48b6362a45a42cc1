/*
 * Holds the state behind the mission form and works out what the form shows from it. The static
 * functions derive labels, visible rows and button texts from a draft alone, while the object
 * keeps the current draft, the goal text, the gallery tab and the last drafting error. Changes to
 * that state are announced through changed(), after which the form is expected to read everything
 * again. Drafting from a goal is left to GoalDrafting and writing to MissionSave; save() and
 * cancel() then ask for a selection.
 */
#include "missions/MissionFormModel.h"

#include "agents/AgentStore.h"
#include "agents/TeamsFile.h"
#include "agents/People.h"
#include "app/AppName.h"
#include "app/Clock.h"
#include "base/Text.h"
#include "missions/GoalDrafting.h"
#include "missions/MissionSave.h"
#include "platform/Defaults.h"

#include <algorithm>

// The first string of each entry is the value stored in the draft's kind and compared literally in
// rows(), builtSchedule() and mission(); the second is display text.
const QList<MissionFormModel::Kind>& MissionFormModel::kinds()
{
    static const QList<Kind> all{
        {QStringLiteral("orbit"), QStringLiteral("Routine: runs on a repeat, reports each time")},
        {QStringLiteral("watch"), QStringLiteral("Watch: check until something happens, then stand down")},
        {QStringLiteral("task"), QStringLiteral("Task: run once and report")},
        {QStringLiteral("heartbeat"), QStringLiteral("Heartbeat: a tiny ping to check Claude is answering")},
    };
    return all;
}

MissionFormModel::Rows MissionFormModel::rows(const MissionDraft& d, bool roleOnly)
{
    Rows r;
    const bool watch = d.kind == QLatin1String("watch");
    const bool task = d.kind == QLatin1String("task");
    // A draft without a name has not been saved yet, and only such a draft offers the goal field.
    r.goal = !d.name.has_value();
    r.blanks = !d.blanks.isEmpty();
    r.header = d.name ? QStringLiteral("Edit mission") : QStringLiteral("New mission");
    r.briefLabel = watch ? QStringLiteral("What to watch") : QStringLiteral("What matters");
    r.briefPlaceholder = watch ? QStringLiteral("What to watch, and when to tell you") : QStringLiteral("What it should look for");
    r.groupLabel = roleOnly ? QStringLiteral("Role (optional)") : QStringLiteral("Team and role (optional)");
    r.team = !roleOnly;
    // The group opens by itself when it already holds something, so saved values are not hidden. A
    // draft with no template compares unequal to "officer".
    r.groupOpen = !d.role.isEmpty() || !d.circle.isEmpty() || d.templateId == QStringLiteral("officer");
    r.until = watch;
    r.startLabel = task ? QStringLiteral("Runs") : QStringLiteral("Starts");
    r.startAt = !d.startNow;
    r.repeat = !task;
    r.custom = r.repeat && d.schedule == 8;
    // The time of day is shown in the cases where builtSchedule() writes one: rows 5 to 7, and the
    // custom row when it counts days. Row 8 with "hours" hides it.
    r.at = r.repeat && ((d.schedule >= 5 && d.schedule <= 7) || (d.schedule == 8 && d.customUnit == QLatin1String("days")));
    r.on = r.repeat && d.schedule == 7;
    // Row 0 never repeats and builtSchedule() returns before it looks at the end, so no end is
    // offered there.
    r.endRepeat = r.repeat && d.schedule >= 1;
    r.endAt = r.endRepeat && d.ends;
    return r;
}

QString MissionFormModel::buttonTitle(const MissionDraft& d)
{
    // The order matters: an existing mission says "Save" whatever its start, and a later start
    // rules out the "now" titles.
    if (d.name) return QStringLiteral("Save");
    if (!d.startNow) return QStringLiteral("Create");
    return d.kind == QLatin1String("watch") ? QStringLiteral("Create and check now") : QStringLiteral("Create and run now");
}

bool MissionFormModel::canSave(const MissionDraft& d)
{
    return !Text::trimBlanks(d.title).isEmpty() && !d.missingBlanks();
}

QString MissionFormModel::buttonTip(const MissionDraft& d)
{
    return d.missingBlanks() ? QStringLiteral("Fill in the fields under Fill in first") : QString();
}

QString MissionFormModel::blanksFooter(const MissionDraft& d)
{
    if (d.blanks.isEmpty()) return {};
    // Only the first blank is named as the example; for a draft made from a goal with gaps that is
    // {detail}.
    return QStringLiteral("Used wherever {") + d.blanks.first().key + QStringLiteral("} appears below. The rest is yours to change.");
}

QString MissionFormModel::groupNote()
{
    return QStringLiteral("A team groups missions: the Meeting room calls a team's leads together. "
                          "A role (CTO, CMO) belongs to the lead, who can use that department's skills.");
}

QString MissionFormModel::agentsFooter()
{
    return QStringLiteral("One agent pulls and reports. Add more and the mission becomes a team: "
                          "each agent pulls its own sources, then the lead writes one report.");
}

QString MissionFormModel::scheduleFooter()
{
    return QStringLiteral("Runs while ") + AppName::shown()
           + QStringLiteral(" is open, one at a time, on your Claude plan. A watch stands down on its own when the condition is met.");
}

QString MissionFormModel::skillsTitle(const QSet<QString>& chosen)
{
    if (chosen.isEmpty()) return QStringLiteral("None");
    QStringList names(chosen.begin(), chosen.end());
    // Sets have no fixed order, so without sorting the title could list the same choice
    // differently each time.
    std::sort(names.begin(), names.end());
    return names.join(QStringLiteral(", "));
}

QString MissionFormModel::skillItem(const Plugin& plugin)
{
    return plugin.title + QStringLiteral(" \u00b7 ") + QString::number(plugin.skills.size()) + QStringLiteral(" skills");
}

QLocale MissionFormModel::clockLocale()
{
    const QString style = Defaults::shared().get(Clock::styleKey);
    if (style.isEmpty() || style == QLatin1String("system")) return QLocale();  // English in the system's region
    // The two locales are picked for their clocks: British English writes 24-hour times, American
    // English 12-hour ones.
    return Clock::uses24() ? QLocale(QStringLiteral("en_GB")) : QLocale(QStringLiteral("en_US"));
}

QStringList MissionFormModel::agentNames(const MissionDraft& d)
{
    // A one-agent mission's lead often has no name yet; it is still the lead.
    QStringList names;
    for (qsizetype i = 0; i < d.satellites.size(); ++i) {
        const QString name = Text::trimBlanks(d.satellites.at(i).name);
        // Fallback names are for display and follow the position: an unnamed first row is "Lead",
        // an unnamed third row "Agent 3".
        names << (!name.isEmpty() ? name : i == 0 ? QStringLiteral("Lead") : QStringLiteral("Agent %1").arg(i + 1));
    }
    return names;
}

// Tiles follow the order of templates(), not that of the group's ids. An id with no template is
// skipped, and an unknown tab gives an empty list.
QList<MissionDraft::Template> MissionFormModel::tiles(const QString& tab)
{
    QList<MissionDraft::Template> out;
    for (const MissionDraft::Group& group : DraftTemplates::groups()) {
        if (group.name != tab) continue;
        for (const MissionDraft::Template& t : DraftTemplates::templates())
            if (group.ids.contains(t.id)) out << t;
    }
    return out;
}

MissionDraft MissionFormModel::blankDraft()
{
    MissionDraft d;
    if (const auto blank = DraftTemplates::templateNamed(QStringLiteral("blank"))) {
        blank->apply(d);
        d.templateId = blank->id;
    }
    return d;
}

// The drafter is a child of this object and is deleted with it. Its signal is passed straight on
// as changed(), so the form updates when drafting starts or ends.
MissionFormModel::MissionFormModel(AgentStore& store, People& people, QObject* parent)
    : QObject(parent), m_store(store), m_people(people), m_drafting(new GoalDrafting(store, this))
{
    connect(m_drafting, &GoalDrafting::draftingChanged, this, &MissionFormModel::changed);
}

MissionFormModel::~MissionFormModel() = default;

void MissionFormModel::open(const MissionDraft& draft)
{
    // Remembers the objective as it was on opening, and save() passes it along with the draft.
    // setDraft() and edit() leave it alone, so it stays the starting value whatever is changed
    // later.
    m_openedObjective = draft.objective;
    m_draft = draft;
    Q_EMIT changed();
}

void MissionFormModel::setDraft(const MissionDraft& draft)
{
    m_draft = draft;
    Q_EMIT changed();
}

void MissionFormModel::edit(const std::function<void(MissionDraft&)>& change)
{
    // The change runs on a copy so it can be compared with the current draft; a field that writes
    // back the value it already shows sends no signal. Row ids take part in the comparison, so
    // replacing a row with a new one of the same content still counts as a change.
    MissionDraft next = m_draft;
    change(next);
    if (next == m_draft) return;
    m_draft = std::move(next);
    Q_EMIT changed();
}

void MissionFormModel::setGoal(const QString& goal)
{
    if (goal == m_goal) return;
    m_goal = goal;
    Q_EMIT changed();
}

bool MissionFormModel::drafting() const
{
    return m_drafting->drafting();
}

void MissionFormModel::setGalleryTab(const QString& tab)
{
    if (tab == m_galleryTab) return;
    m_galleryTab = tab;
    Q_EMIT changed();
}

bool MissionFormModel::draftFromGoal()
{
    // Checked before the error is cleared, so a refused request leaves the last message standing.
    if (!GoalDrafting::canDraft(m_goal, drafting())) return false;
    // Cleared before start(), because that call already emits changed() through draftingChanged()
    // and the form would otherwise still show the old error.
    m_draftError.reset();
    // The drafter belongs to this object, so its answer never outlives it.
    return m_drafting->start(m_goal, [this](const std::optional<MissionDraft>& drafted) {
        // Success replaces the whole draft; failure leaves it untouched and only sets the message.
        if (drafted) m_draft = *drafted;
        else m_draftError = GoalDrafting::errorText();
        // finish() reports the end of drafting before it calls back, so the form has already
        // updated once with the old draft. This second signal brings in the result.
        Q_EMIT changed();
    });
}

void MissionFormModel::chooseTemplate(const QString& id)
{
    const auto chosen = DraftTemplates::templateNamed(id);
    if (!chosen) return;
    // Starts from a new draft so that nothing from the previous one, its name included, carries
    // over. An unknown id has already returned with the draft unchanged.
    MissionDraft d;
    chosen->apply(d);
    d.templateId = chosen->id;
    setDraft(d);
}

void MissionFormModel::pickTeam(const QString& team)
{
    const QString objective = TeamsFile::objective(TeamsFile::editionFile(), team);
    // Team and objective change in one edit, so listeners never see the new team beside the old
    // objective. An objective typed earlier is replaced.
    edit([&](MissionDraft& d) {
        d.circle = team;
        d.objective = objective;
    });
}

void MissionFormModel::togglePlugin(const QString& name)
{
    edit([&](MissionDraft& d) {
        // remove() tells whether the name was in the set, so one call both tests for it and
        // switches it off.
        if (!d.plugins.remove(name)) d.plugins.insert(name);
    });
}

void MissionFormModel::cancel()
{
    // The draft is left as it is. One that was never saved has no name, so the request carries an
    // empty string.
    Q_EMIT selectionRequested(m_draft.name.value_or(QString()));
}

std::optional<QString> MissionFormModel::save()
{
    const auto folder = MissionSave::save(m_draft, m_openedObjective, m_store, m_people);
    // Sent whether or not anything was written, and before the selection request, so listeners
    // update first.
    Q_EMIT changed();
    // Nothing written: the form stays open with the draft, so nothing typed is lost.
    if (folder) Q_EMIT selectionRequested(*folder);
    return folder;
}
