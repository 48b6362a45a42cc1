/*
 * Finds grapheme boundaries with QTextBoundaryFinder and cuts or counts text at them, alongside
 * helpers for words, blanks and slugs. Boundaries are UTF-16 offsets, so one visible character may
 * span several units, and the grapheme cuts use offsets the finder reported. No state is kept
 * between calls, and the input text is left unchanged.
 */
#include "base/Text.h"

#include <QTextBoundaryFinder>

namespace Text {

QStringList graphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start) out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

int graphemeCount(const QString& text)
{
    if (text.isEmpty()) return 0;
    int count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype last = 0;
    while (finder.toNextBoundary() != -1) {
        if (finder.position() > last) ++count;
        last = finder.position();
    }
    return count;
}

QString graphemeCut(const QString& text, int count)
{
    if (count <= 0) return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    qsizetype last = 0;
    while (finder.toNextBoundary() != -1) {
        if (finder.position() > last) ++seen;
        last = finder.position();
        // For "e", U+0301, "x" and a count of 1, the first boundary is offset 2, so the accent
        // stays with its letter.
        if (seen == count) return text.left(last);
    }
    return text;
}

QString graphemeTail(const QString& text, int count)
{
    if (count <= 0) return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    int seen = 0;
    while (seen < count && finder.toPreviousBoundary() > 0) ++seen;
    // Reaching offset 0 ends the loop uncounted. For "abc" and 3 the counted stops are 2 and 1, so
    // the whole text is returned; for 2 the finder rests at 1, giving "bc".
    if (seen < count) return text;
    return text.mid(finder.position());
}

QString firstCharacter(const QString& text)
{
    return graphemeCut(text, 1);
}

QString counted(qint64 count, const QString& one, const QString& many)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 || count == -1 ? one : many);
}

QString capitalizeWords(const QString& text)
{
    QString out = text;
    bool atWordStart = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isSpace()) {
            atWordStart = true;
        } else if (atWordStart) {
            atWordStart = false;
            if (c.isHighSurrogate() && i + 1 < out.size()) {
                const char32_t cp = QChar::surrogateToUcs4(c, out.at(i + 1));
                const QString up = QString::fromUcs4(&cp, 1).toUpper();
                // Replaced only while the result is still one surrogate pair, so the step below
                // skips exactly its low half.
                if (up.size() == 2) { out.replace(i, 2, up); }
                ++i;
            } else {
                const QString up = QString(c).toUpper();
                out.replace(i, 1, up);
                // Upper-casing can lengthen the text: "ß" becomes "SS", and the index must skip
                // the added letter.
                i += up.size() - 1;
            }
        }
    }
    return out;
}

bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimBlanks(QStringView text)
{
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text.at(start))) ++start;
    while (end > start && isBlank(text.at(end - 1))) --end;
    return text.mid(start, end - start).toString();
}

QString slug(const QString& text)
{
    QStringList pieces;
    QString piece;
    // By code point: a letter outside the basic plane is one letter, not two halves.
    for (const char32_t c : text.toLower().toUcs4()) {
        // Marks count as part of a word, otherwise a combining accent would split it in two.
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c)) {
            piece += QString::fromUcs4(&c, 1);
        } else if (!piece.isEmpty()) {
            pieces << piece;
            piece.clear();
        }
    }
    // A run that reaches the end of the text has no separator after it to store it.
    if (!piece.isEmpty()) pieces << piece;
    return pieces.join(QLatin1Char('-'));
}

}  // namespace Text
