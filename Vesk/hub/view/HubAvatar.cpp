/*
 * Paints a TeamAvatar, either as a widget of fixed square size or, through the static paint,
 * straight onto another painter. paintEvent goes through the same static function, so both look
 * alike. Symbols are prepared when the avatar is set, ahead of the paint that needs them.
 */
#include "hub/view/HubAvatar.h"

#include "app/Mirel.h"
#include "ui/IconTile.h"
#include "ui/Symbols.h"

#include <QPainter>
#include <QPainterPath>

HubAvatar::HubAvatar(const TeamAvatar& avatar, int size, QWidget* parent) : QWidget(parent), m_avatar(avatar), m_size(size)
{
    setFixedSize(size, size);
    if (avatar.kind == TeamAvatar::Kind::symbol) Symbols::prepare(avatar.text);
}

void HubAvatar::setAvatar(const TeamAvatar& avatar)
{
    if (avatar == m_avatar) return;
    m_avatar = avatar;
    if (avatar.kind == TeamAvatar::Kind::symbol) Symbols::prepare(avatar.text);
    update();
}

void HubAvatar::paint(QPainter* p, const QRectF& box, const TeamAvatar& avatar)
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    switch (avatar.kind) {
    case TeamAvatar::Kind::mirel: {
        static QImage picture;
        static int look = -1;
        // The picture is shared by all calls and fetched again only when the look's index changes,
        // so a new look shows at the next paint.
        if (look != Mirel::lookIndex()) {
            look = Mirel::lookIndex();
            picture = Mirel::avatar(look);
        }
        QPainterPath clip;
        clip.addEllipse(box);
        p->setClipPath(clip);
        p->drawImage(box, picture);
        break;
    }
    case TeamAvatar::Kind::symbol:
        IconTile::paintTile(p, box, avatar.text, avatar.color.value_or(Qt::gray));
        break;
    case TeamAvatar::Kind::initial: {
        p->setPen(Qt::NoPen);
        p->setBrush(avatar.color.value_or(Qt::gray));
        p->drawEllipse(box);
        QFont f = p->font();
        // A 40 pixel box gives 17 pixel letters (16.8 rounded); the floor of 6 keeps the size
        // above zero for tiny boxes, since Qt refuses a size of 0.
        f.setPixelSize(qMax(6, qRound(box.height() * 0.42)));
        f.setWeight(QFont::DemiBold);
        p->setFont(f);
        p->setPen(Qt::white);
        p->drawText(box, Qt::AlignCenter, avatar.text);
        break;
    }
    case TeamAvatar::Kind::emoji: {
        if (avatar.color) {
            p->setPen(Qt::NoPen);
            p->setBrush(*avatar.color);
            p->drawEllipse(box);
        }
        QFont f = p->font();
        f.setPixelSize(qMax(6, qRound(box.height() * 0.55)));
        p->setFont(f);
        p->drawText(box, Qt::AlignCenter, avatar.text);
        break;
    }
    case TeamAvatar::Kind::group:
        // A group within a group is followed down to its first member; an empty group paints
        // nothing.
        if (!avatar.members.isEmpty()) paint(p, box, avatar.members.first());
        break;
    }
    p->restore();
}

void HubAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paint(&p, QRectF(0, 0, m_size, m_size), m_avatar);
}
