#pragma once
#include "history/HistoryMenuItem.h"

#include <QList>

class QMenu;

// Builds a QMenu from a history menu's data.
namespace HistoryMenuView {

void fill(QMenu* menu, const QList<HistoryMenuItem>& items);

}  // namespace HistoryMenuView
