#include "fleet/FleetModel.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

Mission mission(std::optional<QString> kind, std::optional<QString> role, std::optional<QStringList> members)
{
    Mission m;
    m.title = QStringLiteral("News");
    m.kind = std::move(kind);
    m.role = std::move(role);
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
        {"a role, even with members", mission("watch", "CMO", QStringList{"scout"}), "CMO"},
        {"an empty role falls through", mission(std::nullopt, "", QStringList{"scout"}), "lead"},
        {"members", mission("heartbeat", std::nullopt, QStringList{"scout", "scribe"}), "lead"},
        {"an empty member list is no team", mission("watch", std::nullopt, QStringList{}), "watcher"},
        {"heartbeat", mission("heartbeat", std::nullopt, std::nullopt), "heartbeat"},
        {"task", mission("task", std::nullopt, std::nullopt), "agent"},
        {"no kind counts as orbit", mission(std::nullopt, std::nullopt, std::nullopt), "agent"},
    };
    for (const Case& c : cases) EXPECT_EQ(FleetModel::leadName(c.mission), c.word) << c.what;
}
