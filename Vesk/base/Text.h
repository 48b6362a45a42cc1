#pragma once
#include <QString>
#include <QStringList>

// Counts and cuts by what the user sees as one character (grapheme clusters),
// so an emoji or a letter with a combining accent is never split.
namespace Text {

int graphemeCount(const QString& text);
QString graphemeCut(const QString& text, int count);  // the first `count` characters
QString graphemeTail(const QString& text, int count); // the last `count` characters
QString firstCharacter(const QString& text);          // empty for empty text
QStringList graphemes(const QString& text);
// "1 report", "2 reports": the count with the noun that agrees with it.
QString counted(qint64 count, const QString& one, const QString& many);
// Upper-cases the first character of every word, leaving the rest as it is.
QString capitalizeWords(const QString& text);

// Lower-cased runs of letters, digits and marks joined by "-", everything else
// dropped: "Café News!" is "café-news". Empty when the text has none.
QString slug(const QString& text);

// Spaces and tabs: a tab or any Unicode space separator, never a line break.
bool isBlank(QChar c);
// The text without the spaces and tabs at either end; line breaks stay.
QString trimBlanks(QStringView text);

}  // namespace Text
