// The meeting sheet's core: teams and rows, default picks per invite, the
// pick buttons and the sorted invite.
#include "reports/MeetingSetupModel.h"
#include "app/Mirel.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Row = MeetingSetupModel::Row;

Agent agent(const QString& name, std::optional<Mission> mission = std::nullopt)
{
    Agent a;
    a.name = name;
    a.mission = std::move(mission);
    return a;
}

// The circle has no default, so each caller chooses between no value and an empty string. Both
// must end up under "No team", as Solo and Blank do.
Mission mission(const QString& title, std::optional<QString> circle, QStringList satellites = {},
                std::optional<QString> kind = std::nullopt, std::optional<QString> role = std::nullopt)
{
    Mission m;
    m.title = title;
    m.circle = std::move(circle);
    m.kind = std::move(kind);
    m.role = std::move(role);
    // Without names the satellites field is left untouched, so a mission with no satellites looks
    // as if it never listed any.
    if (!satellites.isEmpty()) {
        QList<Mission::Satellite> sats;
        for (const QString& s : satellites) {
            Mission::Satellite sat;
            sat.name = s;
            sats << sat;
        }
        m.satellites = sats;
    }
    return m;
}

// Store order on purpose not sorted by team.
QList<Agent> fleet()
{
    // Solo stands between Beta and Alpha, so the two Ops missions are grouped only if the rows are
    // gathered by team. Beta before Alpha shows that rows are not sorted by title.
    return {
        agent("mission-beta", mission("Beta", "Ops", {"scout"})),
        agent("mission-solo", mission("Solo", std::nullopt, {}, "heartbeat")),
        agent("mission-alpha", mission("Alpha", "Ops", {"reader", "scribe"}, "watch", "CMO")),
        agent("mission-zed", mission("Zed", "zeta", {}, "watch")),
        agent("chat"),
        agent("mission-nine", mission("Nine", "9 lives")),
        agent("mission-blank", mission("Blank", "")),
    };
}

// Picks have no order of their own, so they are compared as sets.
QSet<QString> set(const QStringList& keys) { return QSet<QString>(keys.begin(), keys.end()); }

}  // namespace

TEST(MeetingSetupModel, TeamsAreSortedWithNoTeamLastAndRowsFollowTheStore)
{
    // A plain sort would put the empty name first, so it has to be moved to the end. Solo, chat
    // and Blank share that one entry.
    EXPECT_EQ(MeetingSetupModel::teams(fleet()), (QStringList{"9 lives", "Ops", "zeta", ""}));
    EXPECT_TRUE(MeetingSetupModel::teams({}).isEmpty());

    const QList<MeetingSetupModel::Team> teams = MeetingSetupModel::rows(fleet());
    ASSERT_EQ(teams.size(), 4);
    EXPECT_EQ(teams[0].heading, "9 lives");
    EXPECT_EQ(teams[0].rows, (QList<Row>{{"mission-nine", "agent", "Nine", false}}));
    EXPECT_EQ(teams[1].heading, "Ops");
    // A role is shown first if there is one, so Alpha is "CMO". Beta has none but has a satellite,
    // so it is "lead". A satellite follows its mission and its key is the mission's key, a slash
    // and its name, as in "mission-beta/scout".
    EXPECT_EQ(teams[1].rows, (QList<Row>{
                                 {"mission-beta", "lead", "Beta", false},
                                 {"mission-beta/scout", "scout", "in Beta", true},
                                 {"mission-alpha", "CMO", "Alpha", false},  // the role, though it leads a team
                                 {"mission-alpha/reader", "reader", "in Alpha", true},
                                 {"mission-alpha/scribe", "scribe", "in Alpha", true},
                             }));
    EXPECT_EQ(teams[2].rows, (QList<Row>{{"mission-zed", "watcher", "Zed", false}}));
    EXPECT_EQ(teams[3].name, "");
    // The name stays empty, as the value teams() gives, and only the heading is put into words.
    EXPECT_EQ(teams[3].heading, "No team");
    EXPECT_EQ(teams[3].rows, (QList<Row>{
                                 {"mission-solo", "heartbeat", "Solo", false},
                                 {"chat", "agent", Mirel::name(), false},  // no mission: the assistant's name
                                 {"mission-blank", "agent", "Blank", false},
                             }));
}

TEST(MeetingSetupModel, DefaultPicksFollowTheInvitesTeamAndNeverASatellite)
{
    struct Case {
        const char* what;
        QList<Agent> agents;
        QString team;
        QStringList picked;
    } cases[] = {
        {"no team: everyone, with or without a team", fleet(), "",
         {"mission-beta", "mission-solo", "mission-alpha", "mission-zed", "chat", "mission-nine", "mission-blank"}},
        {"a team: its leads only", fleet(), "Ops", {"mission-beta", "mission-alpha"}},
        {"a team nobody is in", fleet(), "Gone", {}},
        {"no agents", {}, "", {}},
    };
    for (const Case& c : cases) {
        MeetingSetupModel model(MeetingInvite::make(c.team));
        // For Ops this picks mission-beta and mission-alpha but not scout, reader or scribe. A
        // team with no members picks nothing, and then the meeting cannot start.
        model.pickDefaults(c.agents);
        EXPECT_EQ(model.picked(), set(c.picked)) << c.what;
        EXPECT_EQ(model.canStart(), !c.picked.isEmpty()) << c.what;
        // Every team is still listed.
        EXPECT_EQ(MeetingSetupModel::rows(c.agents).size(), MeetingSetupModel::teams(c.agents).size()) << c.what;
    }
}

TEST(MeetingSetupModel, AllLeadsDropsSatellitesAndTheInviteIsSorted)
{
    MeetingSetupModel model(MeetingInvite::make("Ops"));
    QSignalSpy changed(&model, &MeetingSetupModel::changed);
    model.noOne();
    // The signal is sent for a real change only, so clearing an empty set stays silent.
    EXPECT_EQ(changed.count(), 0);  // nothing picked yet: no change
    // Ticked out of order.
    for (const char* key : {"mission-beta", "mission-alpha/scribe", "mission-alpha", "mission-beta/scout"})
        model.setPicked(key, true);
    // Sorting by key puts each mission directly before its own satellites here, because
    // "mission-alpha" is the beginning of "mission-alpha/scribe".
    EXPECT_EQ(model.inviteKeys(), (QStringList{"mission-alpha", "mission-alpha/scribe", "mission-beta", "mission-beta/scout"}));
    model.setPicked("mission-beta/scout", false);
    EXPECT_FALSE(model.picked().contains("mission-beta/scout"));

    // This replaces the picks instead of adding to them, so scribe goes. It also takes leads from
    // every team although the invite is for Ops, which pickDefaults would not do.
    model.allLeads(fleet());
    EXPECT_EQ(model.picked(), set({"mission-beta", "mission-solo", "mission-alpha", "mission-zed", "chat", "mission-nine", "mission-blank"}));
    model.noOne();
    EXPECT_TRUE(model.picked().isEmpty());
    EXPECT_FALSE(model.canStart());
}

TEST(MeetingSetupModel, CircleAndAgendaAsTheEngineGetsThem)
{
    struct Case {
        QString team;
        QString agenda;
        std::optional<QString> circle;
        QString sent;
    } cases[] = {
        {"Ops", "  Q3 plan\n\n", QString("Ops"), "Q3 plan"},
        {"", " \n\t \n", std::nullopt, ""},
        {"", "\u00a0Two\nlines\u2003", std::nullopt, "Two\nlines"},
    };
    for (const Case& c : cases) {
        MeetingSetupModel model(MeetingInvite::make(c.team));
        model.setAgenda(c.agenda);
        EXPECT_EQ(model.agenda(), c.agenda);  // kept as typed
        // An empty team in the invite becomes no circle at all, not a circle with an empty name.
        EXPECT_EQ(model.circle(), c.circle);
        // Trimming covers Unicode spaces too: the no-break space and the em space at the ends of
        // the third agenda go, while the line break inside it stays.
        EXPECT_EQ(model.trimmedAgenda(), c.sent);
    }
}
