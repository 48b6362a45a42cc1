#include "board/view/ChecklistMenu.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace ChecklistMenu {

void fill(QMenu* menu, const QList<ChecklistActions::Entry>& entries)
{
    // Built anew on every opening: the submenus of the last one go with it.
    for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) delete sub;
    menu->clear();
    for (const ChecklistActions::Entry& e : entries) {
        switch (e.kind) {
        case ChecklistActions::Entry::Kind::separator:
            menu->addSeparator();
            break;
        case ChecklistActions::Entry::Kind::submenu: {
            QMenu* sub = menu->addMenu(e.title);
            sub->setEnabled(e.enabled);
            fill(sub, e.children);
            break;
        }
        case ChecklistActions::Entry::Kind::action: {
            QAction* a = menu->addAction(e.title);
            a->setEnabled(e.enabled);
            // Queued: the entry may ask a question, which must not open inside the menu's own loop.
            const auto run = e.run;
            QObject::connect(a, &QAction::triggered, menu, [run] {
                if (run) QMetaObject::invokeMethod(qApp, run, Qt::QueuedConnection);
            });
            break;
        }
        }
    }
}

}  // namespace ChecklistMenu
