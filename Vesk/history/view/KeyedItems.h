#pragma once
#include <QStandardItem>
#include <QStringList>
#include <functional>

// Brings a parent item's children in line with a list of keys, keeping the
// items whose keys stay, so selection and expanded state survive a reload.
namespace KeyedItems {

constexpr int KeyRole = Qt::UserRole + 100;

// `make(i)` builds the item for keys[i] (its key is set here); `update(item, i)`
// refreshes one that stays or is new.
void sync(QStandardItem* parent, const QStringList& keys, const std::function<QStandardItem*(int)>& make,
          const std::function<void(QStandardItem*, int)>& update);

// The child of `parent` with that key, depth first below it; nullptr when none.
QStandardItem* find(QStandardItem* parent, int role, const QVariant& value);

}  // namespace KeyedItems
