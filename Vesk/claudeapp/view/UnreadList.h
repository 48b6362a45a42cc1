#pragma once
#include "agents/StoreViews.h"
#include "ui/Symbol.h"

#include <QAbstractButton>

class AgentStore;
class QMenu;

// The dock's count of unread agent results; its menu lists them, opens one in
// its chat, or marks them all read. The count is handed in; the list is read when
// the menu opens.
class UnreadList : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int width = 176;

    explicit UnreadList(AgentStore& store, QWidget* parent = nullptr);

    static QString line(const StoreViews::Unread& unread);

    QString label() const;
    // How many there are: the dock counts them once per change of the store's runs.
    void setCount(int count);
    int count() const { return m_count; }
    // The menu as it would open now; the caller owns it.
    QMenu* makeMenu(QWidget* parent) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fill(QMenu* menu) const;
    AgentStore& m_store;
    QMenu* m_menu;
    int m_count = 0;
    Symbol m_chevron{QStringLiteral("chevron.down")};
};
