/*
 * Strips Markdown line by line with an ordered table of patterns, built once on first use, while a
 * flag tracks whether the line is inside a code fence.
 */
#include "telegram/PlainText.h"

#include <QRegularExpression>
#include <QStringList>

namespace Telegram {

namespace {

// Unicode classes, so \w and \s know letters and spaces of every script.
QRegularExpression pattern(const char* text)
{
    return QRegularExpression(QString::fromUtf8(text), QRegularExpression::UseUnicodePropertiesOption);
}

}  // namespace

QString plainText(const QString& text)
{
    // The order matters. Bullets go before emphasis, so the star of "* a" isn't read as an opening
    // mark, and bold goes before single stars: "***a***" becomes "*a*", then "a".
    static const struct {
        QRegularExpression pattern;
        QString by;
    } rules[] = {
        {pattern(R"(^\s*#{1,6}\s*)"), QString()},
        {pattern(R"(^(\s*)[-*+]\s+)"), QStringLiteral("\\1\u2022 ")},
        {pattern(R"(\*\*([^*]+)\*\*)"), QStringLiteral("\\1")},
        {pattern(R"((?<![\w*])\*([^*\n]+)\*(?![\w*]))"), QStringLiteral("\\1")},
        {pattern(R"(\[([^\]]+)\]\(([^)]+)\))"), QStringLiteral("\\1 (\\2)")},
    };
    // "\r\n" is listed first so that it counts as one line end, not two.
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|[\n\v\f\r\u0085\u2028\u2029]"));
    static const QRegularExpression blankRuns(QStringLiteral("\n{3,}"));

    QStringList kept;
    bool inCode = false;
    for (QString line : text.split(lineEnds)) {
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            inCode = !inCode;
            continue;
        }
        if (!inCode) {
            for (const auto& rule : rules) line.replace(rule.pattern, rule.by);
            line.remove(u'`');
        }
        kept << line;
    }
    // Runs after the join, so blank lines inside code are cut as well.
    return kept.join(u'\n').replace(blankRuns, QStringLiteral("\n\n"));
}

}  // namespace Telegram
