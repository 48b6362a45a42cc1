#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// Labels the hub's pages share: models and efforts as the person form shows
// them, and a run's start as an abbreviated date with a short time.
namespace HubLabels {
// No model (or an empty id): the model chosen for missions, else "Claude Code's
// default"; any other id as it is.
QString model(const std::optional<QString>& id);
// "" gives "Default"; a known effort its label; any other id itself.
QString effort(const QString& id);
// "Mar 5, 2026 at 14:05" in the user's clock style.
QString when(const QDateTime& date);
// "Mar 5, 2026".
QString day(const QDateTime& date);
// Dollars as "$0.42".
QString dollars(double amount);
}  // namespace HubLabels
