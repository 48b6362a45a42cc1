/*
 * Paints a filled circle with a white letter or symbol on it; setAvatar builds the symbol, so
 * painting only draws it.
 */
#include "agents/view/PersonAvatar.h"

#include <QPainter>

PersonAvatar::PersonAvatar(int size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setFixedSize(size, size);
}

void PersonAvatar::setAvatar(const PersonFormModel::Avatar& avatar)
{
    if (avatar == m_avatar) return;
    m_avatar = avatar;
    m_symbol = avatar.letter ? Symbol() : Symbol(avatar.text);
    update();
}

void PersonAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, m_size, m_size);
    p.setPen(Qt::NoPen);
    p.setBrush(m_avatar.color);
    p.drawEllipse(box);
    if (m_avatar.letter) {
        QFont f = font();
        // At size 56 this is 23.52, rounded to 24 pixels.
        f.setPixelSize(qRound(m_size * 0.42));
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, m_avatar.text);
    } else {
        // At size 56 the inset is 14.56 on each side, leaving the symbol about 26.9.
        const qreal inset = m_size * 0.26;
        m_symbol.paint(&p, box.adjusted(inset, inset, -inset, -inset), Qt::white);
    }
}
