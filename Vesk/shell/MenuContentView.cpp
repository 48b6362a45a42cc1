/*
 * Turns a list of menu rows into Qt actions and keeps them in step with later lists. apply()
 * compares the rows' id paths with those of the last drawing: a difference clears the menu and
 * fill() builds it again, while equal paths only pass each row through update(). Both ways store
 * the newest callbacks by id, and a click looks its callback up there. These tables use the plain
 * id, so an id must be unique across the whole menu, submenus included.
 */
#include "shell/MenuContentView.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>

MenuContentView::MenuContentView(QMenu* menu, QObject* parent) : QObject(parent), m_menu(menu) {}

// A row "a" holding "b", which holds "c", gives "a", "a/b", "a/b/c". Moving a row to another
// submenu or changing the order therefore counts as a change.
QStringList MenuContentView::idsOf(const QList<MenuContent::Row>& rows)
{
    QStringList out;
    for (const MenuContent::Row& row : rows) {
        out << row.id;
        for (const QString& inner : idsOf(row.children)) out << row.id + u'/' + inner;
    }
    return out;
}

void MenuContentView::apply(const QList<MenuContent::Row>& rows)
{
    if (!m_menu) return;
    const QStringList ids = idsOf(rows);
    if (ids != m_ids) {
        // Rows came or went: draw the menu again. (Hidden rows keep their place, so
        // this happens only when agents or lenses change.)
        m_menu->clear();
        // clear() leaves submenus and action groups alive as children of the menu; without these
        // two loops each rebuild would add more. Direct children are enough, as deeper ones go
        // with their submenu.
        for (QMenu* sub : m_menu->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) sub->deleteLater();
        for (QActionGroup* g : m_menu->findChildren<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly)) g->deleteLater();
        m_actions.clear();
        m_run.clear();
        m_ids = ids;
        fill(m_menu, rows);
        return;
    }
    std::function<void(const QList<MenuContent::Row>&)> walk = [&](const QList<MenuContent::Row>& list) {
        for (const MenuContent::Row& row : list) {
            if (QAction* a = m_actions.value(row.id)) update(a, row);
            m_run.insert(row.id, row.action);
            walk(row.children);
        }
    };
    walk(rows);
}

void MenuContentView::fill(QMenu* menu, const QList<MenuContent::Row>& rows)
{
    using MenuContent::Kind;
    // Choice, choice, separator, choice makes two groups: the first two exclude each other and the
    // last stands alone.
    QActionGroup* group = nullptr;
    for (const MenuContent::Row& row : rows) {
        QAction* action = nullptr;
        switch (row.kind) {
        case Kind::separator:
            action = menu->addSeparator();
            group = nullptr;
            break;
        case Kind::section:
            action = menu->addSection(row.title);
            group = nullptr;
            break;
        case Kind::submenu: {
            QMenu* sub = menu->addMenu(row.title);
            action = sub->menuAction();
            fill(sub, row.children);
            group = nullptr;
            break;
        }
        default:
            action = menu->addAction(row.title);
            if (row.kind == Kind::choice) {
                // Neighbouring choices are one picker.
                if (!group) {
                    group = new QActionGroup(menu);
                    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
                }
                group->addAction(action);
            } else {
                group = nullptr;
            }
            break;
        }
        action->setObjectName(row.id);
        m_actions.insert(row.id, action);
        m_run.insert(row.id, row.action);
        if (row.kind != Kind::separator && row.kind != Kind::section && row.kind != Kind::submenu)
            connect(action, &QAction::triggered, this, [this, id = row.id] {
                // The latest rows' action: a toggle flips the state it was drawn with.
                if (const auto run = m_run.value(id)) run();
            });
        update(action, row);
    }
}

void MenuContentView::update(QAction* action, const MenuContent::Row& row)
{
    using MenuContent::Kind;
    if (row.kind != Kind::separator && action->text() != row.title) action->setText(row.title);
    const bool checkable = row.kind == Kind::toggle || row.kind == Kind::choice;
    action->setCheckable(checkable);
    // Qt flips the mark itself on a click; this sets it to what the row says.
    if (checkable) action->setChecked(row.checked);
    // A text row is greyed out whatever its `enabled` says.
    action->setEnabled(row.kind == Kind::text ? false : row.enabled);
    action->setVisible(row.visible);
    if (!row.keys.isEmpty()) action->setShortcut(QKeySequence(row.keys));
}
