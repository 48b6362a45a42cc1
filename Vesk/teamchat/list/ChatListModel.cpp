/*
 * Feeds the sidebar's list to Qt's views while touching as few rows as it can. setItems() compares
 * the new list with the current one by entry id, then reports at most one removal, one insertion
 * and the rows whose contents differ. data() answers from the stored items, with heardAs()
 * supplying the spoken text, and setSelected() keeps the highlight separately as a chat id, so it
 * survives a new list.
 */
#include "teamchat/list/ChatListModel.h"

ChatListModel::ChatListModel(QObject* parent) : QAbstractListModel(parent) {}

// The list is flat: an entry has no children, so a valid parent answers 0.
int ChatListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

namespace {

// What a screen reader says of an entry the delegate draws: a line of pinned tiles
// names its chats, a row its chat and what is unread.
QString heardAs(const ChatListModel::Item& item)
{
    using Kind = ChatListModel::Item::Kind;
    const auto chat = [](const TeamChatSummary& row) {
        return row.unread > 0 ? row.title + QStringLiteral(", ") + QString::number(row.unread) + QStringLiteral(" unread") : row.title;
    };
    switch (item.kind) {
    case Kind::row: return item.rows.isEmpty() ? QString() : chat(item.rows.first());
    case Kind::tiles: {
        QStringList chats;
        for (const TeamChatSummary& row : item.rows) chats << chat(row);
        return QStringLiteral("Pinned: ") + chats.join(QStringLiteral("; "));
    }
    case Kind::header: return item.section;
    case Kind::empty: return item.text;
    }
    return {};
}

}  // namespace

QVariant ChatListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    const Item& item = m_items.at(index.row());
    switch (role) {
    case IdRole: return item.id;
    case Qt::DisplayRole: return item.kind == Item::Kind::row ? item.rows.first().title : item.section;
    case Qt::AccessibleTextRole: return heardAs(item);
    case Qt::ToolTipRole:
        if (item.kind == Item::Kind::row) {
            const TeamChatSummary& row = item.rows.first();
            return row.preview.isEmpty() ? row.title : row.title + QStringLiteral(": ") + row.preview;
        }
        return {};
    default: return {};
    }
}

bool ChatListModel::shows(const Item& item, const std::optional<ChatID>& chat) const
{
    if (!chat || (item.kind != Item::Kind::row && item.kind != Item::Kind::tiles)) return false;
    for (const TeamChatSummary& row : item.rows)
        if (row.id == *chat) return true;
    return false;
}

void ChatListModel::setItems(const QList<Item>& items)
{
    const qsizetype oldN = m_items.size(), newN = items.size();
    // Matching ids at the front and the back bound the changed middle. From A, B, C, D to A, X, D,
    // prefix and suffix are both 1: rows 1 to 2 are removed and X is inserted at 1.
    qsizetype prefix = 0;
    while (prefix < oldN && prefix < newN && m_items[prefix].id == items[prefix].id) ++prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix. From A to A, A the prefix takes the only old row,
    // so the suffix stays 0 and one row is inserted.
    while (suffix < oldN - prefix && suffix < newN - prefix &&
           m_items[oldN - 1 - suffix].id == items[newN - 1 - suffix].id)
        ++suffix;
    // The rows that keep their place and identity: report only those whose contents changed.
    QList<int> changed;
    for (qsizetype i = 0; i < prefix; ++i)
        if (m_items[i] != items[i]) changed << int(i);
    // Compared now, while the old positions still hold, but recorded as positions in the new list.
    for (qsizetype i = 0; i < suffix; ++i)
        if (m_items[oldN - 1 - i] != items[newN - 1 - i]) changed << int(newN - 1 - i);
    if (oldN - suffix > prefix) {
        beginRemoveRows({}, int(prefix), int(oldN - suffix - 1));
        m_items.remove(prefix, oldN - suffix - prefix);
        endRemoveRows();
    }
    if (newN - suffix > prefix) {
        beginInsertRows({}, int(prefix), int(newN - suffix - 1));
        for (qsizetype i = prefix; i < newN - suffix; ++i) m_items.insert(i, items[i]);
        endInsertRows();
    }
    // These numbers fit only once the removal and insertion are done, when each kept row stands at
    // its new position.
    for (int row : changed) {
        m_items[row] = items[row];
        Q_EMIT dataChanged(index(row), index(row));
    }
}

void ChatListModel::setSelected(const std::optional<ChatID>& chat)
{
    if (chat == m_selected) return;
    const std::optional<ChatID> before = m_selected;
    // Stored before the signals go out, so a view that asks selected() in response gets the new
    // chat.
    m_selected = chat;
    for (int i = 0; i < m_items.size(); ++i)
        if (shows(m_items[i], before) || shows(m_items[i], chat)) Q_EMIT dataChanged(index(i), index(i));
}
