/*
 * Shows one list as a scrolling stack of cards and takes dropped text as a request to move items
 * here. showItems feeds it: the ids go in order to the keyed rows, which give back the cards, and
 * then each card receives its item. A drop leaves the cards alone; it goes to the model with this
 * column's list name, and the cards shown change only through the next showItems.
 */
#include "board/view/ChecklistColumn.h"

#include "board/ChecklistModel.h"
#include "board/view/BoardLook.h"
#include "board/view/ChecklistCard.h"
#include "ui/SecondaryLabel.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

ChecklistColumn::ChecklistColumn(ChecklistModel& board, const QString& list, const QString& title, QWidget* parent)
    : QWidget(parent), m_board(&board), m_list(list)
{
    setObjectName(QStringLiteral("column-") + list);
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(4, 0, 4, 0);
    header->setSpacing(6);
    auto* heading = new QLabel(title, this);
    BoardLook::style(heading, BoardLook::headline, QFont::DemiBold);
    m_count = new SecondaryLabel(QString(), this);
    m_count->setWordWrap(false);
    header->addWidget(heading);
    header->addWidget(m_count);
    header->addStretch(1);
    column->addLayout(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(scroll);
    inner->setAutoFillBackground(false);
    m_stack = new QVBoxLayout(inner);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(6);
    // Takes the spare height, so the cards of a short list are not pulled apart.
    m_stack->addStretch(1);
    // Replaces the keyed rows the header builds on a null layout; it needs m_stack and must be
    // done before the first showItems.
    m_cards = KeyedRows<ChecklistCard, qint64>(m_stack);
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false);  // setWidget turns it on; the column's fill shows through
    column->addWidget(scroll, 1);
}

QString ChecklistColumn::countText() const
{
    return m_count->text();
}

QList<ChecklistCard*> ChecklistColumn::cards() const { return m_order; }

void ChecklistColumn::showItems(const QList<ChecklistItem>& items, int count)
{
    // The caller's number, not items.size(), so the two may differ. It is updated even when the
    // board is gone.
    m_count->setText(QString::number(count));
    if (!m_board) return;
    QList<qint64> order;
    for (const ChecklistItem& item : items) order << item.id;
    // Cards whose items left this column go; their menus with them.
    QWidget* inner = m_stack->parentWidget();
    m_order = m_cards.sync(order, [this, inner](qint64) { return new ChecklistCard(*m_board, inner); });
    // Kept cards get their item too, as it may have changed under the same id; setItem returns
    // early if it didn't. This relies on sync having a card for each id passed above.
    for (const ChecklistItem& item : items) m_cards.row(item.id)->setItem(item);
}

void ChecklistColumn::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = BoardLook::secondary(palette());
    fill.setAlphaF(0.08);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(shape, fill);
}

void ChecklistColumn::dragEnterEvent(QDragEnterEvent* event)
{
    // Without acceptance here Qt would send this widget no drop.
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void ChecklistColumn::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void ChecklistColumn::dropEvent(QDropEvent* event)
{
    // Read now, because the mime data belongs to the drag and may be gone when the queued call
    // runs.
    const QStringList texts{event->mimeData()->text()};
    event->acceptProposedAction();
    // After the drag has ended: the move may show an alert.
    QPointer<ChecklistModel> board = m_board;
    const QString list = m_list;
    // The lambda holds its own copies and doesn't use the column. With `this` as context, the call
    // is dropped if the column is destroyed first.
    QMetaObject::invokeMethod(this, [board, texts, list] {
        if (board) board->drop(texts, list);
    }, Qt::QueuedConnection);
}
