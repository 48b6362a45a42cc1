/*
 * Works out what a person's page shows from the person's id, looking the person up again at each
 * call so that nothing goes stale between calls. The reports gathered over all their missions feed
 * both the usage totals and the work list. Changes to seats and the deletion go through the people
 * object. An id that finds nobody gives empty lists, empty rows or fallback texts, and the
 * changing methods then do nothing.
 */
#include "hub/PersonPage.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/SourcesLabel.h"
#include "app/Fuel.h"
#include "app/RelativeDate.h"
#include "base/Files.h"
#include "reports/HubLabels.h"
#include "hub/HubState.h"
#include "platform/Alerts.h"
#include "teamchat/ChatFiles.h"

#include <QJsonDocument>
#include <algorithm>

// The store and the people are held by reference, so both must outlive the page.
PersonPage::PersonPage(QString id, AgentStore& store, People& people)
    : m_id(std::move(id)), m_store(store), m_people(people)
{
}

std::optional<Person> PersonPage::person() const { return m_people.person(m_id); }

QList<Agent> PersonPage::missions() const
{
    const std::optional<Person> p = person();
    return p ? m_people.missions(*p) : QList<Agent>();
}

QList<Run> PersonPage::reports() const
{
    const std::optional<Person> p = person();
    if (!p) return {};
    QList<Run> out;
    // A run carries its member's name and not a person id, so the name decides whose report it is.
    for (const Agent& agent : m_people.missions(*p))
        for (const Run& run : m_store.missionState().pulls(agent))
            if (run.satellite() == p->name) out << run;
    // The runs arrive mission by mission, so the merged list needs its own sort. Descending ids
    // put the newest first, which usage and work rely on; runs with equal ids stay in mission
    // order.
    std::stable_sort(out.begin(), out.end(), [](const Run& a, const Run& b) { return a.id > b.id; });
    return out;
}

QString PersonPage::roleText() const
{
    const std::optional<Person> p = person();
    return !p || p->role.isEmpty() ? QStringLiteral("Agent") : p->role;
}

PersonPage::Rows PersonPage::who() const
{
    // This and the other lookups hold their own copy of the person for the length of the call.
    const std::optional<Person> p = person();
    if (!p) return {};
    return {{QStringLiteral("Role"), roleText()},
            {QStringLiteral("About"), p->about.isEmpty() ? QStringLiteral("Not written yet") : p->about},
            {QStringLiteral("Reads"), p->sources == Mission::Sources() ? QStringLiteral("the web, for each mission's goal")
                                                                       : SourcesLabel::of(p->sources)}};
}

PersonPage::Rows PersonPage::brain() const
{
    const std::optional<Person> p = person();
    if (!p) return {};
    return {{QStringLiteral("Model"), HubLabels::model(p->model)},
            {QStringLiteral("Effort"), HubLabels::effort(p->effort.value_or(QString()))},
            {QStringLiteral("Runs on"), QStringLiteral("Claude Code on this computer, your Claude plan")}};
}

// Adds up both tokens and cost over all reports, then shows one of them as the fuel. Three runs,
// two of them done, with costs of 0.10, 0.25 and none read "3 · 2 done" and "$0.35 at API prices".
// Each call opens every run's meta.json, so its price grows with the number of reports.
PersonPage::Rows PersonPage::usage(const QDateTime& now) const
{
    const QList<Run> list = reports();
    qint64 done = 0, tokens = 0;
    double cost = 0;
    for (const Run& r : list) {
        if (r.status == QLatin1String("done")) ++done;
        tokens += r.tokens().value_or(0);
        // A file that can't be read, isn't a JSON object or has no numeric cost adds nothing to
        // the sum; the run still counts.
        const auto read = Files::contents(r.file(QStringLiteral("meta.json")));
        if (read) {
            const QJsonDocument doc = QJsonDocument::fromJson(*read);
            const QJsonValue v = doc.object().value(QLatin1String("total_cost_usd"));
            if (doc.isObject() && v.isDouble()) cost += v.toDouble();
        }
    }
    const QString fuel = Fuel::inTokens() ? Fuel::count(tokens) + QStringLiteral(" tokens")
                                          : QString::asprintf("$%.2f at API prices", cost);
    QString last = QStringLiteral("not yet");
    // The first report is the newest. Without a report, or without a date on that one, the text
    // stays "not yet".
    if (!list.isEmpty())
        if (const std::optional<QDateTime> date = list.first().date()) last = RelativeDate::text(*date, now);
    return {{QStringLiteral("Runs"), QString::number(list.size()) + QStringLiteral(" · ") + QString::number(done) + QStringLiteral(" done")},
            {QStringLiteral("Fuel"), fuel},
            {QStringLiteral("Last run"), last}};
}

QString PersonPage::howTheyWork() const
{
    const std::optional<Person> p = person();
    return !p || p->instructions.isEmpty() ? QStringLiteral("No instructions yet: they follow each mission's.") : p->instructions;
}

// Seats are compared by agent name. If the person isn't found, missions() is empty and every
// mission of the store is offered.
QList<Agent> PersonPage::candidates() const
{
    QStringList seated;
    for (const Agent& a : missions()) seated << a.name;
    QList<Agent> out;
    for (const Agent& a : m_store.missions())
        if (!seated.contains(a.name)) out << a;
    return out;
}

QList<PersonPage::WorkLine> PersonPage::work() const
{
    QList<WorkLine> out;
    // mid() stops at the end of a shorter list, so fewer than 20 reports need no check.
    for (const Run& r : reports().mid(0, 20)) {
        WorkLine line;
        // Only a done run shows its result, as plain text; any other run shows its status word.
        line.text = r.status == QLatin1String("done") ? ChatFiles::plain(r.result().value_or(QString())) : r.status;
        if (const std::optional<QDateTime> date = r.date()) line.date = HubLabels::when(*date);
        out << line;
    }
    return out;
}

QString PersonPage::deleteMessage() const
{
    const std::optional<Person> p = person();
    return QStringLiteral("Delete ") + (p ? p->name : QString()) + QStringLiteral("?");
}

QString PersonPage::deleteInformative()
{
    return QStringLiteral("They come off every mission they're on, and their file goes to the Trash. Their past work stays in each mission.");
}

void PersonPage::putOn(const Agent& mission)
{
    if (const std::optional<Person> p = person()) m_people.assign(*p, mission);
}

void PersonPage::takeOff(const Agent& mission)
{
    if (const std::optional<Person> p = person()) m_people.unassign(*p, mission);
}

void PersonPage::confirmDelete(HubState& state)
{
    // The lookup comes before the question, so an unknown id raises no alert, and the copy still
    // names the person once the alert closes.
    const std::optional<Person> p = person();
    if (!p) return;
    const int button = Alerts::shared().show({deleteMessage(), deleteInformative(), {QStringLiteral("Delete"), QStringLiteral("Cancel")}});
    // The answer is the position in the button list: 0 is "Delete", and any other value leaves
    // everything as it was.
    if (button != 0) return;
    m_people.deletePerson(*p);
    // Comes after the deletion, to move the hub off a page whose person is gone.
    state.setSelection(HubSelection::newAgent());
}
