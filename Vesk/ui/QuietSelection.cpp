/*
 * Keeps a view's selection and its current row apart until the keyboard arrives. select() moves
 * both when the view has its window's focus and otherwise only the selection. The filter that
 * install() adds then brings the current row to the selection on focus.
 */
#include "ui/QuietSelection.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QItemSelectionModel>

namespace QuietSelection {
namespace {

// Moves the current row to the selection as the view takes the keyboard, before the
// view reads it.
class CatchUp : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            if (auto* view = qobject_cast<QAbstractItemView*>(watched); view && view->selectionModel()) {
                QItemSelectionModel* selection = view->selectionModel();
                const QModelIndexList picked = selection->selectedIndexes();
                // A current row that is already selected stays; otherwise the first selected index
                // becomes current, with the selection left untouched.
                if (!picked.isEmpty() && !selection->isSelected(view->currentIndex()))
                    selection->setCurrentIndex(picked.first(), QItemSelectionModel::NoUpdate);
            }
        return false;
    }
};

}  // namespace

void install(QAbstractItemView* view)
{
    static const char* const installed = "quietSelection";
    // The property marks the view, so a second call adds no second filter.
    if (view->property(installed).toBool()) return;
    view->setProperty(installed, true);
    view->installEventFilter(new CatchUp(view));
}

void select(QAbstractItemView* view, const QModelIndex& index)
{
    QItemSelectionModel* selection = view->selectionModel();
    if (!selection) return;
    if (!index.isValid()) {
        selection->clearSelection();
        return;
    }
    const QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    // The window's focus widget is asked, which still names the view while the window itself is
    // inactive.
    if (view->window()->focusWidget() == view) selection->setCurrentIndex(index, flags);
    else selection->select(index, flags);
}

}  // namespace QuietSelection
