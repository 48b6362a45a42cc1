/*
 * Lays out one fixed-size button per emoji of TeamReactions::all() and passes the clicked one to
 * the pick callback. The tint is settled from the current list at construction, so later changes
 * to the reactions show only in a newly built bar.
 */
#include "teamchat/view/QuickReactions.h"

#include "teamchat/thread/TeamReactions.h"
#include "ui/EmojiFont.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

class QuickButton final : public QAbstractButton {
public:
    QuickButton(const QString& emoji, bool on, QWidget* parent) : QAbstractButton(parent), m_on(on)
    {
        setText(emoji);
        setFixedSize(36, 36);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The tint goes down before the glyph, and the square 36 by 36 size makes the ellipse a
        // circle.
        if (m_on) {
            QColor tint = palette().color(QPalette::Highlight);
            tint.setAlphaF(0.25f);
            QPainterPath circle;
            circle.addEllipse(QRectF(rect()));
            p.fillPath(circle, tint);
        }
        p.setFont(EmojiFont::of(font(), 22));
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool m_on;
};

}  // namespace

QuickReactions::QuickReactions(const QStringList& current, std::function<void(const QString&)> pick, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(2);
    for (const QString& emoji : TeamReactions::all()) {
        auto* button = new QuickButton(emoji, current.contains(emoji), this);
        // Each button keeps its own copy of the callback and emoji; pick must hold a callable, as
        // it is invoked unchecked.
        connect(button, &QAbstractButton::clicked, this, [pick, emoji] { pick(emoji); });
        row->addWidget(button);
    }
}
