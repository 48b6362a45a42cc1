#pragma once
class QAbstractItemView;
class QModelIndex;

// A list's selection set by the program (to follow what another column picked) without
// moving its current row while the keyboard is elsewhere: an item view tells the screen
// reader its current row has the focus whenever that row moves, so a list the user is
// not in would be heard over the one they are in. Once installed, the current row
// catches up with the selection as the keyboard enters the list.
namespace QuietSelection {
void install(QAbstractItemView* view);
// Selects `index` alone (its whole row), or nothing for an invalid one; the current
// row moves with it only while the view has its window's keyboard.
void select(QAbstractItemView* view, const QModelIndex& index);
}  // namespace QuietSelection
