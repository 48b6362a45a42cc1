/*
 * Shows a label over a value and shrinks the value's font when the tile is too narrow for it. Both
 * a new text and a new width lead to fit(), as either can change whether the value still fits on
 * its line.
 */
#include "usage/view/ActivityTile.h"

#include "usage/view/UsageStyle.h"
#include "ui/Panel.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ActivityTile::ActivityTile(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    UsageStyle::style(m_label, UsageStyle::Text::caption, -1, UsageStyle::Tone::secondary);
    m_value = new QLabel(this);
    m_value->setTextFormat(Qt::PlainText);
    UsageStyle::style(m_value, UsageStyle::Text::title3, QFont::DemiBold);
    column->addWidget(m_label);
    column->addWidget(m_value);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ActivityTile::set(const QString& label, const QString& value, const QString& help)
{
    m_label->setText(label);
    m_value->setText(value);
    setToolTip(help);
    fit();
}

void ActivityTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fit();
}

void ActivityTile::fit()
{
    // One line: a long value gives up to 0.7 of its size to fit the tile.
    const QString value = m_value->text();
    // Starts from the full size each time, not from the label's present font, so a value that was
    // shrunk grows back when the tile widens.
    QFont f = UsageStyle::font(this, UsageStyle::Text::title3, QFont::DemiBold);
    const qreal full = f.pointSizeF();
    // The 20 is the column's left and right margins of 10 each.
    const int room = width() - 20;
    if (room <= 0) return;  // not laid out yet
    // Goes down in half points and stops at the floor: 20 pt shrinks to 14 pt at most. The 0.01
    // keeps floating-point rounding from holding the loop at the floor.
    while (QFontMetrics(f).horizontalAdvance(value) > room && f.pointSizeF() > full * 0.7 + 0.01)
        f.setPointSizeF(std::max(full * 0.7, f.pointSizeF() - 0.5));
    m_value->setFont(f);
}

QString ActivityTile::label() const { return m_label->text(); }
QString ActivityTile::value() const { return m_value->text(); }

void ActivityTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QColor fill = UsageStyle::secondary(this);
    fill.setAlphaF(0.08);
    Panel::paint(p, QRectF(rect()), 8, fill);
}
