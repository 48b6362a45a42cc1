/*
 * Turns Markdown into plain lines for a voice to read. plain() walks the text line by line, skips
 * fenced code, flattens table rows and strips marks, then passes what is left to spoken(), which
 * writes figures and units as words. Both rule lists are compiled once, at first use, and run from
 * top to bottom, each rule working on the output of the one before, so their order is part of the
 * result.
 */
#include "voice/VoiceText.h"

#include "base/Text.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace {

struct Rewrite {
    QRegularExpression pattern;
    QString with;  // \1, \2: the captured groups; a group that took no part adds nothing
};

QRegularExpression re(const char* pattern, bool ignoreCase = false)
{
    // With Unicode properties an accented letter counts as part of a word, so \b does not see a
    // word end beside it.
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ignoreCase) options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(QString::fromUtf8(pattern), options);
}

// In this order: cents before plain amounts; the k and m suffixes ride through
// as words and become "thousand" and "million" last; decimals left by the units
// are read with "point".
const QList<Rewrite>& rewrites()
{
    // "$1.5M" shows the chain: the amount rule gives "1.5 M dollars", the decimal rule "1 point 5
    // M dollars", and the last rule "1 point 5 million dollars". "$3.50" is taken earlier by the
    // cents rule and becomes "3 dollars and 50 cents".
    static const QList<Rewrite> list{
        {re(R"((\d)\s*[–-]\s*(\d))"), QStringLiteral("\\1 to \\2")},
        {re(R"(\$\s?(\d[\d,]*)\.(\d{2})\b)"), QStringLiteral("\\1 dollars and \\2 cents")},
        {re(R"(\$\s?(\d[\d,]*(?:\.\d+)?)(?:\s*([kKmM])\b)?)"), QStringLiteral("\\1 \\2 dollars")},
        {re(R"((\d+)\s*%)"), QStringLiteral("\\1 percent")},
        {re(R"((\d+)\s*°\s*([FC])?)"), QStringLiteral("\\1 degrees")},
        {re(R"(\b(\d+(?:\.\d+)?)\s*mi\b)"), QStringLiteral("\\1 miles")},
        {re(R"(\b(\d+(?:\.\d+)?)\s*km\b)"), QStringLiteral("\\1 kilometers")},
        {re(R"(\b(\d+(?:\.\d+)?)\s*ft\b)"), QStringLiteral("\\1 feet")},
        {re(R"(\b(\d+(?:\.\d+)?)\s*(min)\b)"), QStringLiteral("\\1 minutes")},
        {re(R"(\b(\d+)\s*(hr|hrs)\b)"), QStringLiteral("\\1 hours")},
        {re(R"(\be\.g\.)"), QStringLiteral("for example")},
        {re(R"(\bi\.e\.)"), QStringLiteral("that is")},
        {re(R"(\bvs\.?\b)"), QStringLiteral("versus")},
        {re(R"(&)"), QStringLiteral(" and ")},
        {re(R"(\b(\d+)\.(\d+)\b)"), QStringLiteral("\\1 point \\2")},
        {re(R"(\bk dollars)", true), QStringLiteral("thousand dollars")},
        {re(R"(\bm dollars)", true), QStringLiteral("million dollars")},
    };
    return list;
}

const QList<Rewrite>& markRemovals()
{
    // Links go before bare addresses: the address pattern runs to the next blank, so it would
    // swallow a link's closing bracket and leave "[docs](" to be read out.
    static const QList<Rewrite> list{
        {re(R"(\[([^\]]+)\]\([^)]+\))"), QStringLiteral("\\1")},
        {re(R"(https?://\S+)"), QString()},
        {re(R"(^[#>\-*+]+\s*)"), QString()},
        {re(R"([*_`])"), QString()},
    };
    return list;
}

// A table row's cells joined for speech, or nothing for a header rule.
std::optional<QString> tableRow(const QString& line)
{
    QString inner = line;
    while (inner.startsWith(QLatin1Char('|'))) inner.remove(0, 1);
    while (inner.endsWith(QLatin1Char('|'))) inner.chop(1);
    QStringList cells = inner.split(QLatin1Char('|'));
    // Stays true while the cells hold nothing but dashes, colons and spaces, as in "|---|:-:|"; a
    // row of empty cells is therefore dropped too. "| a | b |" comes out as "a, b." with a full
    // stop to end the phrase.
    bool rule = true;
    for (QString& cell : cells) {
        cell = Text::trimBlanks(cell);
        for (const QChar c : cell)
            if (c != QLatin1Char('-') && c != QLatin1Char(':') && c != QLatin1Char(' ')) rule = false;
    }
    if (rule) return std::nullopt;
    return cells.join(QStringLiteral(", ")) + QLatin1Char('.');
}

}  // namespace

QString VoiceText::spoken(const QString& line)
{
    QString text = line;
    // An amount without a suffix leaves a gap where the second group was: "$20" becomes "20
    // dollars", which the replacement below closes up.
    for (const Rewrite& r : rewrites()) text.replace(r.pattern, r.with);
    // One pass, not repeated: three spaces in a row become two.
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text;
}

QString VoiceText::plain(const QString& text)
{
    QStringList kept;
    bool inCode = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        QString line = Text::trimBlanks(raw);
        if (line.startsWith(QStringLiteral("```"))) {
            // The fence line itself is dropped, with any language name on it. A fence left open
            // drops the rest of the text.
            inCode = !inCode;
            continue;
        }
        if (inCode || line.isEmpty()) continue;
        if (line.startsWith(QLatin1Char('|'))) {
            const auto row = tableRow(line);
            if (!row) continue;
            line = *row;
        }
        for (const Rewrite& r : markRemovals()) line.replace(r.pattern, r.with);
        // A line that was only an address or marks is empty by now and leaves no blank line
        // behind.
        if (Text::trimBlanks(line).isEmpty()) continue;
        kept << spoken(line);
    }
    return kept.join(QLatin1Char('\n'));
}
