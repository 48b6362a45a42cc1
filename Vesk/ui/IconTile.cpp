/*
 * Paints a rounded gradient square with a white symbol, either through a painter the caller
 * supplies or as a widget. Both static painters and the widget's paint event end in one template,
 * which takes the symbol drawing as a callable. The setters return early when the value is
 * unchanged and otherwise schedule a repaint; only a new tile size also changes the widget's fixed
 * size.
 */
#include "ui/IconTile.h"

#include "app/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

qreal IconTile::cornerRadius(qreal size)
{
    return size * 0.26;
}

QRectF IconTile::symbolBox(qreal size, std::optional<qreal> fit)
{
    // With size 100 and no fit, the side is 52 and the box starts at (24, 24), relative to the
    // tile's own corner.
    const qreal side = size * (fit ? *fit : 0.52);
    return QRectF((size - side) / 2, (size - side) / 2, side, side);
}

namespace {

template <typename DrawSymbol>
void tile(QPainter* painter, const QRectF& rect, const QColor& color, std::optional<qreal> fit, DrawSymbol drawSymbol)
{
    const qreal size = qMin(rect.width(), rect.height());
    // Centres the square: a 40 by 20 rect at the origin gives a tile of 20 starting at x = 10.
    const QRectF tile(rect.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
    // The save and restore pair keeps the antialiasing hint from leaking into the caller's later
    // drawing.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath shape;
    shape.addRoundedRect(tile, IconTile::cornerRadius(size), IconTile::cornerRadius(size));
    painter->fillPath(shape, Palette::gradient(color, tile));
    drawSymbol(IconTile::symbolBox(size, fit).translated(tile.topLeft()));
    painter->restore();
}

}  // namespace

void IconTile::paintTile(QPainter* painter, const QRectF& rect, const QString& symbol, const QColor& color,
                         std::optional<qreal> fit)
{
    tile(painter, rect, color, fit, [&](const QRectF& box) { Symbols::paint(painter, box, symbol, Qt::white); });
}

void IconTile::paintTile(QPainter* painter, const QRectF& rect, const Symbol& symbol, const QColor& color,
                         std::optional<qreal> fit)
{
    tile(painter, rect, color, fit, [&](const QRectF& box) { symbol.paint(painter, box, Qt::white); });
}

IconTile::IconTile(const QString& symbol, const QColor& color, qreal size, std::optional<qreal> fit, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_color(color), m_size(size), m_fit(fit)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
}

void IconTile::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol.name()) return;
    m_symbol = Symbol(symbol);
    update();
}

void IconTile::setColor(const QColor& color)
{
    if (color == m_color) return;
    m_color = color;
    update();
}

void IconTile::setTileSize(qreal size)
{
    if (size == m_size) return;
    m_size = size;
    setFixedSize(sizeHint());
    update();
}

void IconTile::setFit(std::optional<qreal> fit)
{
    if (fit == m_fit) return;
    m_fit = fit;
    update();
}

QSize IconTile::sizeHint() const
{
    // Rounded up so a fractional tile is not cut off: 22.5 gives a widget of 23, painted at 22.5.
    const int side = qCeil(m_size);
    return QSize(side, side);
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintTile(&p, QRectF(0, 0, m_size, m_size), m_symbol, m_color, m_fit);
}
