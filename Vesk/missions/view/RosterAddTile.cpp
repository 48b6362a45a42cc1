/*
 * Draws a fixed-size tool button by hand and opens a menu whose entries come from the callback
 * given at construction. Both aboutToShow and direct callers go through filledMenu, so they get
 * the same entries.
 */
#include "missions/view/RosterAddTile.h"

#include "app/Palette.h"
#include "ui/Symbols.h"

#include <QMenu>
#include <QPainter>

namespace {
constexpr int tileWidth = 60;
constexpr int circle = 44;
}  // namespace

RosterAddTile::RosterAddTile(Fill fill, QWidget* parent) : QToolButton(parent), m_fill(std::move(fill))
{
    setObjectName(QStringLiteral("addTile"));
    setToolTip(QStringLiteral("Put an agent on this mission"));
    setAccessibleName(QStringLiteral("Add an agent"));
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    setMenu(new QMenu(this));
    connect(menu(), &QMenu::aboutToShow, this, [this] { filledMenu(); });
    setFixedSize(sizeHint());
}

// Clearing first keeps entries from piling up over repeated openings. It deletes the actions the
// menu owns, so no pointer to one should be kept past the next call. With an empty callback the
// menu stays empty.
QMenu* RosterAddTile::filledMenu()
{
    menu()->clear();
    if (m_fill) m_fill(menu());
    return menu();
}

QSize RosterAddTile::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(11);
    return QSize(tileWidth, circle + 4 + QFontMetrics(f).height());
}

void RosterAddTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Palette::Tone tone = Palette::tone(palette());
    const QColor secondary = Palette::secondary(tone);
    QColor fill = secondary;
    fill.setAlphaF(0.14);
    const QRectF c((width() - circle) / 2.0, 0, circle, circle);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(c);
    const int glyph = 18;
    Symbols::icon(QStringLiteral("plus"), secondary, glyph)
        .paint(&p, QRect(int(c.center().x()) - glyph / 2, int(c.center().y()) - glyph / 2, glyph, glyph));
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(secondary);
    p.drawText(QRect(0, circle + 4, width(), height() - circle - 4), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Add"));
}
