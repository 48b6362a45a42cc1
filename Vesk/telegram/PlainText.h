#pragma once
#include <QString>

namespace Telegram {

// A reply's Markdown as the plain text Telegram shows: heading marks, bold and
// single-star emphasis and inline code marks dropped, list marks as bullets,
// links as "text (address)", code fences left out with their lines kept, and
// runs of blank lines cut to one.
QString plainText(const QString& text);

}  // namespace Telegram
