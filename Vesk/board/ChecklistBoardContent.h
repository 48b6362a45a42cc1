#pragma once
#include "board/ChecklistItem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class ChecklistModel;

// What the board window's middle shows, as plain data: the caption, the
// "Repo" entries, the table's columns and cells, a card's footer and the
// colours of the state labels. The widgets only draw these.
namespace ChecklistBoardContent {

// "7 items = 2 now + 0 detours + 4 backlog + 1 done + 0 dropped", over the filtered rows.
QString caption(const ChecklistModel& board);
// "Add" takes an idea with something besides spaces and tabs.
bool canAdd(const QString& idea);

// One entry of the "Repo" picker: a text and its filter value, or a separator.
struct RepoEntry {
    QString text;
    std::optional<QString> value;  // none: every repo
    bool separator = false;
    bool operator==(const RepoEntry&) const = default;
};
// "Every repo", a separator, the reply's repos, "No repo yet"; nothing off a workspace board.
QList<RepoEntry> repoEntries(const ChecklistModel& board);

bool showsBulkBar(const ChecklistModel& board);
// "Give to" needs a workspace board whose reply listed repositories.
bool showsGiveTo(const ChecklistModel& board);

// The board's columns: list key and heading. Dropped has none.
QList<std::pair<QString, QString>> boardColumns();

// The colour a state label is drawn in.
enum class Tone { blue, primary, purple, green, secondary };
Tone tone(const QString& state);

// The table's columns, in order.
enum class Column { number, repo, title, description, state, estimate, took, proof };
struct ColumnSpec {
    Column column;
    QString title;
    int width;      // the fixed or ideal width
    int minimum;    // 0: fixed at `width`
    bool secondary; // drawn in the secondary colour
};
// The "Repo" column is 72 wide on a workspace board and collapsed (0) otherwise.
QList<ColumnSpec> tableColumns(bool workspace);
QString cell(const ChecklistItem& item, Column column);
// Dropped titles are struck through.
bool struckThrough(const ChecklistItem& item);

// A card's footer pieces: "#12", the state for cards in Now, "est …", "took …".
struct Footer {
    QString number;
    std::optional<QString> state;
    std::optional<QString> estimate;
    std::optional<QString> took;
    bool operator==(const Footer&) const = default;
};
Footer footer(const ChecklistItem& item);

}  // namespace ChecklistBoardContent
