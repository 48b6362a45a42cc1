/*
 * Turns the history model into the sections and rows of the sessions column, and turns list
 * selections and drops back into model calls. Row keys double as selection values: a session's id,
 * or the fixed value of the pinned answers row. Reading and writing the selection must therefore
 * agree on those keys.
 */
#include "history/SessionsList.h"

#include "history/HistoryModel.h"

namespace SessionsList {

// Order is fixed: pinned, folders, then either the reading section or the groups. The pinned
// section appears only when it has a row to show, while a folder appears even when empty.
QList<Section> sections(const HistoryModel& model)
{
    QList<Section> out;
    const QList<HistorySession> pinnedShown = model.pinnedShown();
    if (!model.pinnedTurns().isEmpty() || !pinnedShown.isEmpty()) {
        Section pinned{Section::Kind::pinned, QStringLiteral("pinned"), QStringLiteral("Pinned"), {}, 0, false, {}};
        if (!model.pinnedTurns().isEmpty()) {
            Row row;
            row.kind = Row::Kind::pinnedAnswers;
            row.key = pinnedTurnsValue;
            row.pinnedAnswers = int(model.pinnedTurns().size());
            pinned.rows << row;
        }
        for (const HistorySession& s : pinnedShown) pinned.rows << Row{Row::Kind::session, s.id, s, true, 0};
        out << pinned;
    }
    for (const HistoryFolder& folder : model.folders()) {
        const QList<HistorySession> list = model.lists().sessions(folder);
        // The prefixes keep keys apart when a folder id equals a group name: x gives "folder:x"
        // and "group:x". A collapsed folder still carries its rows; only the flag is set.
        Section section{Section::Kind::folder, QStringLiteral("folder:") + folder.id, folder.name, folder,
                        int(list.size()), model.collapsed().contains(folder.id), {}};
        // The placeholder gives an empty folder a row, but the header count was taken from the
        // list and stays 0.
        if (list.isEmpty()) {
            Row placeholder;
            placeholder.kind = Row::Kind::placeholder;
            placeholder.key = QStringLiteral("placeholder");
            section.rows << placeholder;
        }
        for (const HistorySession& s : list) section.rows << Row{Row::Kind::session, s.id, s, false, 0};
        out << section;
    }
    // While loading, the groups are held back and the reading section stands in their place;
    // pinned and folder sections are already in the result.
    if (model.loading()) {
        out << Section{Section::Kind::reading, QStringLiteral("reading"), QStringLiteral("Reading\u2026"), {}, 0, false, {}};
        return out;
    }
    for (const HistorySection& group : model.lists().groups()) {
        Section section{Section::Kind::group, QStringLiteral("group:") + group.name, group.name, {}, 0, false, {}};
        for (const HistorySession& s : group.sessions) section.rows << Row{Row::Kind::session, s.id, s, false, 0};
        out << section;
    }
    return out;
}

QString pinnedAnswersLine(int count)
{
    return QString::number(count) + QStringLiteral(" from all sessions");
}

std::optional<QString> otherAccountNotice(qint64 count)
{
    if (count < 1) return std::nullopt;
    return QString::number(count) + QStringLiteral(" sessions in another account");
}

std::optional<QString> selection(const HistoryModel& model)
{
    // The pinned answers view wins over a selected session, so the list shows one selection even
    // if both are set.
    if (model.showPinnedTurns()) return pinnedTurnsValue;
    if (model.selected()) return model.selected()->id;
    return std::nullopt;
}

void select(HistoryModel& model, const std::optional<QString>& value)
{
    // An empty optional never equals the text, so clearing the selection goes on to the session
    // branch. Choosing the pinned answers also picks the first one, or none when the list is
    // empty.
    if (value == pinnedTurnsValue) {
        model.setShowPinnedTurns(true);
        model.setPinnedPick(model.pinnedTurns().isEmpty() ? std::nullopt : std::optional(model.pinnedTurns().first()));
        return;
    }
    model.setShowPinnedTurns(false);
    std::optional<HistorySession> picked;
    if (value) {
        for (const HistorySession& s : model.sessions()) {
            if (s.id == *value) {
                picked = s;
                break;
            }
        }
    }
    // An id not found among the model's sessions clears the selection, just as no value does.
    model.setSelected(picked);
}

bool drop(HistoryModel& model, DropOn target, const QStringList& texts, const QString& folderId)
{
    switch (target) {
    case DropOn::folderHeader:
    case DropOn::emptyFolder:
    case DropOn::folderRow: model.move(texts, folderId); return true;
    // Passing no folder is what sets this apart from the folder targets; `folderId` is ignored
    // here.
    case DropOn::groupHeader: model.move(texts, std::nullopt); return true;
    case DropOn::pinnedRow:
    case DropOn::groupRow: return false;
    }
    return false;
}

}  // namespace SessionsList
