/*
 * Shows one item as a card and turns mouse input into picking it, dragging its id or opening its
 * menu. Content comes in through setItem, which writes the labels and keeps the item whose id and
 * data the mouse and menu code read later. The picked state is not stored here: painting asks the
 * model for it, and a change of the picked field only causes a repaint. A left press arms the
 * card; it then ends either as a drag, once the pointer has moved far enough, or as a pick on
 * release.
 */
#include "board/view/ChecklistCard.h"

#include "app/Palette.h"
#include "board/ChecklistActions.h"
#include "board/ChecklistBoardContent.h"
#include "board/ChecklistModel.h"
#include "board/view/BoardLook.h"
#include "board/view/ChecklistMenu.h"
#include "board/view/StateTag.h"
#include "ui/SecondaryLabel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QLabel* footerLabel(QWidget* parent)
{
    auto* l = new SecondaryLabel(QString(), parent, BoardLook::caption);
    l->setWordWrap(false);
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

ChecklistCard::ChecklistCard(ChecklistModel& board, QWidget* parent)
    : QWidget(parent), m_board(&board), m_menu(new QMenu(this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(4);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    BoardLook::style(m_title, BoardLook::callout, QFont::Medium);
    stack->addWidget(m_title);
    m_about = new SecondaryLabel(QString(), this, BoardLook::caption);
    m_about->setTextFormat(Qt::PlainText);
    m_about->setWordWrap(true);
    // Room for three caption lines; a longer description is cut off below them.
    m_about->setMaximumHeight(m_about->fontMetrics().lineSpacing() * 3);
    stack->addWidget(m_about);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(6);
    m_number = footerLabel(this);
    m_state = new StateTag(this);
    m_estimate = footerLabel(this);
    m_took = footerLabel(this);
    footer->addWidget(m_number);
    footer->addWidget(m_state);
    footer->addWidget(m_estimate);
    footer->addWidget(m_took);
    footer->addStretch(1);
    stack->addLayout(footer);

    connect(&board, &ChecklistModel::changed, this, [this](ChecklistModel::Field f) {
        if (f == ChecklistModel::Field::picked) update();
    });
}

void ChecklistCard::setItem(const ChecklistItem& item)
{
    // An equal item leaves the labels alone. The title test lets the first call through even if
    // the item equals the default-built m_item.
    if (item == m_item && !m_title->text().isEmpty()) return;
    m_item = item;
    m_title->setText(item.text);
    const QString about = item.about.value_or(QString());
    m_about->setText(about);
    m_about->setVisible(!about.isEmpty());
    const ChecklistBoardContent::Footer f = ChecklistBoardContent::footer(item);
    m_number->setText(f.number);
    // Absent footer values hide their label, and footerTexts reads that hidden flag back, so
    // visibility has to be set along with the text.
    m_state->setVisible(f.state.has_value());
    m_state->setItem(item);
    m_estimate->setVisible(f.estimate.has_value());
    m_estimate->setText(f.estimate.value_or(QString()));
    m_took->setVisible(f.took.has_value());
    m_took->setText(f.took.value_or(QString()));
    update();
}

bool ChecklistCard::isPicked() const
{
    return m_board && m_board->picked() == m_item.id;
}

QStringList ChecklistCard::footerTexts() const
{
    QStringList out{m_number->text()};
    // isHidden looks at the label's own flag, so the answer is the same while the card itself is
    // not on screen; isVisible would then be false.
    if (!m_state->isHidden()) out << m_state->text();
    if (!m_estimate->isHidden()) out << m_estimate->text();
    if (!m_took->isHidden()) out << m_took->text();
    return out;
}

void ChecklistCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool picked = isPicked();
    // Half the pen width (2.0 when picked, otherwise 1.0), so the outline stays inside the widget
    // and is not clipped.
    const qreal inset = picked ? 1.0 : 0.5;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8, 8);
    p.fillPath(shape, Palette::background(Palette::tone(palette())));
    QColor edge = picked ? BoardLook::accent(palette()) : BoardLook::secondary(palette());
    if (!picked) edge.setAlphaF(0.2);
    p.setPen(QPen(edge, picked ? 2.0 : 1.0));
    p.drawPath(shape);
}

void ChecklistCard::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressAt = event->position().toPoint();
}

void ChecklistCard::mouseMoveEvent(QMouseEvent* event)
{
    // Manhattan distance: with a drag distance of 10, a move of 6 right and 4 down starts the
    // drag, 6 and 3 does not.
    if (!m_pressed || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) return;
    // Disarmed before exec, which runs until the drag is over, so that a release can't pick the
    // card as well.
    m_pressed = false;
    auto* mime = new QMimeData;
    mime->setText(QString::number(m_item.id));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(grab());
    drag->setHotSpot(m_pressAt);
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void ChecklistCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pressed && event->button() == Qt::LeftButton && m_board) m_board->setPicked(m_item.id);
    m_pressed = false;
}

void ChecklistCard::contextMenuEvent(QContextMenuEvent* event)
{
    openMenu(event->globalPos());
}

void ChecklistCard::openMenu(const QPoint& global)
{
    if (!m_board) return;
    // Filled from m_item as it stands now. popup returns at once, which is why the menu is a
    // member and not a local.
    ChecklistMenu::fill(m_menu, ChecklistActions(*m_board, m_item).entries());
    m_menu->popup(global);
}
