/*
 * Shows an icon and a text side by side in one colour and at matching sizes. The setters for
 * colour and scale only store their values and call refresh, which works out font, colour and icon
 * afresh; palette and font changes lead there too.
 */
#include "history/view/SymbolLabel.h"

#include "app/Palette.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

SymbolLabel::SymbolLabel(const QString& symbol, const QString& text, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_icon(new QLabel(this)), m_text(new QLabel(text, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_icon);
    // Titles and paths from outside stay text, whatever they look like.
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_text);
    Symbols::prepare(symbol);
    refresh();
}

void SymbolLabel::setText(const QString& text) { m_text->setText(text); }
QString SymbolLabel::text() const { return m_text->text(); }

void SymbolLabel::setColor(const QColor& color)
{
    m_color = color;
    refresh();
}

void SymbolLabel::setScale(qreal scale, bool semibold)
{
    m_scale = scale;
    m_semibold = semibold;
    refresh();
}

void SymbolLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // refresh changes the font and palette of the inner text label, not of this widget, so it does
    // not set off this handler again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) refresh();
}

void SymbolLabel::refresh()
{
    // Starting from the widget's own font keeps repeated calls from compounding: 10 points at 0.85
    // stays 8.5.
    QFont f = font();
    if (m_scale != 1.0) f.setPointSizeF(f.pointSizeF() * m_scale);
    if (m_semibold) f.setWeight(QFont::DemiBold);
    m_text->setFont(f);
    // A colour that was never set is invalid and gives way to the palette's.
    const QColor colour = m_color.isValid() ? m_color : Palette::secondary(Palette::tone(palette()));
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, colour);
    m_text->setPalette(p);
    const int side = QFontMetrics(f).height() - 2;
    m_icon->setPixmap(Symbols::icon(m_symbol, colour, side).pixmap(side, side));
}
