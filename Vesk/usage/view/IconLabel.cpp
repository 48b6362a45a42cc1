/*
 * Shows a symbol beside a text, both in the colour of one tone. The constructor, set() and
 * changeEvent() all end in refresh(), which derives font, colour and icon afresh from the widget's
 * own font and the current tone.
 */
#include "usage/view/IconLabel.h"

#include "ui/Symbols.h"
#include "usage/view/UsageStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

IconLabel::IconLabel(const QString& symbol, const QString& text, qreal scale, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_scale(scale), m_icon(new QLabel(this)), m_text(new QLabel(text, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_icon->setAlignment(Qt::AlignTop);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_text, 1);
    Symbols::prepare(symbol);
    refresh();
}

void IconLabel::set(const QString& symbol, const QString& text, UsageStyle::Tone tone)
{
    // An unchanged call stops here and spares drawing the icon again.
    if (symbol == m_symbol && text == m_text->text() && tone == m_tone) return;
    if (symbol != m_symbol) Symbols::prepare(symbol);
    m_symbol = symbol;
    m_tone = tone;
    m_text->setText(text);
    refresh();
}

QString IconLabel::text() const { return m_text->text(); }

QColor IconLabel::colour() const
{
    return UsageStyle::colour(this, m_tone);
}

void IconLabel::setWrap(bool wrap)
{
    m_text->setWordWrap(wrap);
}

void IconLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The icon is a pixmap with its colour and size fixed in it, so it must be remade when either
    // changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) refresh();
}

void IconLabel::refresh()
{
    QFont f = font();
    // Scaling starts from the widget's own font, not the label's, so repeated calls do not shrink
    // the text further: 12 points at 0.85 stay 10.2. A font sized in pixels reports -1 points, and
    // 10 stands in.
    f.setPointSizeF((f.pointSizeF() > 0 ? f.pointSizeF() : 10.0) * m_scale);
    m_text->setFont(f);
    const QColor c = colour();
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, c);
    m_text->setPalette(p);
    const int side = QFontMetrics(f).height() - 2;
    m_icon->setPixmap(Symbols::icon(m_symbol, c, side).pixmap(side, side));
}
