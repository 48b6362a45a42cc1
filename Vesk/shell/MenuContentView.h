#pragma once
#include "shell/MenuContent.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

// Draws menu rows into a QMenu. The rows' ids key the actions: when the rows
// change while the menu is open, rows that are still there are updated in place.
class MenuContentView : public QObject {
    Q_OBJECT
public:
    explicit MenuContentView(QMenu* menu, QObject* parent = nullptr);

    void apply(const QList<MenuContent::Row>& rows);
    QMenu* menu() const { return m_menu; }
    // The action drawn for a row id (nullptr when none), for tests.
    QAction* action(const QString& id) const { return m_actions.value(id); }

private:
    void fill(QMenu* menu, const QList<MenuContent::Row>& rows);
    void update(QAction* action, const MenuContent::Row& row);
    static QStringList idsOf(const QList<MenuContent::Row>& rows);

    QPointer<QMenu> m_menu;
    QStringList m_ids;
    QHash<QString, QAction*> m_actions;
    QHash<QString, std::function<void()>> m_run;
};
