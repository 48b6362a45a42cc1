/*
 * Copies `base` with the emoji family first, its own family as fallback and normal weight.
 */
#include "ui/EmojiFont.h"

namespace EmojiFont {

QFont of(const QFont& base, qreal points)
{
    QFont font = base;
    font.setFamilies({QStringLiteral("Noto Color Emoji"), base.family()});
    // `points` is used as pixels; 0.3 rounds to 0 and becomes 1, as Qt wants a size above 0.
    font.setPixelSize(qMax(1, qRound(points)));
    font.setWeight(QFont::Normal);
    return font;
}

}  // namespace EmojiFont
