/*
 * Cuts text at two scales for speech: split() gathers sentences into pieces, and clauses() cuts a
 * piece further at commas, semicolons and colons. Both build up one run of text and close it once
 * it is long enough. Neither keeps anything between calls.
 */
#include "voice/KokoroText.h"

#include "app/Flavor.h"
#include "base/Log.h"
#include "base/Text.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTextBoundaryFinder>

namespace {

// A piece is closed at this many characters while it is the first, and at the
// second figure after that: the first one starts speech quickly.
constexpr int firstPieceChars = 81;
constexpr int laterPieceChars = 401;
constexpr int clauseMinChars = 24;
constexpr int clauseMinWords = 3;

int wordCount(const QStringList& words)
{
    int n = 0;
    for (const QString& w : words)
        if (!w.isEmpty()) ++n;
    return n;
}

}  // namespace

QStringList KokoroText::split(const QString& text)
{
    QStringList pieces;
    QString current;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        const QString sentence = text.mid(start, end - start).trimmed();
        start = end;
        if (sentence.isEmpty()) continue;
        if (!current.isEmpty()) current += QLatin1Char(' ');
        current += sentence;
        // The length is tested after a whole sentence went in, so a sentence is never cut and a
        // piece may run over. Sentences of 50 and 40 characters join to 91, which closes a first
        // piece but not a later one.
        if (Text::graphemeCount(current) >= (pieces.isEmpty() ? firstPieceChars : laterPieceChars))
            pieces << std::exchange(current, QString());
    }
    if (!current.isEmpty()) pieces << current;
    return pieces;
}

QStringList KokoroText::clauses(const QString& text)
{
    QStringList out;
    QStringList words;  // of the clause being built, empty ones kept
    auto joined = [&] { return words.join(QLatin1Char(' ')); };
    for (const QString& word : text.split(QLatin1Char(' '))) {
        words << word;
        const bool stop = word.endsWith(QLatin1Char(',')) || word.endsWith(QLatin1Char(';')) || word.endsWith(QLatin1Char(':'));
        if (stop && wordCount(words) >= clauseMinWords && Text::graphemeCount(joined()) >= clauseMinChars) {
            out << joined();
            words.clear();
        }
    }
    const QString rest = joined();
    if (!rest.isEmpty()) {
        // A tail of one or two words joins the clause before it. "Once the rain has stopped, we
        // go" is cut after 26 characters, then "we go" is put back, leaving one clause.
        if (!out.isEmpty() && wordCount(words) <= 2)
            out.last() += QLatin1Char(' ') + rest;
        else
            out << rest;
    }
    if (out.isEmpty()) out << text;
    return out;
}
