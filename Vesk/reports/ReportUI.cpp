/*
 * Derives a report card's texts, fuel totals and available controls from a run snapshot, and
 * carries out its copy, paste and reply actions. Titles and previews share one path: lines()
 * splits the result, clean() strips the markup and graphemeCut() limits the length. The fuel texts
 * likewise build on fuelTotal(). The only state is whether the details are open; the rest are
 * static functions.
 */
#include "reports/ReportUI.h"

#include "agents/Agent.h"
#include "agents/AgentStore.h"
#include "base/Text.h"
#include "paste/PasterDelivery.h"
#include "reports/HubLabels.h"
#include "platform/Clipboard.h"
#include "telegram/Telegram.h"

#include <QRegularExpression>

void ReportUI::setDetails(bool open)
{
    // Setting the same value again emits nothing, so a popover reporting its own state back does
    // not start a loop.
    if (m_details == open) return;
    m_details = open;
    Q_EMIT detailsChanged(open);
}

QStringList ReportUI::lines(const std::optional<QString>& result)
{
    QStringList out;
    for (const QString& piece : result.value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only truly empty pieces; a line of spaces is caught by the check
        // after trimming.
        const QString line = Text::trimBlanks(piece);
        if (!line.isEmpty()) out << line;
    }
    return out;
}

QString ReportUI::clean(const QString& line)
{
    static const QRegularExpression marks(QStringLiteral("^[#>*\\-•\\d.\\s]+"));
    static const QRegularExpression inline_(QStringLiteral("\\*\\*|\\[([^\\]]+)\\]\\([^)]+\\)|https?://\\S+"));
    QString out = line;
    // The leading run goes first: "## 3. **Rates** rose" becomes "Rates** rose", and the inline
    // pass then removes the remaining marker, giving "Rates rose".
    out.remove(marks);
    // Only the link alternative fills group 1, so "[Rates](page) up" becomes "Rates up", while
    // bold markers and bare addresses are replaced by nothing.
    out.replace(inline_, QStringLiteral("\\1"));
    return out;
}

std::optional<QString> ReportUI::subject(const std::optional<QString>& result)
{
    const QStringList all = lines(result);
    if (all.isEmpty()) return std::nullopt;
    // Cut after cleaning, so markup does not use up the 140 characters.
    return Text::graphemeCut(clean(all.first()), 140);
}

std::optional<QString> ReportUI::snippet(const std::optional<QString>& result)
{
    QStringList parts;
    for (const QString& line : lines(result).mid(0, 2)) parts << clean(line);
    const QString text = parts.join(QStringLiteral(" · "));
    if (text.isEmpty()) return std::nullopt;
    return Text::graphemeCut(text, 220);
}

QString ReportUI::bodyWithoutSubject(const QString& text, const std::optional<QString>& result)
{
    // Compares with the whole cleaned line rather than subject(), whose cut at 140 would keep a
    // longer first line from matching.
    const QString first = clean(lines(result).value(0));
    QStringList pieces = text.split(QLatin1Char('\n'));
    while (!pieces.isEmpty()) {
        const QString head = Text::trimBlanks(pieces.first());
        if (head.isEmpty()) {
            pieces.removeFirst();
            continue;
        }
        // The loop ends at the first non-blank line whether or not it matched, so at most one line
        // of text goes. For a result starting "# Rates", the text "\n# Rates\nUp" becomes "Up".
        if (clean(head) == first) pieces.removeFirst();
        break;
    }
    return pieces.join(QLatin1Char('\n'));
}

QString ReportUI::label(const RunSnapshot& run)
{
    // A satellite's name takes precedence over the kind. Below, a missing or other kind falls
    // through to "Pull".
    if (run.satellite) return *run.satellite;
    const QString kind = run.run.kind.value_or(QString());
    if (kind == QLatin1String("report")) return QStringLiteral("Report");
    if (kind == QLatin1String("check")) {
        if (run.watchStatus == QStringLiteral("done")) return QStringLiteral("Done");
        if (run.watchStatus == QStringLiteral("changed")) return QStringLiteral("Changed");
        return QStringLiteral("Check");
    }
    return QStringLiteral("Pull");
}

QString ReportUI::authorName(const QString& author) { return author.isEmpty() ? QStringLiteral("Agent") : author; }

QString ReportUI::authorIcon(const QString& author)
{
    if (author == QLatin1String("Lead")) return QStringLiteral("person.2.fill");
    if (author == QLatin1String("Watcher")) return QStringLiteral("eye.fill");
    return QStringLiteral("person.fill");
}

Fuel ReportUI::fuelTotal(const RunSnapshot& run, const QList<RunSnapshot>& members)
{
    Fuel fuel{run.cost.value_or(0), run.tokens.value_or(0)};
    for (const RunSnapshot& member : members) {
        fuel.tokens += member.tokens.value_or(0);
        const QJsonValue cost = member.meta.value(QStringLiteral("total_cost_usd"));
        // A cost stored as a string or missing adds nothing: a run at 0.30 with members at 0.05
        // and without a cost totals 0.35.
        if (cost.isDouble()) fuel.cost += cost.toDouble();
    }
    return fuel;
}

QString ReportUI::fuelText(const Fuel& fuel, bool inTokens)
{
    if (inTokens) return Fuel::count(fuel.tokens) + QStringLiteral(" tokens");
    return QString::asprintf("$%.2f at API prices", fuel.cost);
}

QString ReportUI::totalText(const RunSnapshot& run, const QList<RunSnapshot>& members, bool inTokens)
{
    QString text = fuelText(fuelTotal(run, members), inTokens);
    if (!members.isEmpty()) text += QStringLiteral(" with its agents");
    return text;
}

QString ReportUI::membersTitle(const QList<RunSnapshot>& members)
{
    QStringList names;
    for (const RunSnapshot& member : members)
        if (member.satellite) names << *member.satellite;
    // The number counts all members but only named ones are listed, so three members with one
    // unnamed read "From 3 agents: scout, second".
    return QStringLiteral("From %1 agents: %2").arg(members.size()).arg(names.join(QStringLiteral(", ")));
}

QString ReportUI::memberName(const RunSnapshot& member) { return member.satellite.value_or(QStringLiteral("agent")); }

bool ReportUI::offersRating(const RunSnapshot& run) { return !run.satellite && !run.heartbeat; }

// Builds on offersRating(), so a run excluded from rating is excluded from replies too.
bool ReportUI::offersReplies(const RunSnapshot& run, bool hasReply) { return hasReply && offersRating(run); }

QStringList ReportUI::quickReplies()
{
    return {QStringLiteral("Go deeper on the top item"), QStringLiteral("Only what changed"),
            QStringLiteral("Turn this into tasks")};
}

QString ReportUI::workingText(const std::optional<QString>& kind)
{
    if (kind == QStringLiteral("check")) return QStringLiteral("Checking…");
    if (kind == QStringLiteral("report")) return QStringLiteral("Writing the report…");
    // Also the text for a missing kind, matching the "Pull" that label() falls back to.
    return QStringLiteral("Pulling…");
}

void ReportUI::pasteIntoClaude(const RunSnapshot& run) { PasterDelivery::pasteIntoClaude(run.result.value_or(QString())); }

QString ReportUI::telegramText(const RunSnapshot& run)
{
    // A result without a non-blank line has no subject, so the message is then headed "Report".
    return subject(run.result).value_or(QStringLiteral("Report")) + QStringLiteral("\n\n") + run.result.value_or(QString());
}

void ReportUI::copy(const RunSnapshot& run) { Clipboard::shared().setText(run.result.value_or(QString())); }

QString ReportUI::when(const Run& run)
{
    const auto date = run.date();
    return date ? HubLabels::when(*date) : run.id;
}

void ReportUI::replyTo(AgentStore& store, const Agent& agent, const Run& run, const QString& text, const ToChat& toChat,
                       std::function<void(const std::optional<QString>&)> started)
{
    const QString prefix = QStringLiteral("About your report of ") + when(run) + QStringLiteral(": ");
    // With no text nothing is sent and `started` is not called; the prefix becomes a draft for the
    // user to finish.
    if (text.isEmpty()) {
        toChat(prefix);
        return;
    }
    store.requests().chatAbout(agent, prefix + text, std::move(started));
    // Called once chatAbout() returns, whatever came of it; the outcome is reported through
    // `started`.
    toChat(std::nullopt);
}
