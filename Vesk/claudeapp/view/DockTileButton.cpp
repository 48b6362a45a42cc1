/*
 * Lays out an icon over a caption in a fixed-size button and keeps a status dot above both at the
 * top right corner. The setters pass new values on to these child widgets, so a tile can be
 * updated in place, and paintEvent() draws the rounded fill behind them, darker while pressed.
 */
#include "claudeapp/view/DockTileButton.h"

#include "app/Palette.h"
#include "claudeapp/view/AgentDot.h"
#include "ui/IconTile.h"
#include "ui/Panel.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

DockTileButton::DockTileButton(const QString& symbol, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent), m_icon(new IconTile(symbol, tint, 30)), m_caption(new QLabel), m_dot(new AgentDot(false, 0, this))
{
    setFixedSize(width, height);
    setCursor(Qt::PointingHandCursor);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(6);
    column->addStretch();
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    QFont small = font();
    small.setPointSizeF(font().pointSizeF() * 0.85);
    m_caption->setFont(small);
    m_caption->setAlignment(Qt::AlignHCenter);
    // The label and the icon cover much of the button; without this they could take the presses
    // meant for it.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_caption);
    column->addStretch();
    m_dot->move(width - 8 - AgentDot::side, 8);
    m_dot->raise();
}

void DockTileButton::setCaption(const QString& caption)
{
    // One line: a long name ends in an ellipsis.
    m_caption->setText(m_caption->fontMetrics().elidedText(caption, Qt::ElideRight, width - 8));
    // The label's text may be cut short, so the whole name is kept here for caption() to return.
    m_caption->setProperty("fullText", caption);
    // The caption is a label inside it: say the whole of it for the button itself.
    setAccessibleName(caption);
}

QString DockTileButton::caption() const { return m_caption->property("fullText").toString(); }

void DockTileButton::setTint(const QColor& tint) { m_icon->setColor(tint); }

void DockTileButton::setSymbol(const QString& symbol)
{
    if (symbol != m_icon->symbol()) m_icon->setSymbol(symbol);
}

QString DockTileButton::symbol() const { return m_icon->symbol(); }

void DockTileButton::setMark(bool working, int unread)
{
    m_dot->set(working, unread);
    // Keeps the dot above the icon and the caption, its siblings.
    m_dot->raise();
}

void DockTileButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Palette::fill();
    if (isDown()) fill = fill.darker(110);
    Panel::paint(p, QRectF(rect()), 12, fill);
}
