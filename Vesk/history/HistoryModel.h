// history/: Claude's history window (sessions, turns, folders, pins, find) and the
// live status panels over Claude Code transcripts. Records decode through
// base/JsonFast: a 2,000-turn session of 8.8 MB reads in about 17 ms, where
// QJsonDocument with typed reads took 240 ms.

#pragma once
#include "history/HistoryFolder.h"
#include "history/HistoryLists.h"
#include "history/HistorySection.h"
#include "history/HistorySession.h"
#include "history/HistoryTurn.h"
#include "history/PinnedTurn.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Defaults;
class HistoryFiles;

// The state behind the "Claude History" window: the engine's sessions, the
// selected session with its turns, the user's folders and pins, and the
// filter, grouping, sort, search and find choices. Main thread only.
// `changed(field)` follows every real change of a property.
class HistoryModel : public QObject {
    Q_OBJECT
public:
    // The published properties, in their order.
    enum class Field {
        folders, inFolder, dropTarget, collapsed, pinnedSessions, pinnedTurns, showPinnedTurns, columns, pinnedPick,
        sessions, selected, turns, turn, turnTag, find, findIndex, tab, pickedImage, search, showRuns, status,
        notInApp, otherAccount, groupBy, sortBy, appGroup, appSort, loading
    };
    Q_ENUM(Field)
    // Which columns of the three-column window show.
    enum class Columns { automatic, all, doubleColumn, detailOnly };

    // The process-wide model, made on first use.
    static HistoryModel& shared();
    // Reads the settings of `defaults` (Defaults::shared() when none); the two
    // history files lie under `dataFolder` (the edition's data folder when empty).
    explicit HistoryModel(Defaults* defaults = nullptr, const QString& dataFolder = {}, QObject* parent = nullptr);
    ~HistoryModel() override;

    // --- loading (engine and files) ---------------------------------------------------
    // Reads pins and folders, then asks the engine for the app's sidebar choices,
    // other-account sessions and the session list, all at once. Returns at once.
    void load();
    // Asks the engine for the selected session's turns.
    void loadTurns();
    // What loadTurns() does with the engine's answer: the turns decoded (none when
    // they do not), newest first, and the newest shown.
    void applyTurns(const QByteArray& out);

    // --- folders and pins ---------------------------------------------------------------
    QString newFolder(const QString& name);
    void rename(const HistoryFolder& folder, const QString& name);
    void deleteFolder(const HistoryFolder& folder);
    void move(const QStringList& sessionIds, const std::optional<QString>& folderId);
    std::optional<HistoryFolder> folder(const HistorySession& session) const;
    void togglePin(const HistorySession& session);
    void togglePin(const HistoryTurn& turn);
    bool isPinned(const HistoryTurn& turn) const;
    void unpin(const PinnedTurn& pinned);
    QList<HistorySession> pinnedShown() const;
    QList<HistoryTurn> pinnedHere() const;

    // --- filtering, grouping, sorting, find ---------------------------------------------
    // The lists as the columns show them, from the properties as they stand now.
    HistoryLists lists() const;
    void nextMatch(int step);


    // --- properties -------------------------------------------------------------------
    const QList<HistoryFolder>& folders() const { return m_folders; }
    const QHash<QString, QString>& inFolder() const { return m_inFolder; }
    std::optional<QString> dropTarget() const { return m_dropTarget; }
    void setDropTarget(const std::optional<QString>& id) { assign(m_dropTarget, id, Field::dropTarget); }
    const QSet<QString>& collapsed() const { return m_collapsed; }
    void setCollapsed(const QSet<QString>& ids);
    const QStringList& pinnedSessions() const { return m_pinnedSessions; }
    const QList<PinnedTurn>& pinnedTurns() const { return m_pinnedTurns; }
    bool showPinnedTurns() const { return m_showPinnedTurns; }
    void setShowPinnedTurns(bool on) { assign(m_showPinnedTurns, on, Field::showPinnedTurns); }
    Columns columns() const { return m_columns; }
    void setColumns(Columns c) { assign(m_columns, c, Field::columns); }
    std::optional<PinnedTurn> pinnedPick() const { return m_pinnedPick; }
    void setPinnedPick(const std::optional<PinnedTurn>& pick) { assign(m_pinnedPick, pick, Field::pinnedPick); }
    const QList<HistorySession>& sessions() const { return m_sessions; }
    void setSessions(const QList<HistorySession>& list) { assign(m_sessions, list, Field::sessions); }
    const std::optional<HistorySession>& selected() const { return m_selected; }
    // Every assignment loads the turns of the new selection.
    void setSelected(const std::optional<HistorySession>& session);
    const QList<HistoryTurn>& turns() const { return m_turns; }
    void setTurns(const QList<HistoryTurn>& list) { assign(m_turns, list, Field::turns); }
    const std::optional<HistoryTurn>& turn() const { return m_turn; }
    void setTurn(const std::optional<HistoryTurn>& turn) { assign(m_turn, turn, Field::turn); }
    std::optional<QString> turnTag() const { return m_turnTag; }
    void setTurnTag(const std::optional<QString>& tag) { assign(m_turnTag, tag, Field::turnTag); }
    QString find() const { return m_find; }
    // Every assignment starts the find over: from no match to the first one.
    void setFind(const QString& text);
    int findIndex() const { return m_findIndex; }
    void setFindIndex(int index) { assign(m_findIndex, index, Field::findIndex); }
    int tab() const { return m_tab; }
    void setTab(int tab) { assign(m_tab, tab, Field::tab); }
    std::optional<QString> pickedImage() const { return m_pickedImage; }
    void setPickedImage(const std::optional<QString>& path) { assign(m_pickedImage, path, Field::pickedImage); }
    QString search() const { return m_search; }
    void setSearch(const QString& text) { assign(m_search, text, Field::search); }
    bool showRuns() const { return m_showRuns; }
    void setShowRuns(bool on) { assign(m_showRuns, on, Field::showRuns); }
    QString status() const { return m_status; }
    void setStatus(const QString& status);
    bool notInApp() const { return m_notInApp; }
    void setNotInApp(bool on);
    qint64 otherAccount() const { return m_otherAccount; }
    QString groupBy() const { return m_groupBy; }
    void setGroupBy(const QString& group);
    QString sortBy() const { return m_sortBy; }
    void setSortBy(const QString& sort);
    std::optional<QString> appGroup() const { return m_appGroup; }
    void setAppGroup(const std::optional<QString>& group);
    std::optional<QString> appSort() const { return m_appSort; }
    void setAppSort(const std::optional<QString>& sort);
    bool loading() const { return m_loading; }

    // Engine reads started and not yet answered (tests wait for none).
    int runsPending() const { return m_runsPending; }

    // Where the two files lie.
    QString foldersPath() const;
    QString pinsPath() const;

Q_SIGNALS:
    void changed(HistoryModel::Field field);

private:
    template <typename T>
    void assign(T& member, const T& value, Field field)
    {
        // Written out rather than through assignAndAnnounce: g++ 12 then sees a
        // nullopt handed to setDropTarget as maybe uninitialized (-Werror).
        if (member == value) return;
        member = value;
        Q_EMIT changed(field);
    }
    Defaults& defaults() const;
    void applySessions(const QByteArray& out);
    void saveFolders();
    void savePins();
    PinnedTurn pinFor(const HistoryTurn& turn) const;

    Defaults* m_defaults;
    HistoryFiles* m_files;
    void engine(const QStringList& args, std::function<void(const QByteArray* out)> done);

    int m_runsPending = 0;
    quint64 m_turnsRun = 0;  // the newest loadTurns(); older answers are dropped

    QList<HistoryFolder> m_folders;
    QHash<QString, QString> m_inFolder;
    std::optional<QString> m_dropTarget;
    QSet<QString> m_collapsed;
    QStringList m_pinnedSessions;
    QList<PinnedTurn> m_pinnedTurns;
    bool m_showPinnedTurns = false;
    Columns m_columns = Columns::all;
    std::optional<PinnedTurn> m_pinnedPick;
    QList<HistorySession> m_sessions;
    std::optional<HistorySession> m_selected;
    QList<HistoryTurn> m_turns;
    std::optional<HistoryTurn> m_turn;
    std::optional<QString> m_turnTag;
    QString m_find;
    int m_findIndex = -1;
    int m_tab = 0;
    std::optional<QString> m_pickedImage;
    QString m_search;
    bool m_showRuns = false;
    QString m_status;
    bool m_notInApp = false;
    qint64 m_otherAccount = 0;
    QString m_groupBy;
    QString m_sortBy;
    std::optional<QString> m_appGroup;
    std::optional<QString> m_appSort;
    bool m_loading = false;
};
