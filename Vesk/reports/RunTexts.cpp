/*
 * Turns a run snapshot into the short strings the views show, and its status into a kind of reply.
 * The functions keep no state and leave the snapshot unchanged, so a view can call them again
 * after each new snapshot. Captions collect the parts that are present and join them at the end,
 * so an absent one leaves no stray separator.
 */
#include "reports/RunTexts.h"

#include "base/Json.h"
#include "app/Fuel.h"
#include "agents/ModelChoices.h"
#include "base/Text.h"

#include <QStringList>

namespace RunTexts {

namespace {
const QString kDot = QStringLiteral(" · ");
}

// The status decides before the result does: a run that is not "done" never gives Result, even
// when it has a result text. A status not named here, "died" among them, comes out as Failed.
Reply replyOf(const RunSnapshot& run)
{
    const QString& status = run.run.status;
    if (status == QLatin1String("done")) return run.result ? Reply::Result : Reply::Nothing;
    if (status == QLatin1String("working")) return Reply::Working;
    if (status == QLatin1String("interrupted")) return Reply::Interrupted;
    return Reply::Failed;
}

QString failureTitle(const QString& status)
{
    return status == QLatin1String("died") ? QStringLiteral("Stopped unexpectedly") : QStringLiteral("Something went wrong");
}

std::optional<QString> questionCaption(const RunSnapshot& run)
{
    QStringList parts;
    if (run.heard) parts << *run.heard;
    if (run.mode) parts << *run.mode + QStringLiteral(" mode");
    if (parts.isEmpty()) return std::nullopt;
    return parts.join(kDot);
}

std::optional<QString> modelCaption(const RunSnapshot& run)
{
    if (!run.model) return std::nullopt;
    // Works on a copy because the snapshot is const.
    QString text = QString(*run.model).remove(QStringLiteral("claude-"));
    if (run.seconds) text += QString::asprintf(" · %.1f s", *run.seconds);
    return text;
}

QString stepsTitle(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" step") : QStringLiteral(" steps"));
}

bool ticks(const RunSnapshot& run) { return run.run.status == QLatin1String("working"); }

QString summary(const RunSnapshot& run, bool inTokens)
{
    QStringList parts;
    parts << (run.model ? ModelChoices::label(run.model) : QStringLiteral("default model"));
    parts << run.run.status;
    if (const auto turns = Json::wholeNumberOf(run.meta.value(QStringLiteral("num_turns"))))
        parts << Text::counted(*turns, QStringLiteral("turn"), QStringLiteral("turns"));
    // 12345 ms reads "12.3 s".
    if (const auto ms = Json::wholeNumberOf(run.meta.value(QStringLiteral("duration_ms"))))
        parts << QString::asprintf("%.1f s", double(*ms) / 1000.0);
    // Zero, the normal ending, adds no part.
    if (const auto code = Json::wholeNumberOf(run.meta.value(QStringLiteral("exit_code"))); code && *code != 0)
        parts << QStringLiteral("exit ") + QString::number(*code);
    // Fuel is always shown: an unknown cost reads $0.00, unknown tokens count as 0.
    if (inTokens)
        parts << QStringLiteral("fuel ") + Fuel::count(run.tokens.value_or(0)) + QStringLiteral(" tokens");
    else
        parts << QStringLiteral("fuel ") + QString::asprintf("$%.2f at API prices", run.cost.value_or(0));
    return parts.join(kDot);
}

}  // namespace RunTexts
