/*
 * Checks the word that names a mission's lead, trying the role first, then the presence of
 * members, then the kind. A table pairs missions built by one helper with the word expected from
 * `FleetModel::leadName`, so a new rule needs only a new row.
 */
#include "fleet/FleetModel.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

Mission missionFleetModel(std::optional<QString> kind, std::optional<QString> role, std::optional<QStringList> members)
{
    Mission m;
    m.title = QStringLiteral("News");
    m.kind = std::move(kind);
    m.role = std::move(role);
    // No value leaves the satellites unset, while an empty list sets them to an empty one. Both
    // must count as having no team.
    if (members) {
        QList<Mission::Satellite> sats;
        for (const QString& name : *members) {
            Mission::Satellite s;
            s.name = name;
            sats << s;
        }
        m.satellites = sats;
    }
    return m;
}

}  // namespace

TEST(FleetModel, LeadNamePrefersRoleThenTeamThenKind)
{
    struct Case {
        const char* what;
        std::optional<Mission> mission;
        QString word;
    } cases[] = {
        {"no mission", std::nullopt, "agent"},
        {"a role, even with members", missionFleetModel("watch", "CMO", QStringList{"scout"}), "CMO"},
        {"an empty role falls through", missionFleetModel(std::nullopt, "", QStringList{"scout"}), "lead"},
        {"members", missionFleetModel("heartbeat", std::nullopt, QStringList{"scout", "scribe"}), "lead"},
        {"an empty member list is no team", missionFleetModel("watch", std::nullopt, QStringList{}), "watcher"},
        {"heartbeat", missionFleetModel("heartbeat", std::nullopt, std::nullopt), "heartbeat"},
        {"task", missionFleetModel("task", std::nullopt, std::nullopt), "agent"},
        {"no kind counts as orbit", missionFleetModel(std::nullopt, std::nullopt, std::nullopt), "agent"},
    };
    // The row's description is printed on failure, since the words alone repeat: "agent" is
    // expected three times.
    for (const Case& c : cases) EXPECT_EQ(FleetModel::leadName(c.mission), c.word) << c.what;
}
