/*
 * Finds "@name" in styled text and puts the bare name in its place. styled() joins the runs into
 * plain text, matches it against one pattern built from all listed names, and splices a new run in
 * for each match, so a mention is found even where it crosses from one format into another.
 * yours() supplies names for the user that a caller can list.
 */
#include "app/Mentions.h"

#include "base/Text.h"
#include "platform/UserAccount.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

namespace Mentions {
namespace {

// What may follow "@" for these names: each name, and the first word of a
// longer name when that word has at least three characters. Longest first, so
// the alternation prefers "Ann Lee" over "Ann".
QStringList forms(const QStringList& names)
{
    QStringList out;
    for (const QString& raw : names) {
        const QString name = Text::trimBlanks(raw);
        if (name.isEmpty()) continue;
        if (!out.contains(name)) out << name;
        const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!words.isEmpty()) {
            const QString& first = words.first();
            // "Ann Lee" adds "Ann", but "Al Lee" does not add "Al", as so short a word would match
            // too easily. The size test skips names of a single word.
            if (Text::graphemeCount(first) >= 3 && first.size() < name.size() && !out.contains(first)) out << first;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        return Text::graphemeCount(a) > Text::graphemeCount(b);
    });
    return out;
}

// The look-arounds refuse a letter or digit on either side, so "bob@ann" and "@Anna" do not
// mention Ann. In "@Ann Leeds" the form "Ann Lee" fails on the "d", and the shorter "Ann" matches
// instead. No forms means no pattern, since an empty group would match a lone "@".
std::optional<QRegularExpression> pattern(const QStringList& forms)
{
    if (forms.isEmpty()) return std::nullopt;
    QStringList escaped;
    escaped.reserve(forms.size());
    for (const QString& form : forms) escaped << QRegularExpression::escape(form);
    QRegularExpression re(QStringLiteral("(?<![\\p{L}\\p{N}])@(") + escaped.join(QLatin1Char('|'))
                              + QStringLiteral(")(?![\\p{L}\\p{N}])"),
                          QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    if (!re.isValid()) return std::nullopt;
    return re;
}

// Replaces the characters [start, start + length) of the runs' joined text by one run.
StyledText replaced(const StyledText& text, qsizetype start, qsizetype length, const StyledRun& with)
{
    // Runs outside the range are copied, and those that overlap it keep only their parts outside.
    // With "Hi @A" plain and "nn!" bold, start 3 and length 4 give "Hi ", the new run, and "!"
    // still bold.
    const qsizetype end = start + length;
    StyledText out;
    out.reserve(text.size() + 2);
    qsizetype at = 0;
    bool inserted = false;
    for (const StyledRun& run : text) {
        const qsizetype runStart = at, runEnd = at + run.text.size();
        at = runEnd;
        if (runEnd <= start || runStart >= end) {
            if (runStart >= end && !inserted) { out << with; inserted = true; }
            if (!run.text.isEmpty()) out << run;
            continue;
        }
        if (runStart < start) out << StyledRun{run.text.left(start - runStart), run.format};
        if (!inserted) { out << with; inserted = true; }
        if (runEnd > end) out << StyledRun{run.text.mid(end - runStart), run.format};
    }
    if (!inserted) out << with;
    return out;
}

}  // namespace

// Reads the palette on each call, so text styled earlier keeps the colour of its time.
QTextCharFormat format()
{
    QTextCharFormat f;
    f.setForeground(QGuiApplication::palette().color(QPalette::Highlight));
    f.setFontWeight(QFont::DemiBold);
    return f;
}

StyledText styled(const StyledText& text, const Names& names)
{
    if (names.others.isEmpty() && names.me.isEmpty()) return text;
    const QString plain = Styled::plain(text);
    if (!plain.contains(QLatin1Char('@'))) return text;
    const std::optional<QRegularExpression> re = pattern(forms(names.others + names.me));
    if (!re) return text;

    QList<QRegularExpressionMatch> matches;
    for (auto it = re->globalMatch(plain); it.hasNext();) matches << it.next();
    if (matches.isEmpty()) return text;

    const QTextCharFormat mention = format();
    StyledText out = text;
    // Works from the last match to the first: positions come from the original text and each
    // replacement drops the "@", so going forward would shift the matches still to come.
    for (auto it = matches.crbegin(); it != matches.crend(); ++it) {
        const QRegularExpressionMatch& m = *it;
        if (m.capturedStart(0) < 0 || m.capturedStart(1) < 0) continue;
        out = replaced(out, m.capturedStart(0), m.capturedLength(0), StyledRun{m.captured(1), mention});
    }
    return out;
}

// "Ann Lee" gives "Ann Lee" and "Ann"; a single word gives just itself.
QStringList yours(const QString& fullName)
{
    const QString full = Text::trimBlanks(fullName);
    if (full.isEmpty()) return {};
    QStringList out{full};
    const QString first = full.section(QLatin1Char(' '), 0, 0);
    if (!first.isEmpty() && first != full) out << first;
    return out;
}

QString fullUserName()
{
    return UserAccount::shared().fullName();
}

QStringList yours()
{
    return yours(fullUserName());
}

}  // namespace Mentions
