/*
 * Draws a clickable capsule with an emoji and, in a small circle, the account holder's initial.
 * sizeHint and paintEvent add up the same horizontal offsets, so a change to one must be made in
 * the other. The click only runs the callback given at construction; the chip does not remove or
 * hide itself.
 */
#include "teamchat/view/ReactionChip.h"

#include "base/Text.h"
#include "platform/UserAccount.h"
#include "ui/EmojiFont.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

QFont chipFont(const QFont& base, qreal points, QFont::Weight weight = QFont::Normal)
{
    // The size is applied in pixels despite the parameter's name, and kept at 1 or more because Qt
    // rejects a pixel size of zero or less.
    QFont font = base;
    font.setPixelSize(qMax(1, qRound(points)));
    font.setWeight(weight);
    return font;
}

constexpr qreal circle = 16;

}  // namespace

QString ReactionChip::initialOf(const QString& fullName)
{
    // Blanks are trimmed first, so "  ann" gives "A" and a name of blanks alone gives "?".
    const QString name = Text::trimBlanks(fullName);
    return name.isEmpty() ? QStringLiteral("?") : Text::firstCharacter(name).toUpper();
}

QString ReactionChip::initial()
{
    // The static is filled on the first call, so a later change of the account name is not picked
    // up while the program runs.
    static const QString mark = initialOf(UserAccount::shared().fullName());
    return mark;
}

QString ReactionChip::helpText(const QString& emoji)
{
    return QStringLiteral("You reacted ") + emoji + QStringLiteral(". Click to take it off");
}

ReactionChip::ReactionChip(const QString& emoji, bool onBlue, std::function<void()> clear, QWidget* parent)
    : QAbstractButton(parent), m_emoji(emoji), m_onBlue(onBlue)
{
    setToolTip(helpText(emoji));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [clear = std::move(clear)] {
        // An empty callback is allowed and makes the click do nothing.
        if (clear) clear();
    });
}

QSize ReactionChip::sizeHint() const
{
    const qreal emojiWidth = QFontMetricsF(EmojiFont::of(font(), 13)).horizontalAdvance(m_emoji);
    // An emoji 17 wide gives 6 + 17 + 3 + 16 + 2 = 44. The height is the taller of circle and
    // emoji font, plus 2 above and below.
    return QSize(qCeil(6 + emojiWidth + 3 + circle + 2), qCeil(2 + qMax(circle, QFontMetricsF(EmojiFont::of(font(), 13)).height()) + 2));
}

void ReactionChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    QColor chip = m_onBlue ? QColor(Qt::white) : accent;
    chip.setAlphaF(m_onBlue ? 0.22f : 0.20f);
    QColor dot = m_onBlue ? QColor(Qt::white) : accent;
    // On blue the circle is thinned so the white initial stands out from it; elsewhere it stays
    // solid accent over the faint capsule.
    if (m_onBlue) dot.setAlphaF(0.35f);

    const QRectF r = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, chip);

    const QFont emojiFont = EmojiFont::of(font(), 13);
    const qreal emojiWidth = QFontMetricsF(emojiFont).horizontalAdvance(m_emoji);
    p.setFont(emojiFont);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(6, 0, emojiWidth, r.height()), Qt::AlignCenter, m_emoji);

    const QRectF badge(6 + emojiWidth + 3, (r.height() - circle) / 2, circle, circle);
    QPainterPath round;
    round.addEllipse(badge);
    p.fillPath(round, dot);
    p.setFont(chipFont(font(), 9, QFont::Bold));
    p.setPen(Qt::white);
    p.drawText(badge, Qt::AlignCenter, initial());
}
