#pragma once
#include "base/Files.h"

#include <QString>

// A reply longer than the screen can take in one go is shown by its head: laying
// out megabytes of Markdown would hold the window for seconds. The head ends at a
// line break (or, with none near the limit, between two characters), never inside
// a character or a UTF-8 sequence.
namespace Markdown {

// The most of a reply that is shown, in UTF-8 bytes: about forty screens, and what the
// window can lay out in well under a fifth of a second.
constexpr qsizetype kShownLimit = 64 * 1024;

struct Head {
    QString text;      // what is shown
    bool cut = false;  // the reply goes on after `text`
    bool operator==(const Head&) const = default;
};

// `text` whole when its UTF-8 form fits in `limit` bytes, else its head. Reads
// only as far as the limit, so a long text costs no more than a short one.
Head head(const QString& text, qsizetype limit = kShownLimit);

// The head of a file: at most `limit` bytes are read, never the rest, and a file
// larger than that answers a cut head. Same rules as Files::part.
Files::Read<Head> headOfFile(const QString& path, qsizetype limit = kShownLimit);

}  // namespace Markdown
