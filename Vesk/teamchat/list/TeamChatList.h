#pragma once
#include "teamchat/TeamChatSummary.h"
#include "teamchat/TeamListStyle.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

class AgentStore;
class People;
class TeamChatState;

// The chat list and the dock's badge, derived again whenever the store, the
// roster or the window's marks change (never while drawing). Emits only when
// the rows or the total really changed, so the idle refresh redraws nothing.
class TeamChatList : public QObject {
    Q_OBJECT
public:
    // --- what the sidebar's list shows, as data -----------------------------------------
    // One entry of the shown list, with an identity that stays across rebuilds.
    struct Item {
        enum class Kind { tiles, row, header, empty };
        Kind kind = Kind::row;
        QString id{};
        QString section{};              // the section of a header or a sectioned row
        QList<TeamChatSummary> rows{};  // a row: one; a line of tiles: up to three
        bool collapsed = false;         // a header
        int unread = 0;                 // a collapsed header's sum
        QString text{};                 // the empty text
        bool operator==(const Item&) const = default;
    };
    struct Groups {
        QString query;
        QList<TeamChatSummary> shown, pinned, others, archived;
    };
    static constexpr int tileColumns = 3;
    // The search with spaces and tabs trimmed (line breaks kept).
    static QString query(const QString& search);
    static Groups groups(const QList<TeamChatSummary>& all, const QString& search, const QStringList& pins);
    static bool isCollapsed(const QString& section, const QSet<QString>& collapsed, const QString& search);
    // The collapsed set after a click on the section's header.
    static QSet<QString> toggled(const QString& section, const QSet<QString>& collapsed, const QString& search);
    static QString emptyText(const QString& query);
    static QList<Item> build(const QList<TeamChatSummary>& all, const QString& search, const QStringList& pins,
                             const QSet<QString>& collapsed, TeamListStyle style);
    // The open chat, while its thread or profile shows.
    static bool isSelected(const ChatID& id, const TeamChatState& state);

    static TeamChatList& shared();
    TeamChatList(AgentStore& store, TeamChatState& state, People& people, QObject* parent = nullptr);

    const QList<TeamChatSummary>& rows() const { return m_rows; }
    int badge() const { return m_badge; }

    // Derives the rows and the badge now.
    void update();

Q_SIGNALS:
    void rowsChanged();
    void badgeChanged(int badge);

private:
    AgentStore& m_store;
    TeamChatState& m_state;
    QList<TeamChatSummary> m_rows;
    int m_badge = 0;
};
