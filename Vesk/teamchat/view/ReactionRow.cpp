/*
 * Places flat emoji buttons at computed frames in a fixed-size row and paints the tint of the
 * current reactions beneath them. buttonFrame is the one source of geometry for both, which keeps
 * each tint under its button. A click goes through tap, which closes the menu and queues the
 * callback.
 */
#include "teamchat/view/ReactionRow.h"

#include "teamchat/thread/TeamReactions.h"
#include "ui/EmojiFont.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>

QRect ReactionRow::buttonFrame(int index)
{
    // A step of 38 is the button's 34 plus a gap of 4, so button 2 starts at x = 86.
    return QRect(10 + 38 * index, 6, 34, 34);
}

ReactionRow::ReactionRow(const QStringList& current, QMenu* owner, std::function<void(const QString&)> pick, QWidget* parent)
    : QWidget(parent), m_current(current), m_owner(owner), m_pick(std::move(pick))
{
    setFixedSize(frame);
    const QStringList& all = TeamReactions::all();
    for (int i = 0; i < all.size(); ++i) {
        auto* button = new QPushButton(all[i], this);
        button->setFlat(true);
        button->setFont(EmojiFont::of(font(), 22));
        button->setGeometry(buttonFrame(i));
        // The row paints before its child buttons, so their background must be transparent for the
        // tint to show.
        button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
        button->setProperty("tag", i);
        if (m_current.contains(all[i])) button->setToolTip(QStringLiteral("Take it off"));
        connect(button, &QPushButton::clicked, this, [this, i] { tap(i); });
        m_buttons << button;
    }
}

void ReactionRow::tap(int index)
{
    if (index < 0 || index >= TeamReactions::all().size()) return;
    const QString emoji = TeamReactions::all().at(index);
    if (m_owner) m_owner->close();
    // After the menu has gone: the reaction redraws the thread under it.
    QTimer::singleShot(0, QCoreApplication::instance(), [pick = m_pick, emoji] {
        if (pick) pick(emoji);
    });
}

void ReactionRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = palette().color(QPalette::Highlight);
    tint.setAlphaF(0.3f);
    const QStringList& all = TeamReactions::all();
    for (int i = 0; i < all.size(); ++i) {
        if (!m_current.contains(all[i])) continue;
        QPainterPath circle;
        // A radius of 17 is half the frame's 34, which makes a circle.
        circle.addRoundedRect(QRectF(buttonFrame(i)), 17, 17);
        p.fillPath(circle, tint);
    }
}
