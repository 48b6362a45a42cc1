// The user's folders and pins, each change saved at once.
#include "history/HistoryModel.h"

#include "history/HistoryFiles.h"

#include <QUuid>

void HistoryModel::saveFolders()
{
    // Folders and assignments are written as one record, so a caller updates both members before
    // it saves.
    m_files->writeFolders({m_folders, m_inFolder});
}

void HistoryModel::savePins()
{
    m_files->writePins({m_pinnedSessions, m_pinnedTurns});
}

QString HistoryModel::newFolder(const QString& name)
{
    // The id is a fresh UUID, so two folders may carry the same name; folder() and deleteFolder()
    // match on the id alone.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // Edits go to a copy because assign() compares it with the member: a list changed in place
    // would look equal and emit no signal.
    QList<HistoryFolder> folders = m_folders;
    folders.append({id, name});
    assign(m_folders, folders, Field::folders);
    saveFolders();
    return id;
}

void HistoryModel::rename(const HistoryFolder& folder, const QString& name)
{
    const qsizetype at = m_folders.indexOf(folder);
    if (at < 0) return;  // renamed or deleted meanwhile
    QList<HistoryFolder> folders = m_folders;
    folders[at].name = name;
    assign(m_folders, folders, Field::folders);
    saveFolders();
}

void HistoryModel::deleteFolder(const HistoryFolder& folder)
{
    QList<HistoryFolder> folders = m_folders;
    folders.removeIf([&](const HistoryFolder& f) { return f.id == folder.id; });
    QHash<QString, QString> inFolder = m_inFolder;
    // The folder's sessions lose their assignment too; otherwise entries pointing to a folder that
    // is gone would be saved along.
    inFolder.removeIf([&](const QHash<QString, QString>::iterator& it) { return it.value() == folder.id; });
    // A listener on this first signal still sees the old assignments; folder() copes, as it finds
    // no folder for them.
    assign(m_folders, folders, Field::folders);
    assign(m_inFolder, inFolder, Field::inFolder);
    saveFolders();
}

void HistoryModel::move(const QStringList& sessionIds, const std::optional<QString>& folderId)
{
    QHash<QString, QString> inFolder = m_inFolder;
    for (const QString& id : sessionIds) {
        // A session lies in one folder at most: insert replaces its earlier assignment, and no
        // folder id takes it out.
        if (folderId) inFolder.insert(id, *folderId);
        else inFolder.remove(id);
    }
    assign(m_inFolder, inFolder, Field::inFolder);
    // The target folder is taken out of the collapsed set, so the moved sessions do not vanish
    // into a closed folder.
    if (folderId) {
        QSet<QString> collapsed = m_collapsed;
        collapsed.remove(*folderId);
        setCollapsed(collapsed);
    }
    saveFolders();
}

std::optional<HistoryFolder> HistoryModel::folder(const HistorySession& session) const
{
    const auto it = m_inFolder.constFind(session.id);
    if (it == m_inFolder.cend()) return std::nullopt;
    for (const HistoryFolder& f : m_folders)
        if (f.id == it.value()) return f;
    // An assignment to a folder that is not in the list counts as no folder.
    return std::nullopt;
}

void HistoryModel::togglePin(const HistorySession& session)
{
    QStringList pins = m_pinnedSessions;
    // The newest pin comes first, an order pinnedShown() keeps.
    if (pins.contains(session.id)) pins.removeAll(session.id);
    else pins.prepend(session.id);
    assign(m_pinnedSessions, pins, Field::pinnedSessions);
    savePins();
}

// Both togglePin() and isPinned() build their ids from this pin, so the two agree. They check for
// a selection first, since without one the session id and title would be empty.
PinnedTurn HistoryModel::pinFor(const HistoryTurn& turn) const
{
    // The session's own title, and the answer as stored, not as shown.
    return {m_selected ? m_selected->id : QString(), m_selected ? m_selected->title : QString(), turn.at, turn.prompt,
            turn.answer};
}

void HistoryModel::togglePin(const HistoryTurn& turn)
{
    if (!m_selected) return;
    const PinnedTurn pin = pinFor(turn);
    const QString id = pin.id();
    QList<PinnedTurn> pins = m_pinnedTurns;
    const auto it = std::find_if(pins.begin(), pins.end(), [&](const PinnedTurn& p) { return p.id() == id; });
    if (it != pins.end()) pins.erase(it);
    else pins.prepend(pin);
    assign(m_pinnedTurns, pins, Field::pinnedTurns);
    savePins();
}

bool HistoryModel::isPinned(const HistoryTurn& turn) const
{
    if (!m_selected) return false;
    const QString id = pinFor(turn).id();
    return std::any_of(m_pinnedTurns.begin(), m_pinnedTurns.end(), [&](const PinnedTurn& p) { return p.id() == id; });
}

void HistoryModel::unpin(const PinnedTurn& pinned)
{
    const QString id = pinned.id();
    QList<PinnedTurn> pins = m_pinnedTurns;
    pins.removeIf([&](const PinnedTurn& p) { return p.id() == id; });
    assign(m_pinnedTurns, pins, Field::pinnedTurns);
    savePins();
}

QList<HistorySession> HistoryModel::pinnedShown() const
{
    QList<HistorySession> out;
    // Walking the pins rather than the sessions gives pin order. A pin whose session is not loaded
    // or fails the search is left out here but stays stored.
    for (const QString& id : m_pinnedSessions) {
        const auto it = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const HistorySession& s) { return s.id == id; });
        if (it != m_sessions.end() && passesSearch(*it)) out.append(*it);
    }
    return out;
}

QList<HistoryTurn> HistoryModel::pinnedHere() const
{
    QList<HistoryTurn> out;
    // Turns keep their own order here, not that of the pins.
    for (const HistoryTurn& t : m_turns)
        if (isPinned(t)) out.append(t);
    return out;
}
