#pragma once
#include "agents/MissionState.h"
#include "fleet/FleetNode.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The read-only fleet page and its JSON, as plain functions of what the store,
// the fleet model and the bridge answer, so both can be checked without them.
namespace StatusPage {

// One mission object: sixteen keys, and "latest" (its first 1,200 characters)
// when there is a report text.
QJsonObject mission(const FleetNode& node, const MissionState::Worth& worth, const std::optional<QString>& latest,
                    bool inTokens);
// "Telegram", " @" and the bot when known; "off" while the bridge is off.
QString relay(bool enabled, const std::optional<QString>& botName);
// The last non-empty line of a limits file when it is a JSON object.
std::optional<QJsonObject> limitsIn(const QByteArray& text);
// The current time as "yyyy-MM-ddTHH:mm:ssZ".
QString isoUTC(const QDateTime& time);

// The page for a status object; `updated` is the time of day it shows.
QString html(const QJsonObject& status, const QString& updated);
// "&", "<" and ">" as entities, in that order.
QString escape(const QString& text);
// A JSON value as page text: empty when missing, numbers in decimal.
QString plain(const QJsonValue& value);

constexpr int latestCharacters = 1200;

}  // namespace StatusPage
