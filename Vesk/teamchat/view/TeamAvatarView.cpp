/*
 * Draws round avatars, both as a widget and through the static paint that other views can call
 * with their own painter. paint squares the rectangle, fills a disc and puts the content for the
 * avatar's kind on it; for a group it calls itself for the members at the spots that places gives.
 * The widget keeps the avatar, diameter and accent flag, and its setters repaint only on a real
 * change. Symbols are prepared by the constructor and setAvatar, not by paint.
 */
#include "teamchat/view/TeamAvatarView.h"

#include "app/AvatarShape.h"
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "ui/EmojiFont.h"
#include "ui/Symbols.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Symbol names are looked up outside painting.
void prepareSymbols(const TeamAvatar& avatar)
{
    if (avatar.kind == TeamAvatar::Kind::symbol) Symbols::prepare(avatar.text);
    // Members are drawn by the same recursive paint, so their symbols need preparing too.
    for (const TeamAvatar& member : avatar.members) prepareSymbols(member);
}

void disc(QPainter* p, const QRectF& r, const QBrush& brush)
{
    QPainterPath path;
    path.addEllipse(r);
    p->fillPath(path, brush);
}

void centredText(QPainter* p, const QRectF& r, const QString& text, qreal points, QFont::Weight weight, const QColor& colour)
{
    QFont font = p->font();
    // QFont needs a pixel size above 0: an initial at 0.44 of a 1 point avatar would round to 0,
    // and is set at 1 instead.
    font.setPixelSize(qMax(1, qRound(points)));
    font.setWeight(weight);
    p->setFont(font);
    p->setPen(colour);
    p->drawText(r, Qt::AlignCenter, text);
}

}  // namespace

QList<TeamAvatarView::Place> TeamAvatarView::places(qsizetype members)
{
    static const QList<Place> two{{0.58, -0.13, -0.11}, {0.42, 0.20, 0.20}};
    static const QList<Place> four{{0.52, -0.14, -0.12}, {0.32, 0.24, -0.20}, {0.32, 0.27, 0.15}, {0.28, -0.07, 0.30}};
    // Only a count of exactly two uses `two`. Any other takes places from the front of `four`: one
    // member gets the 0.52 place, three get the first three, and six get four, leaving two members
    // undrawn.
    const QList<Place>& rows = members == 2 ? two : four;
    return rows.mid(0, qMin(members, rows.size()));
}

QColor TeamAvatarView::groupCircle(Palette::Tone tone)
{
    return tone == Palette::Tone::dark ? QColor::fromRgbF(1, 1, 1, 0.13) : QColor::fromRgbF(0, 0, 0, 0.05);
}

QColor TeamAvatarView::groupFill(const std::optional<QColor>& color, bool onAccent, Palette::Tone tone)
{
    if (color) {
        QColor c = *color;
        // Replaces the colour's own alpha, with more of it on the accent.
        c.setAlphaF(onAccent ? 0.55f : 0.35f);
        return c;
    }
    return onAccent ? QColor::fromRgbF(1, 1, 1, 0.30) : groupCircle(tone);
}

QColor TeamAvatarView::emojiBlue()
{
    return QColor::fromRgbF(0.62, 0.80, 0.97);
}

void TeamAvatarView::paint(QPainter* p, const QRectF& rect, const TeamAvatar& avatar, bool onAccent, Palette::Tone tone)
{
    const qreal size = qMin(rect.width(), rect.height());
    // The largest square around the rectangle's centre: 30 by 22 gives a 22 square that starts 4
    // in from the left.
    const QRectF r(rect.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    switch (avatar.kind) {
    case TeamAvatar::Kind::symbol: {
        disc(p, r, Palette::gradient(avatar.color.value_or(Qt::gray), r));
        const qreal side = size * 0.42;
        Symbols::paint(p, QRectF(r.center() - QPointF(side / 2, side / 2), QSizeF(side, side)), avatar.text, Qt::white);
        break;
    }
    case TeamAvatar::Kind::initial:
        disc(p, r, Palette::gradient(avatar.color.value_or(Qt::gray), r));
        centredText(p, r, avatar.text, size * 0.44, QFont::DemiBold, Qt::white);
        break;
    case TeamAvatar::Kind::emoji:
        disc(p, r, Palette::gradient(avatar.color.value_or(emojiBlue()), r));
        p->setFont(EmojiFont::of(p->font(), qMax<qreal>(size * 0.56, 1)));
        p->setPen(Qt::black);
        p->drawText(r, Qt::AlignCenter, avatar.text);
        break;
    case TeamAvatar::Kind::group: {
        disc(p, r, groupFill(avatar.color, onAccent, tone));
        // Never longer than the member list, so members[i] below stays in range.
        const QList<Place> at = places(avatar.members.size());
        for (qsizetype i = 0; i < at.size(); ++i) {
            const qreal side = size * at[i].scale;
            // In a group of two at size 100, the first member is 58 across with its centre 13 left
            // of and 11 above the middle, so it spans 8 to 66 across and 10 to 68 down.
            const QPointF centre = r.center() + QPointF(at[i].dx * size, at[i].dy * size);
            // Members lie on the group's circle, not on the accent, hence false even when the
            // group itself is on it.
            paint(p, QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)), avatar.members[i], false, tone);
        }
        break;
    }
    case TeamAvatar::Kind::mirel: {
        const int look = Mirel::lookIndex();
        disc(p, r, Palette::gradient(Mirel::looks().at(look).color(tone), r));
        // A fifth off each side leaves the white shape 60 % of the disc's width.
        const qreal inset = size * 0.2;
        p->fillPath(AvatarShape{look}.path(r.adjusted(inset, inset, -inset, -inset)), Qt::white);
        break;
    }
    }
    p->restore();
}

TeamAvatarView::TeamAvatarView(const TeamAvatar& avatar, qreal size, bool onAccent, QWidget* parent)
    : QWidget(parent), m_avatar(avatar), m_size(size), m_onAccent(onAccent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(sizeHint());
    prepareSymbols(m_avatar);
    // The assistant's look is a setting: a new choice shows at once.
    Defaults::shared().watch(Mirel::lookKey, this, [this](qint64) { update(); });
}

void TeamAvatarView::setAvatar(const TeamAvatar& avatar)
{
    if (avatar == m_avatar) return;
    m_avatar = avatar;
    prepareSymbols(m_avatar);
    update();
}

void TeamAvatarView::setDiameter(qreal size)
{
    if (size == m_size) return;
    m_size = size;
    setFixedSize(sizeHint());
    update();
}

void TeamAvatarView::setOnAccent(bool onAccent)
{
    if (onAccent == m_onAccent) return;
    m_onAccent = onAccent;
    update();
}

QSize TeamAvatarView::sizeHint() const
{
    // Rounded up so a fractional diameter is not cut off: 22.5 makes a 23 wide widget, in which
    // paintEvent still draws 22.5 from the top left.
    const int side = qCeil(m_size);
    return QSize(side, side);
}

void TeamAvatarView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(&p, QRectF(0, 0, m_size, m_size), m_avatar, m_onAccent, Palette::tone(palette()));
}

void TeamAvatarView::changeEvent(QEvent* event)
{
    // The group circle follows light and dark.
    if (event->type() == QEvent::PaletteChange) update();
    QWidget::changeEvent(event);
}
