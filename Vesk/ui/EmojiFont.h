#pragma once
#include <QFont>

// A font for text that is emoji alone (reactions, the picker): the colour emoji
// font first, so a symbol such as ❤️ is drawn in colour rather than in a text
// font that happens to have a plain form of it.
namespace EmojiFont {

QFont of(const QFont& base, qreal points);

}  // namespace EmojiFont
