/*
 * Shows the pictures of the model's turns as a grid of tiles. sync() flattens the turns into cells
 * that carry a path and a turn index, and the delegate paints them, asking the thumbnail cache for
 * what it lacks and repainting when a picture arrives. A click goes back into the model as the
 * picked image and, a moment later, as the selected turn. The delegate's set of paths already
 * asked for is cleared by each sync().
 */
#include "history/view/ImagesGrid.h"

#include "base/Text.h"
#include "history/HistoryModel.h"
#include "history/ThumbCache.h"
#include "history/view/KeyedItems.h"
#include "history/view/Thumb.h"
#include "platform/Workspace.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>

ImagesGrid::ImagesGrid(HistoryModel& model, QWidget* parent)
    : QListView(parent), m_model(model), m_cells(new QStandardItemModel(this))
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(4);  // 8 points between tiles
    setViewportMargins(6, 6, 6, 6);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setModel(m_cells);
    setItemDelegate(new ImagesDelegate(model, this));
    connect(this, &QListView::clicked, this, &ImagesGrid::picked);
    // New turns rebuild the cells; a new pick only moves the outline, so a repaint is enough.
    connect(&model, &HistoryModel::changed, this, [this](HistoryModel::Field f) {
        if (f == HistoryModel::Field::turns) sync();
        if (f == HistoryModel::Field::pickedImage) viewport()->update();
    });
    sync();
}

void ImagesGrid::sync()
{
    // Cleared first, so pictures that failed earlier get another try when the refilled grid is
    // painted.
    if (auto* d = qobject_cast<ImagesDelegate*>(itemDelegate())) d->forget();
    QStringList keys;
    QList<QPair<int, QString>> pairs;
    const QList<HistoryTurn>& turns = m_model.turns();
    for (int t = 0; t < turns.size(); ++t) {
        for (const QString& path : turns[t].images) {
            // A cell is known by its path; a picture twice keeps one key each.
            QString key = path;
            // The first free suffix is taken: a path listed three times gives the path itself,
            // then path#2 and path#3. The plain path goes into pairs, so the suffix never reaches
            // PathRole.
            for (int n = 2; keys.contains(key); ++n) key = path + QLatin1Char('#') + QString::number(n);
            keys << key;
            pairs << qMakePair(t, path);
        }
    }
    KeyedItems::sync(m_cells->invisibleRootItem(), keys, [](int) {
        auto* item = new QStandardItem;
        item->setEditable(false);
        return item;
    }, [&](QStandardItem* item, int i) {
        // The update runs for kept cells too, since a picture that keeps its key may now belong to
        // a turn at another index.
        const HistoryTurn& turn = turns[pairs[i].first];
        item->setData(pairs[i].second, PathRole);
        item->setData(pairs[i].first, TurnRole);
        item->setToolTip(Text::graphemeCut(turn.prompt, 120));
    });
}

void ImagesGrid::picked(const QModelIndex& index)
{
    const QString path = index.data(PathRole).toString();
    const int turnAt = index.data(TurnRole).toInt();
    m_model.setPickedImage(path);
    // Its turn becomes the selection for when the Turns tab comes back.
    QTimer::singleShot(0, this, [this, turnAt] {
        // The index was read at the click and the turns may have been replaced since, so it is
        // checked again against the present list.
        if (turnAt < 0 || turnAt >= m_model.turns().size()) return;
        // A copy, so that setTurn() is not handed a reference into the model's own list.
        const HistoryTurn turn = m_model.turns()[turnAt];
        m_model.setTurn(turn);
        m_model.setTurnTag(turn.id());
    });
}

void ImagesGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton) Workspace::shared().openFile(index.data(PathRole).toString());
    QListView::mouseDoubleClickEvent(event);
}

ImagesDelegate::ImagesDelegate(HistoryModel& model, QListView* view) : QStyledItemDelegate(view), m_model(model), m_view(view) {}

QSize ImagesDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return Thumb::frame(ImagesGrid::tile).toSize();
}

void ImagesDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString path = index.data(ImagesGrid::PathRole).toString();
    const double px = Thumb::pixels(ImagesGrid::tile);
    std::optional<QImage> image = ThumbCache::cached(path, px);
    if (!image && !m_asked.contains(path)) {
        // Asked for once per showing of the grid's cells; a failure stays grey.
        m_asked.insert(path);
        // The answer can come after the view is gone; the guarded pointer is null by then and the
        // repaint is skipped.
        QPointer<QListView> view(m_view);
        ThumbCache::request(path, px, const_cast<ImagesDelegate*>(this), [view](const std::optional<QImage>& made) {
            // A picture that could not be made stays grey until the grid is filled again.
            if (made && view) view->viewport()->update();
        });
    }
    const QRectF rect = QRectF(option.rect);
    Thumb::paintTile(painter, rect, image, option.palette);
    // Compared by path, so a picture that occurs in several cells is outlined in each of them.
    if (m_model.pickedImage() == path) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 3));
        painter->setBrush(Qt::NoBrush);
        // Half the 3-point pen lies on either side of the path, so an inset of 1.5 keeps the whole
        // stroke inside the cell.
        painter->drawRoundedRect(rect.adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        painter->restore();
    }
}
