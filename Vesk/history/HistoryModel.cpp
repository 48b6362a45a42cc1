/*
 * Holds the state behind the history window: view choices saved in Defaults, folders and pins
 * saved in files, and sessions and turns read from the engine. Construction restores only the
 * choices; load() then reads the files and asks the engine, whose session answer selects a first
 * session if none is selected, and that requests its turns. User changes go into the members
 * through assign() first and to storage after, since the save functions write what the members
 * hold. The columns' lists are derived on demand through lists().
 */
#include "history/HistoryModel.h"

#include "agents/EngineRead.h"
#include "app/Flavor.h"
#include "base/Json.h"
#include "base/Owner.h"
#include "history/HistoryFiles.h"
#include "history/HistoryLists.h"
#include "history/HistorySettings.h"
#include "platform/Defaults.h"

#include <QPointer>
#include <QUuid>
#include <algorithm>

namespace {

QSet<QString> setOf(const QStringList& list) { return QSet<QString>(list.begin(), list.end()); }

}  // namespace

HistoryModel& HistoryModel::shared()
{
    return Owner::current().get<HistoryModel>([] { return new HistoryModel(); });
}

// A null defaults means the shared store, and an empty dataFolder means the flavor's own. The
// choices go straight into the members, as the setters would write each one back.
HistoryModel::HistoryModel(Defaults* defaults, const QString& dataFolder, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_files(new HistoryFiles(dataFolder.isEmpty() ? Flavor::data() : dataFolder))
{
    // In this order, each read once.
    const Defaults& d = this->defaults();
    m_collapsed = setOf(d.get(HistorySettings::collapsed));
    m_status = d.get(HistorySettings::status);
    m_notInApp = d.get(HistorySettings::notInApp);
    m_groupBy = d.get(HistorySettings::group);
    m_sortBy = d.get(HistorySettings::sort);
    // The app's two choices may not be stored yet and can stay empty.
    m_appGroup = d.stored(HistorySettings::appGroup);
    m_appSort = d.stored(HistorySettings::appSort);
}

HistoryModel::~HistoryModel()
{
    delete m_files;
}

Defaults& HistoryModel::defaults() const
{
    return m_defaults ? *m_defaults : Defaults::shared();
}

QString HistoryModel::foldersPath() const { return m_files->foldersPath(); }
QString HistoryModel::pinsPath() const { return m_files->pinsPath(); }

// --- persisted choices: written at every assignment, equal or not ------------------------

void HistoryModel::setCollapsed(const QSet<QString>& ids)
{
    assign(m_collapsed, ids, Field::collapsed);
    // A set has no fixed order, so the saved list may be ordered differently from one write to the
    // next.
    defaults().set(HistorySettings::collapsed, QStringList(m_collapsed.begin(), m_collapsed.end()));
}

void HistoryModel::setStatus(const QString& status)
{
    assign(m_status, status, Field::status);
    defaults().set(HistorySettings::status, status);
}

void HistoryModel::setNotInApp(bool on)
{
    assign(m_notInApp, on, Field::notInApp);
    defaults().set(HistorySettings::notInApp, on);
}

void HistoryModel::setGroupBy(const QString& group)
{
    assign(m_groupBy, group, Field::groupBy);
    defaults().set(HistorySettings::group, group);
}

void HistoryModel::setSortBy(const QString& sort)
{
    assign(m_sortBy, sort, Field::sortBy);
    defaults().set(HistorySettings::sort, sort);
}

// No value removes the key, so the next start finds none instead of an empty text.
void HistoryModel::setAppGroup(const std::optional<QString>& group)
{
    assign(m_appGroup, group, Field::appGroup);
    if (group) defaults().set(HistorySettings::appGroup, *group);
    else defaults().remove(HistorySettings::appGroup);
}

void HistoryModel::setAppSort(const std::optional<QString>& sort)
{
    assign(m_appSort, sort, Field::appSort);
    if (sort) defaults().set(HistorySettings::appSort, *sort);
    else defaults().remove(HistorySettings::appSort);
}

// --- properties with side effects ----------------------------------------------------

void HistoryModel::setSelected(const std::optional<HistorySession>& session)
{
    assign(m_selected, session, Field::selected);
    // This runs even when the same session is set again, so its turns are fetched anew.
    loadTurns();
}

void HistoryModel::setFind(const QString& text)
{
    assign(m_find, text, Field::find);
    // Back to -1 first, so that nextMatch(1) lands on match 0 of the new text instead of going on
    // from the old index.
    setFindIndex(-1);
    if (!m_find.isEmpty()) nextMatch(1);
}

// Filling the history model from its files and the engine.
void HistoryModel::load()
{
    // Pins before folders; a file that is missing or does not decode changes nothing.
    if (const auto pins = m_files->readPins()) {
        assign(m_pinnedSessions, pins->sessions, Field::pinnedSessions);
        assign(m_pinnedTurns, pins->turns, Field::pinnedTurns);
    }
    if (const auto folders = m_files->readFolders()) {
        assign(m_folders, folders->folders, Field::folders);
        assign(m_inFolder, folders->inFolder, Field::inFolder);
    }
    assign(m_loading, true, Field::loading);

    engine({QStringLiteral("app-sidebar")}, [this](const QByteArray* out) {
        if (!out) return;
        const auto object = Json::parseObject(*out);
        if (!object) return;
        const QJsonValue group = object->value(QStringLiteral("group"));
        const QJsonValue sort = object->value(QStringLiteral("sort"));
        // The setters also save, so the choice is known at the next start before the engine
        // answers. A missing or non-text value leaves the earlier one.
        if (group.isString()) setAppGroup(group.toString());
        if (sort.isString()) setAppSort(sort.toString());
    });
    engine({QStringLiteral("app-accounts")}, [this](const QByteArray* out) {
        if (!out) return;  // no answer at all: keep what was known
        qint64 other = 0;
        // An answer that is no object, or has no whole number under "other", counts as 0.
        if (const auto object = Json::parseObject(*out)) {
            other = Json::wholeNumberOf(object->value(QStringLiteral("other"))).value_or(0);
        }
        assign(m_otherAccount, other, Field::otherAccount);
    });
    engine({QStringLiteral("history"), QStringLiteral("150")}, [this](const QByteArray* out) {
        if (!out) {
            // The engine did not answer: the lists keep what they had, but the
            // column must not say "Reading…" for ever.
            assign(m_loading, false, Field::loading);
            return;
        }
        applySessions(*out);
    });
}

// Passes done the output, or null when the engine did not run; the pointer is good only during
// that call. If the model is gone by then, done is not called at all, which is what lets the
// callers capture a bare this.
void HistoryModel::engine(const QStringList& args, std::function<void(const QByteArray* out)> done)
{
    ++m_runsPending;
    QPointer<HistoryModel> self(this);
    EngineRead::run(args, [self, done = std::move(done)](const EngineRead::Answer& a) {
        if (!self) return;
        // Lowered before done, which may start another run: applySessions() can lead to
        // loadTurns(), which raises the count again.
        --self->m_runsPending;
        done(a.ran ? &a.out : nullptr);
    });
}

// Output that does not decode empties the list, while a missing answer, handled in load(), keeps
// it.
void HistoryModel::applySessions(const QByteArray& out)
{
    assign(m_sessions, HistorySession::decodeList(out).value_or(QList<HistorySession>()), Field::sessions);
    assign(m_loading, false, Field::loading);
    if (m_selected) return;  // a reload keeps the selection and its turns
    std::optional<HistorySession> first;
    // The first pin shown wins over the main list: with pins b, a and sessions a, b, c it is b. If
    // both are empty, nothing is selected.
    const QList<HistorySession> pinned = pinnedShown();
    if (!pinned.isEmpty()) {
        first = pinned.first();
    } else {
        const QList<HistorySession> main = lists().shown();
        if (!main.isEmpty()) first = main.first();
    }
    setSelected(first);
}

void HistoryModel::loadTurns()
{
    assign(m_turns, QList<HistoryTurn>(), Field::turns);
    // Each request takes a new number. If A is picked as 5 and then B as 6, A's late answer no
    // longer matches and is dropped; the same holds for an older request for the same session.
    const quint64 run = ++m_turnsRun;
    if (!m_selected) return;
    assign(m_turn, std::optional<HistoryTurn>(), Field::turn);
    const QString id = m_selected->id;
    engine(QStringList{QStringLiteral("session")} + m_selected->transcriptFiles(), [this, run, id](const QByteArray* out) {
        // Only the newest request counts, and only while its session is still the selection.
        if (!out || run != m_turnsRun || !m_selected || m_selected->id != id) return;
        applyTurns(*out);
    });
}

void HistoryModel::applyTurns(const QByteArray& out)
{
    QList<HistoryTurn> turns = HistoryTurn::decodeList(out).value_or(QList<HistoryTurn>());
    // The engine's last turn comes first and becomes the current one: t1, t2, t3 turns into t3,
    // t2, t1.
    std::reverse(turns.begin(), turns.end());
    std::optional<HistoryTurn> first;
    if (!turns.isEmpty()) first = turns.first();
    assign(m_turns, turns, Field::turns);
    assign(m_turn, first, Field::turn);
}

// The user's folders and pins, each change saved at once.
void HistoryModel::saveFolders()
{
    // Folders and memberships are written together, so both members must be up to date before this
    // is called.
    m_files->writeFolders({m_folders, m_inFolder});
}

void HistoryModel::savePins()
{
    m_files->writePins({m_pinnedSessions, m_pinnedTurns});
}

// The id identifies a folder, so two may share a name. The name is taken as it comes; trimming and
// refusing blanks is done in HistoryMenus::ask().
QString HistoryModel::newFolder(const QString& name)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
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
    // The id stays, so the entries in m_inFolder still point to this folder.
    folders[at].name = name;
    assign(m_folders, folders, Field::folders);
    saveFolders();
}

void HistoryModel::deleteFolder(const HistoryFolder& folder)
{
    QList<HistoryFolder> folders = m_folders;
    folders.removeIf([&](const HistoryFolder& f) { return f.id == folder.id; });
    QHash<QString, QString> inFolder = m_inFolder;
    // The memberships go with the folder, so its sessions count as being in none; the sessions
    // themselves stay.
    inFolder.removeIf([&](const QHash<QString, QString>::iterator& it) { return it.value() == folder.id; });
    assign(m_folders, folders, Field::folders);
    assign(m_inFolder, inFolder, Field::inFolder);
    saveFolders();
}

// No folderId takes the sessions out of their folders. The hash holds one folder per session, so
// moving from A to B replaces A.
void HistoryModel::move(const QStringList& sessionIds, const std::optional<QString>& folderId)
{
    QHash<QString, QString> inFolder = m_inFolder;
    for (const QString& id : sessionIds) {
        if (folderId) inFolder.insert(id, *folderId);
        else inFolder.remove(id);
    }
    assign(m_inFolder, inFolder, Field::inFolder);
    if (folderId) {
        // The target folder is opened so that the moved sessions can be seen; setCollapsed() saves
        // that itself.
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
    // A membership may name a folder that is not in the list; the session then counts as being in
    // none.
    return std::nullopt;
}

void HistoryModel::togglePin(const HistorySession& session)
{
    QStringList pins = m_pinnedSessions;
    // A new pin goes to the front, and pinnedShown() keeps this order.
    if (pins.contains(session.id)) pins.removeAll(session.id);
    else pins.prepend(session.id);
    assign(m_pinnedSessions, pins, Field::pinnedSessions);
    savePins();
}

// Without a selection the session id and title would be empty, so togglePin() and isPinned()
// return before they get here.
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
    // isPinned() gets its id the same way, so the pin mark and this toggle agree on which pin is
    // the turn's.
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

// Goes by the pin's id and, unlike togglePin(), needs no selected session.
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
    for (const QString& id : m_pinnedSessions) {
        // A pin whose session is not loaded is skipped but stays in m_pinnedSessions. Only the
        // search is tested here, not the status filter.
        const auto it = std::find_if(m_sessions.begin(), m_sessions.end(), [&](const HistorySession& s) { return s.id == id; });
        if (it != m_sessions.end() && lists().passesSearch(*it)) out.append(*it);
    }
    return out;
}

QList<HistoryTurn> HistoryModel::pinnedHere() const
{
    QList<HistoryTurn> out;
    // The result follows the order of the turns, not of the pins.
    for (const HistoryTurn& t : m_turns)
        if (isPinned(t)) out.append(t);
    return out;
}

// The lists as the columns show them.
HistoryLists HistoryModel::lists() const
{
    // The values are matched by position and several neighbors are texts, so a swap would still
    // compile: keep the order of HistoryLists::Source. The lists and the hash go in by reference,
    // so the result must not outlive the model.
    return HistoryLists({m_sessions, m_turns, m_folders, m_inFolder, m_pinnedSessions, m_search, m_find, m_status, m_notInApp,
                         m_showRuns, m_groupBy, m_sortBy, m_appGroup, m_appSort});
}

void HistoryModel::nextMatch(int step)
{
    const QList<HistoryTurn> found = lists().matches();
    if (found.isEmpty()) {
        setFindIndex(-1);
        return;
    }
    const int count = int(found.size());
    // Stepping back without an index starts from 0: with 5 matches, 0 - 1 wraps to 4, the last,
    // where -1 - 1 would give 3. Stepping forward, -1 + 1 gives 0.
    const int base = (m_findIndex < 0 && step < 0) ? 0 : m_findIndex;
    // An index left over from a longer list still lands inside this one.
    const int next = (((base + step) % count) + count) % count;
    // The remainder of a negative number is not positive in C++, hence the added count. An old
    // index 7 with 3 matches and step 1 gives 8 % 3 = 2.
    setFindIndex(next);
    setTurn(found.at(next));
    // The plain id as the tag selects the turn's ordinary row, not its "pin:" one.
    setTurnTag(found.at(next).id());
}
