/*
 * Asks the user for a text through an alert and answers it trimmed; cancelling, or giving only
 * spaces and tabs, answers nothing.
 */
#include "history/HistoryModel.h"

#include "base/Text.h"
#include "platform/Alerts.h"

std::optional<QString> HistoryModel::ask(const QString& title, const QString& name, const QString& button)
{
    const Alerts::TextAnswer answer = Alerts::shared().ask({title, name, {button, QStringLiteral("Cancel")}, 260, 24});
    if (answer.button != 0) return std::nullopt;
    // Spaces and tabs go; line breaks stay.
    const QString text = Text::trimBlanks(answer.text);
    if (text.isEmpty()) return std::nullopt;
    return text;
}
