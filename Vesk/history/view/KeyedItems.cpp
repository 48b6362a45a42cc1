/*
 * Edits a list of child items in place until it matches a list of keys, and searches such trees by
 * role. sync() walks the keys in order; before step i, rows 0 to i - 1 are already right, so it
 * looks for a match at i or below.
 */
#include "history/view/KeyedItems.h"

namespace KeyedItems {

void sync(QStandardItem* parent, const QStringList& keys, const std::function<QStandardItem*(int)>& make,
          const std::function<void(QStandardItem*, int)>& update)
{
    for (int i = 0; i < keys.size(); ++i) {
        QStandardItem* here = i < parent->rowCount() ? parent->child(i) : nullptr;
        if (here && here->data(KeyRole).toString() == keys[i]) {
            update(here, i);
            continue;
        }
        // Further down: moved up to here. Elsewhere: new.
        int found = -1;
        for (int j = i + 1; j < parent->rowCount(); ++j) {
            if (parent->child(j)->data(KeyRole).toString() == keys[i]) {
                found = j;
                break;
            }
        }
        QStandardItem* item = nullptr;
        if (found >= 0) {
            // Rows in between that are not wanted any more go first, which often
            // makes the move unnecessary.
            bool laterWanted = false;
            // Taking a row out makes views forget its selection and expanded state, so removing
            // the rows before it is preferred. With rows A, B, C and the key C alone, A and B are
            // removed and C stays untouched. With keys C, A, row A is still wanted, so C is taken
            // out and inserted at 0.
            for (int j = i; j < found; ++j)
                if (keys.indexOf(parent->child(j)->data(KeyRole).toString(), i + 1) >= 0) laterWanted = true;
            if (!laterWanted) {
                parent->removeRows(i, found - i);
                update(parent->child(i), i);
                continue;
            }
            item = parent->takeRow(found).first();
        } else {
            item = make(i);
            item->setData(keys[i], KeyRole);
        }
        parent->insertRow(i, item);
        update(item, i);
    }
    // Whatever is left past the last key matched none of them; an empty key list clears the
    // parent.
    if (parent->rowCount() > keys.size()) parent->removeRows(int(keys.size()), parent->rowCount() - int(keys.size()));
}

QStandardItem* find(QStandardItem* parent, int role, const QVariant& value)
{
    for (int i = 0; i < parent->rowCount(); ++i) {
        QStandardItem* child = parent->child(i);
        if (child->data(role) == value) return child;
        if (QStandardItem* deeper = find(child, role, value)) return deeper;
    }
    return nullptr;
}

}  // namespace KeyedItems
