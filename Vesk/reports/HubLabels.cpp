/*
 * Formats ids, dates and amounts for display, mostly by delegating to the label, date and clock
 * helpers.
 */
#include "reports/HubLabels.h"

#include "app/Dates.h"
#include "app/Clock.h"
#include "agents/EffortChoices.h"
#include "agents/ModelChoices.h"


namespace HubLabels {

QString model(const std::optional<QString>& id) { return ModelChoices::label(id); }

QString effort(const QString& id) { return EffortChoices::label(id); }

QString when(const QDateTime& date) { return day(date) + QStringLiteral(" at ") + Clock::time(date); }

QString day(const QDateTime& date)
{
    return Dates::day(date.date(), {.abbreviated = true});
}

// Rounds to two decimals, so 0.416 gives "$0.42" and 0.004 gives "$0.00".
QString dollars(double amount) { return QString::asprintf("$%.2f", amount); }

}  // namespace HubLabels
