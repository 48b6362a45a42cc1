#pragma once
#include <QString>

// The values of HubPaneState::inspect that name a chart's pop-over: one open at a
// time in the whole hub.
namespace FleetKeys {
inline QString orgLead(const QString& mission) { return QStringLiteral("chart:") + mission + QLatin1Char('/'); }
inline QString orgMember(const QString& member) { return QStringLiteral("chart:") + member; }
inline QString teamsMission(const QString& mission) { return QStringLiteral("teams:") + mission + QStringLiteral(":mission"); }
inline QString teamsLead(const QString& mission) { return QStringLiteral("teams:") + mission + QStringLiteral(":lead"); }
inline QString teamsMember(const QString& member) { return QStringLiteral("teams:") + member; }
}  // namespace FleetKeys
