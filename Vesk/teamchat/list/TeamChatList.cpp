#include "teamchat/list/TeamChatList.h"

#include "base/Owner.h"
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"

namespace {

const QString archivedOpen = QStringLiteral("Archived+open");

bool isSpace(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

}  // namespace

QString TeamChatList::query(const QString& search)
{
    qsizetype from = 0, to = search.size();
    while (from < to && isSpace(search[from])) ++from;
    while (to > from && isSpace(search[to - 1])) --to;
    return search.mid(from, to - from);
}

TeamChatList::Groups TeamChatList::groups(const QList<TeamChatSummary>& all, const QString& search,
                                          const QStringList& pins)
{
    Groups g;
    g.query = query(search);
    for (const TeamChatSummary& row : all)
        if (g.query.isEmpty() || row.title.contains(g.query, Qt::CaseInsensitive) ||
            row.preview.contains(g.query, Qt::CaseInsensitive))
            g.shown << row;
    QList<TeamChatSummary> live;
    for (const TeamChatSummary& row : g.shown) (row.archived ? g.archived : live) << row;
    for (const QString& key : pins)
        for (const TeamChatSummary& row : live)
            if (row.id.key() == key) {
                g.pinned << row;
                break;
            }
    for (const TeamChatSummary& row : live)
        if (!row.pinned) g.others << row;
    return g;
}

bool TeamChatList::isCollapsed(const QString& section, const QSet<QString>& collapsed, const QString& search)
{
    if (!search.isEmpty()) return false;
    if (section == QLatin1String("Archived")) return !collapsed.contains(archivedOpen);
    return collapsed.contains(section);
}

QSet<QString> TeamChatList::toggled(const QString& section, const QSet<QString>& collapsed, const QString& search)
{
    QSet<QString> out = collapsed;
    const bool shut = isCollapsed(section, collapsed, search);
    if (section == QLatin1String("Archived")) {
        if (shut) out.insert(archivedOpen);
        else out.remove(archivedOpen);
    } else {
        if (shut) out.remove(section);
        else out.insert(section);
    }
    return out;
}

QString TeamChatList::emptyText(const QString& query)
{
    if (query.isEmpty()) return QStringLiteral("No chats yet.");
    return QStringLiteral("No chats match “") + query + QStringLiteral("”.");
}

QList<TeamChatList::Item> TeamChatList::build(const QList<TeamChatSummary>& all, const QString& search,
                                              const QStringList& pins, const QSet<QString>& collapsed,
                                              TeamListStyle style)
{
    const Groups g = groups(all, search, pins);
    QList<Item> items;
    const auto section = [&](const QString& name, const QList<TeamChatSummary>& rows) {
        if (rows.isEmpty()) return;
        Item header{Item::Kind::header, QStringLiteral("header|") + name, name};
        header.collapsed = isCollapsed(name, collapsed, search);
        if (header.collapsed)
            for (const TeamChatSummary& row : rows) header.unread += row.unread;
        items << header;
        if (header.collapsed) return;
        for (const TeamChatSummary& row : rows)
            items << Item{Item::Kind::row, name + QLatin1Char('|') + row.id.key(), name, {row}};
    };
    if (style == TeamListStyle::messages) {
        for (qsizetype i = 0; i < g.pinned.size(); i += tileColumns) {
            Item line{Item::Kind::tiles, {}, {}, g.pinned.mid(i, tileColumns)};
            QStringList keys;
            for (const TeamChatSummary& row : line.rows) keys << row.id.key();
            line.id = QStringLiteral("tiles|") + keys.join(QLatin1Char('|'));
            items << line;
        }
        for (const TeamChatSummary& row : g.others)
            items << Item{Item::Kind::row, QStringLiteral("rest|") + row.id.key(), {}, {row}};
    } else {
        section(QStringLiteral("Pinned"), g.pinned);
        QList<TeamChatSummary> missions, direct;
        for (const TeamChatSummary& row : g.others) (row.id.kind == ChatID::Kind::mission ? missions : direct) << row;
        section(QStringLiteral("Missions"), missions);
        section(QStringLiteral("Direct messages"), direct);
    }
    section(QStringLiteral("Archived"), g.archived);
    if (g.shown.isEmpty()) {
        Item empty{Item::Kind::empty, QStringLiteral("empty")};
        empty.text = emptyText(g.query);
        items << empty;
    }
    return items;
}

bool TeamChatList::isSelected(const ChatID& id, const TeamChatState& state)
{
    const auto pane = state.pane();
    return state.selected() == id && (pane == TeamChatState::Pane::thread || pane == TeamChatState::Pane::profile);
}

TeamChatList& TeamChatList::shared()
{
    return Owner::current().get<TeamChatList>([] {
        AgentStore& store = AgentStore::shared();
        TeamChatState& state = TeamChat::state();
        return new TeamChatList(store, state, People::shared());
    });
}

TeamChatList::TeamChatList(AgentStore& store, TeamChatState& state, People& people, QObject* parent)
    : QObject(parent), m_store(store), m_state(state)
{
    for (auto signal : {&AgentStore::runsChanged, &AgentStore::agentsChanged, &AgentStore::allMissionsChanged,
                        &AgentStore::archivedChanged})
        connect(&store, signal, this, &TeamChatList::update);
    // Of the window's state the rows show only pins, mutes and archive marks, and the groups' own files.
    connect(&state.look(), &TeamChatLook::changed, this, &TeamChatList::update);
    connect(&state, &TeamChatState::groupFilesChanged, this, &TeamChatList::update);
    connect(&people, &People::reloaded, this, &TeamChatList::update);
    update();
}

void TeamChatList::update()
{
    // The summaries keep their own cache: an unchanged key costs one comparison.
    const QList<TeamChatSummary> rows = Summaries::summaries(m_store, m_state);
    int badge = 0;
    for (const TeamChatSummary& row : rows)
        if (!row.muted && !row.archived) badge += row.unread;
    if (rows != m_rows) {
        m_rows = rows;
        Q_EMIT rowsChanged();
    }
    if (badge != m_badge) {
        m_badge = badge;
        Q_EMIT badgeChanged(badge);
    }
}
