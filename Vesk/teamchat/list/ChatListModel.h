#pragma once
#include "teamchat/list/TeamChatList.h"

#include <QAbstractListModel>
#include <optional>

// The sidebar's list as an item model keyed by each entry's identity: a new
// list changes only the rows whose identity or contents changed, so a refresh
// that changes nothing redraws nothing and the view keeps its scroll position.
class ChatListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Item = TeamChatList::Item;
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit ChatListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const QList<Item>& items() const { return m_items; }
    const Item& item(int row) const { return m_items.at(row); }
    void setItems(const QList<Item>& items);
    // The highlighted chat; only the rows showing it, before or after, change.
    std::optional<ChatID> selected() const { return m_selected; }
    void setSelected(const std::optional<ChatID>& chat);
    bool shows(const Item& item, const std::optional<ChatID>& chat) const;

private:
    QList<Item> m_items;
    std::optional<ChatID> m_selected;
};
