/*
 * Derives what a checklist board displays from the model and its items: captions, filter entries,
 * columns, cell text and tones. The functions only read what they are given and store nothing, so
 * a view must call them again after the board changes. Table cells and card footers take state
 * wording from ChecklistDetailContent and format durations through ChecklistModel::mins, which
 * keeps the two consistent.
 */
#include "board/ChecklistBoardContent.h"

#include "base/Text.h"
#include "board/ChecklistDetailContent.h"
#include "board/ChecklistModel.h"

namespace ChecklistBoardContent {

QString caption(const ChecklistModel& board)
{
    QStringList parts;
    for (const QString& list : {QStringLiteral("now"), QStringLiteral("detours"), QStringLiteral("backlog"),
                                QStringLiteral("done"), QStringLiteral("dropped")})
        parts << QString::number(board.count(list)) + QLatin1Char(' ') + list;
    // Reads like "6 items = 2 now + 1 detours + 3 backlog + 0 done + 0 dropped". The total comes
    // from items(), not from adding up the parts.
    return QString::number(board.items().size()) + QStringLiteral(" items = ") + parts.join(QStringLiteral(" + "));
}

bool canAdd(const QString& idea)
{
    return !Text::trimBlanks(idea).isEmpty();
}

QList<RepoEntry> repoEntries(const ChecklistModel& board)
{
    if (!board.workspace()) return {};
    // The second value separates two cases that must not be merged: nullopt goes with "Every
    // repo", an empty string with "No repo yet".
    QList<RepoEntry> out{{QStringLiteral("Every repo"), std::nullopt, false}, {QString(), std::nullopt, true}};
    for (const QString& tag : board.repos()) out << RepoEntry{tag, tag, false};
    out << RepoEntry{QStringLiteral("No repo yet"), QString(), false};
    return out;
}

bool showsBulkBar(const ChecklistModel& board)
{
    return board.selection().size() >= 2;
}

bool showsGiveTo(const ChecklistModel& board)
{
    return board.workspace().has_value() && !board.repos().isEmpty();
}

QList<std::pair<QString, QString>> boardColumns()
{
    // Dropped items get no column here, though the caption still counts them.
    return {{QStringLiteral("now"), QStringLiteral("Now")},
            {QStringLiteral("detours"), QStringLiteral("Detours")},
            {QStringLiteral("backlog"), QStringLiteral("Backlog")},
            {QStringLiteral("done"), QStringLiteral("Done")}};
}

Tone tone(const QString& state)
{
    // The comparison is on exact, case-sensitive text, so a state worded differently falls through
    // to secondary.
    if (state == QLatin1String("Doing")) return Tone::blue;
    if (state == QLatin1String("To do")) return Tone::primary;
    if (state == QLatin1String("Detour")) return Tone::purple;
    if (state == QLatin1String("Done")) return Tone::green;
    return Tone::secondary;
}

QList<ColumnSpec> tableColumns(bool workspace)
{
    // Outside a workspace the repo column keeps its place with 0 instead of 72, so the list has
    // the same entries and order either way.
    return {
        {Column::number, QStringLiteral("#"), 30, 0, true},
        {Column::repo, QStringLiteral("Repo"), workspace ? 72 : 0, 0, true},
        {Column::title, QStringLiteral("Title"), 170, 110, false},
        {Column::description, QStringLiteral("Description"), 190, 110, true},
        {Column::state, QStringLiteral("State"), 70, 0, false},
        {Column::estimate, QStringLiteral("Estimate"), 58, 0, false},
        {Column::took, QStringLiteral("Took"), 48, 0, false},
        {Column::proof, QStringLiteral("Proof / why"), 90, 60, true},
    };
}

QString cell(const ChecklistItem& item, Column column)
{
    switch (column) {
    case Column::number: return QString::number(item.id);
    case Column::repo: return item.repo.value_or(QStringLiteral("–"));
    case Column::title: return item.text;
    case Column::description: return item.about.value_or(QString());
    case Column::state: return ChecklistDetailContent::state(item);
    case Column::estimate: return item.estimate ? ChecklistModel::mins(item.estimate) : QString();
    case Column::took:
        // Items in other lists leave this cell empty, even when already started.
        return item.list == QLatin1String("done") ? ChecklistModel::mins(ChecklistModel::took(item)) : QString();
    // Proof wins when an item has both; the reason is shown only without one, and the cell is
    // empty with neither.
    case Column::proof: return item.proof ? *item.proof : item.why.value_or(QString());
    }
    return {};
}

bool struckThrough(const ChecklistItem& item)
{
    return item.list == QLatin1String("dropped");
}

Footer footer(const ChecklistItem& item)
{
    Footer f;
    f.number = QLatin1Char('#') + QString::number(item.id);
    // Fields whose condition fails keep their defaults. An estimated item in now gets a state and
    // an estimate but no time taken; one in done gets the estimate and the time taken.
    if (item.list == QLatin1String("now")) f.state = ChecklistDetailContent::state(item);
    if (item.estimate) f.estimate = QStringLiteral("est ") + ChecklistModel::mins(item.estimate);
    if (item.list == QLatin1String("done")) f.took = QStringLiteral("took ") + ChecklistModel::mins(ChecklistModel::took(item));
    return f;
}

}  // namespace ChecklistBoardContent
