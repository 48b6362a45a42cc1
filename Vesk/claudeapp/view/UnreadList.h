#pragma once
#include "agents/StoreViews.h"
#include "ui/Symbol.h"

#include <QAbstractButton>

class AgentStore;
class QMenu;

// The dock's count of unread agent results; its menu lists them, opens one in
// its chat, or marks them all read.
class UnreadList : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int width = 176;

    explicit UnreadList(AgentStore& store, QWidget* parent = nullptr);

    static QString line(const StoreViews::Unread& unread);
    static QString summary(const AgentStore& store);

    QString label() const;
    // The menu as it would open now; the caller owns it.
    QMenu* makeMenu(QWidget* parent) const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fill(QMenu* menu) const;
    AgentStore& m_store;
    QMenu* m_menu;
    Symbol m_chevron{QStringLiteral("chevron.down")};
};
