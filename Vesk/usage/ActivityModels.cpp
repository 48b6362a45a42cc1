/*
 * Turns an activity report into the chart's bars and the table's rows, and works out the next pin
 * when a row is tapped. No state is kept here: the caller passes the pin into chart() and rows(),
 * and tapped() returns the new one. Both views rest on current(), which picks the newest version
 * within each family, so they agree on which models count as previous.
 */
#include "usage/ActivityModels.h"

#include "usage/UsageFormat.h"
#include "agents/ModelChoices.h"

#include <QMap>
#include <QRegularExpression>
#include <algorithm>

namespace ActivityModels {
namespace {

QStringList pieces(const QString& id)
{
    // "claude-opus-4-1" becomes "opus", "4", "1".
    QString rest = id;
    rest.remove(QStringLiteral("claude-"));
    return rest.split(QLatin1Char('-'), Qt::SkipEmptyParts);
}

// Element by element; a strict prefix is the smaller.
int compare(const QList<qint64>& a, const QList<qint64>& b)
{
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

qint64 inOut(const ActivityReport::Model& m)
{
    return m.input + m.output;
}

}  // namespace

QList<qint64> version(const QString& id)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    QList<qint64> out;
    const QStringList p = pieces(id);
    // Starts after the family piece. Numbers of three or more characters are passed over, so a
    // date suffix doesn't count as a version: "claude-opus-4-20250514" gives just 4.
    for (qsizetype i = 1; i < p.size(); ++i)
        if (p[i].size() < 3 && whole.match(p[i]).hasMatch()) out.append(p[i].toLongLong());
    return out;
}

QString family(const QString& id)
{
    const QStringList p = pieces(id);
    return p.isEmpty() ? id : p.first();
}

QSet<QString> current(const ActivityReport& report)
{
    // Ids come from both the totals and the daily tokens, since a model may appear in one and not
    // the other.
    QSet<QString> ids;
    for (auto it = report.models.cbegin(); it != report.models.cend(); ++it) ids.insert(it.key());
    for (const ActivityReport::Day& day : report.days)
        for (auto it = day.tokens.cbegin(); it != day.tokens.cend(); ++it) ids.insert(it.key());
    QMap<QString, QList<qint64>> best;
    for (const QString& id : ids) {
        const QString f = family(id);
        const QList<qint64> v = version(id);
        const auto it = best.find(f);
        if (it == best.end() || compare(v, *it) > 0) best.insert(f, v);
    }
    QSet<QString> out;
    // Ids that tie for the best version all stay current, such as a dated and an undated id of the
    // same model.
    for (const QString& id : ids)
        if (compare(version(id), best.value(family(id))) == 0) out.insert(id);
    return out;
}

Chart chart(const ActivityReport& report, const std::optional<QString>& pinned)
{
    Chart c;
    const QSet<QString> now = current(report);
    if (pinned) {
        const QString name = ModelChoices::pretty(*pinned);
        c.title = name + QStringLiteral(" usage");
        c.allModelsButton = true;
        c.first = {name, Tint::blue, 1.0, 0};
        c.second = {QStringLiteral("Everything else"), Tint::gray, 0.35, 0};
    } else {
        c.title = QStringLiteral("By day and model");
        c.first = {QStringLiteral("Current models"), Tint::blue, 1.0, 0};
        c.second = {QStringLiteral("Previous models"), Tint::teal, 1.0, 0};
    }
    // Each day gets two bars, even when one is zero. The second is the day's total less the first,
    // so the pair always adds up to the whole day, and the series totals grow along with the bars.
    for (auto day = report.days.cbegin(); day != report.days.cend(); ++day) {  // keys in date order
        qint64 all = 0;
        qint64 first = 0;
        for (auto t = day->tokens.cbegin(); t != day->tokens.cend(); ++t) {
            all += t.value();
            if (pinned ? t.key() == *pinned : now.contains(t.key())) first += t.value();
        }
        c.bars.append({day.key(), c.first.name, first});
        c.bars.append({day.key(), c.second.name, all - first});
        c.first.total += first;
        c.second.total += all - first;
    }
    return c;
}

QList<Row> rows(const ActivityReport& report, const std::optional<QString>& pinned)
{
    const QSet<QString> now = current(report);
    QList<std::pair<QString, ActivityReport::Model>> listed;
    // Saved tokens belong to the whole that shares are taken of: a model with 30 in plus out
    // beside 90 saved is measured against 120.
    qint64 total = report.saved_tokens;
    for (auto it = report.models.cbegin(); it != report.models.cend(); ++it) {
        total += inOut(it.value());
        if (inOut(it.value()) > 0) listed.append({it.key(), it.value()});
    }
    // Current models come first, then higher versions whatever the family, then larger use; the
    // stable sort leaves full ties in the report's order.
    std::stable_sort(listed.begin(), listed.end(), [&](const auto& a, const auto& b) {
        const bool ca = now.contains(a.first);
        const bool cb = now.contains(b.first);
        if (ca != cb) return ca;
        const int v = compare(version(a.first), version(b.first));
        if (v != 0) return v > 0;
        return inOut(a.second) > inOut(b.second);
    });
    // Avoids a zero denominator when the report holds no tokens.
    const qint64 denominator = total < 1 ? 1 : total;

    Row all{Row::Kind::all, QString(), QStringLiteral("All models"), 0, 0, QStringLiteral("100%"), report.tokens_claude,
            !pinned, QString()};
    QList<Row> out{all};
    for (const auto& [id, m] : listed) {
        // The first row is the "All models" row, summed up as the models are listed. Its input and
        // output must start at 0, not empty, because they are dereferenced here. Saved tokens are
        // left out of these sums, having no split into input and output.
        out[0].input = *out[0].input + m.input;
        out[0].output = *out[0].output + m.output;
        QString name = ModelChoices::pretty(id);
        if (!now.contains(id)) name += QStringLiteral(" \u00B7 previous");
        out.append({Row::Kind::model, id, name, m.input, m.output, UsageFormat::pct(inOut(m), denominator), m.claude,
                    pinned == id, QString()});
    }
    if (report.saved_tokens > 0 && report.saved_until)
        out.append({Row::Kind::saved, QString(),
                    QStringLiteral("Up to ") + *report.saved_until + QStringLiteral(", Claude's saved stats"), std::nullopt,
                    std::nullopt, UsageFormat::pct(report.saved_tokens, denominator), report.saved_tokens, false,
                    QStringLiteral("Claude Code's stats-cache.json keeps in plus out per model, counted its way. It can't be split or re-counted")});
    return out;
}

std::optional<QString> tapped(const Row& row, const std::optional<QString>& pinned)
{
    // Tapping the pinned model again unpins it, the "All models" row clears any pin, and the saved
    // row leaves the pin as it was because it stands for no single model.
    switch (row.kind) {
    case Row::Kind::all: return std::nullopt;
    case Row::Kind::saved: return pinned;
    case Row::Kind::model: return pinned == row.id ? std::nullopt : std::optional<QString>(row.id);
    }
    return pinned;
}

}  // namespace ActivityModels
