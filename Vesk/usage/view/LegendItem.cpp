/*
 * Shows a colour swatch and a name with a shortened total under them. set() writes the texts on
 * each call but paints the swatch only when the colour differs from the one kept.
 */
#include "usage/view/LegendItem.h"

#include "usage/UsageFormat.h"
#include "usage/view/UsageStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

LegendItem::LegendItem(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* row = new QHBoxLayout;
    row->setSpacing(5);
    m_swatch = new QLabel(this);
    m_swatch->setFixedSize(9, 9);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    UsageStyle::style(m_label, UsageStyle::Text::caption, -1, UsageStyle::Tone::secondary);
    row->addWidget(m_swatch, 0, Qt::AlignVCenter);
    row->addWidget(m_label);
    row->addStretch(1);
    column->addLayout(row);
    m_total = new QLabel(this);
    UsageStyle::style(m_total, UsageStyle::Text::callout, QFont::Medium);
    column->addWidget(m_total);
}

void LegendItem::set(const QString& label, qint64 total, const QColor& colour)
{
    m_label->setText(label);
    m_total->setText(UsageFormat::shortText(total));
    // The kept colour starts out invalid, so the first valid colour is always painted.
    if (colour == m_colour) return;
    m_colour = colour;
    // The pixmap has 18 by 18 pixels at a ratio of 2, so it is drawn in 9-point coordinates and
    // stays sharp on dense screens.
    QPixmap swatch(9 * 2, 9 * 2);
    swatch.setDevicePixelRatio(2);
    swatch.fill(Qt::transparent);
    QPainter p(&swatch);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(0, 0, 9, 9), 2, 2);
    // Painting must end before the pixmap is handed over, as a pixmap should not be copied while a
    // painter is active on it.
    p.end();
    m_swatch->setPixmap(swatch);
}

QString LegendItem::label() const { return m_label->text(); }
QString LegendItem::total() const { return m_total->text(); }
