#pragma once
#include "history/HistoryFolder.h"
#include "history/HistorySession.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class HistoryModel;

// The sessions column as data: its sections and rows in order, each with a
// stable key so the list changes only what changed; what its selection reads
// and writes; and what a drop does where.
namespace SessionsList {

// The selection value of the pinned answers row.
inline const QString pinnedTurnsValue = QStringLiteral("pinned-turns");

struct Row {
    enum class Kind { pinnedAnswers, session, placeholder };
    Kind kind = Kind::session;
    QString key;             // the selection value; "placeholder" for "Drag sessions here"
    HistorySession session;  // for session rows
    bool pinned = false;     // a row of the pinned section
    int pinnedAnswers = 0;   // the pinned answers row's count
    bool operator==(const Row&) const = default;
};

struct Section {
    enum class Kind { pinned, folder, reading, group };
    Kind kind = Kind::group;
    QString key;          // "pinned", "folder:<id>", "reading", "group:<name>"
    QString title;        // "Pinned", the folder's name, "Reading…", the group's name
    HistoryFolder folder; // for folder sections
    int count = 0;        // a folder header's count
    bool collapsed = false;
    QList<Row> rows;
    bool operator==(const Section&) const = default;
};

QList<Section> sections(const HistoryModel& model);

// "<n> from all sessions"
QString pinnedAnswersLine(int count);
// "<n> sessions in another account", or nothing for none.
std::optional<QString> otherAccountNotice(qint64 count);

// The list's selection, read from the model and written to it.
std::optional<QString> selection(const HistoryModel& model);
void select(HistoryModel& model, const std::optional<QString>& value);

// Where dropped texts land.
enum class DropOn { folderHeader, emptyFolder, folderRow, groupHeader, pinnedRow, groupRow };
// Each text is taken as a session id unchecked. True when the target takes drops.
bool drop(HistoryModel& model, DropOn target, const QStringList& texts, const QString& folderId = {});

}  // namespace SessionsList
