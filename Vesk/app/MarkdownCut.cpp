#include "app/MarkdownCut.h"

#include <QStringDecoder>
#include <QTextBoundaryFinder>

namespace Markdown {
namespace {

// How far back from the limit a line break is looked for before a cut between
// characters is taken instead.
constexpr qsizetype kLineWindow = 16 * 1024;

// The number of UTF-16 units at the start of `text` whose UTF-8 form fits in
// `limit` bytes; a surrogate pair is never split.
qsizetype fitting(QStringView text, qsizetype limit)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const char16_t c = text[i].unicode();
        qsizetype units = 1, size = 3;
        if (c < 0x80) size = 1;
        else if (c < 0x800) size = 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) units = 2, size = 4;
        if (bytes + size > limit) break;
        bytes += size;
        i += units;
    }
    return i;
}

// Where to end a head of `text` that may go no further than `end`: after the
// last line break near it, else at the last character boundary.
qsizetype cutPoint(QStringView text, qsizetype end)
{
    for (qsizetype i = end; i > 0 && i > end - kLineWindow; --i)
        if (text[i - 1] == QLatin1Char('\n')) return i;
    // The finder looks at what follows `end` too, so a cluster is not split.
    const qsizetype from = std::max<qsizetype>(0, end - 256);
    const qsizetype to = std::min(text.size(), end + 64);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.sliced(from, to - from).toString());
    finder.setPosition(int(end - from));
    if (finder.isAtBoundary()) return end;
    const qsizetype back = finder.toPreviousBoundary();
    if (back > 0) return from + back;
    // One cluster longer than the window: a code point boundary is the best there is.
    return end > 0 && text[end - 1].isHighSurrogate() ? end - 1 : end;
}

}  // namespace

Head head(const QString& text, qsizetype limit)
{
    const qsizetype end = fitting(text, limit);
    if (end == text.size()) return {text, false};
    return {text.left(cutPoint(text, end)), true};
}

Files::Read<Head> headOfFile(const QString& path, qsizetype limit)
{
    const auto part = Files::part(path, 0, limit);
    if (part.isMissing()) return Files::Read<Head>::missing();
    if (part.isUnreadable()) return Files::Read<Head>::unreadable(part.reason());
    // A stateful decoder keeps a sequence cut at the end of the piece to itself.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(part->bytes);
    if (part->fileSize <= part->bytes.size()) return Files::Read<Head>::of({text, false});
    return Files::Read<Head>::of({text.left(cutPoint(text, text.size())), true});
}

}  // namespace Markdown
