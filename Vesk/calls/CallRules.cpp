/*
 * Stateless rules for a voice call, worked out from plain strings and numbers. The words so far go
 * through midThought to pause, which sets how much quiet ends the turn, while hear takes one level
 * at a time and keeps its memory in the caller's Levels. The greeting is built from a salutation,
 * an introduction and a question; replies are searched for a pass, an end marker or an @name.
 */
#include "calls/CallRules.h"

#include "base/Text.h"
#include "phone/PhoneTalk.h"

#include <algorithm>
#include <cmath>

namespace CallRules {

// Entries must be lower-case, because midThought looks up a lower-cased word.
const QStringList& openWords()
{
    static const QStringList words{"and", "but", "so", "or", "because", "then", "um", "uh", "like", "the", "a", "an",
                                   "to", "of", "with", "that", "if", "when", "which", "my", "i'm", "is", "was", "for"};
    return words;
}

bool midThought(const QString& text)
{
    const QString lower = text.toLower();
    if (lower.endsWith(QLatin1Char(',')) || lower.endsWith(QStringLiteral("...")) || lower.endsWith(QChar(0x2026))
        || lower.endsWith(QLatin1Char('-')))
        return true;
    QString last;
    QString word;
    for (const QChar c : lower) {
        if (c.isLetterOrNumber() || c == QLatin1Char('\'')) {
            word += c;
        } else if (!word.isEmpty()) {
            last = word;
            word.clear();
        }
    }
    if (!word.isEmpty()) last = word;
    return !last.isEmpty() && openWords().contains(last);
}

double pause(const QString& text)
{
    const QString t = text.trimmed();
    // Has to come before the full stop check, or "well..." would end the turn after 0.6 s instead
    // of 2.0.
    if (midThought(t)) return 2.0;
    if (t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char('?')) || t.endsWith(QLatin1Char('!'))) return 0.6;
    return 0.9;
}

int wordCount(const QString& text)
{
    return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

// The floor drops at once to a quieter level but climbs by only 0.5% of the gap, so speech hardly
// lifts it. From a floor of 0.02, a level of 0.1 moves it to 0.0204 and the threshold to 0.0612,
// which makes it sound; a level of 0.05 stays below.
bool hear(Levels& l, float x)
{
    if (x < l.floor)
        l.floor = x;
    else
        l.floor = 0.995f * l.floor + 0.005f * x;
    const float threshold = std::max(3.0f * l.floor, 0.006f);
    const bool sound = x > threshold;
    if (sound) l.peak = std::max(l.peak, x);
    l.yourLevel = 0.6f * l.yourLevel + 0.4f * std::min(x / 0.08f, 1.0f);
    return sound;
}

namespace {

bool isTrimmed(QChar c)
{
    return c.isSpace() || c.isPunct();
}

}  // namespace

// Half of "Hello there, friend" is 9 of 19 graphemes, "Hello the"; the next one is a letter, so
// the cut goes back to the space and leaves "Hello". Counting graphemes keeps a combined character
// whole.
QString trim(const QString& text, double fraction)
{
    if (!(fraction >= 0)) fraction = 0;  // also NaN
    if (fraction >= 0.999) return text.trimmed();
    const QStringList chars = Text::graphemes(text);
    const auto n = qsizetype(std::floor(fraction * double(chars.size())));
    QString taken;
    for (qsizetype i = 0; i < n; ++i) taken += chars.at(i);
    if (n < chars.size() && !chars.at(n).trimmed().isEmpty()) {
        // The cut falls inside a word: drop the partial word, unless it is all there is.
        qsizetype space = -1;
        for (qsizetype i = taken.size() - 1; i >= 0; --i)
            if (taken.at(i).isSpace()) {
                space = i;
                break;
            }
        if (space >= 0) taken.truncate(space);
    }
    qsizetype from = 0;
    qsizetype to = taken.size();
    while (from < to && isTrimmed(taken.at(from))) ++from;
    while (to > from && isTrimmed(taken.at(to - 1))) --to;
    return taken.mid(from, to - from);
}

QStringList openingQuestions(int hour)
{
    return {QStringLiteral("what's up?"), QStringLiteral("how's it going?"), QStringLiteral("what's on your mind?"),
            QStringLiteral("what can I do for you?"), PhoneTalk::hourQuestion(hour)};
}

QString salutation(bool hey, const QString& fullName)
{
    const QString first = fullName.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    QString s = hey ? QStringLiteral("Hey") : QStringLiteral("Hi");
    if (!first.isEmpty()) s += QLatin1Char(' ') + first;
    return s;
}

// The leading space is needed because greeting adds none after its comma: "Hi Ann" and " Bob
// here," become "Hi Ann, Bob here, what's up?".
QString introduction(const QString& name)
{
    return QLatin1Char(' ') + name.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" here,");
}

QString groupIntroduction(const QString& host, const QStringList& others)
{
    QString list;
    if (others.size() >= 2)
        list = others.mid(0, others.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + others.last();
    else if (others.size() == 1)
        list = others.first();
    return QLatin1Char(' ') + host + QStringLiteral(" here, with ") + list + QLatin1Char('.');
}

QString greeting(const QString& salutation, const QString& introduction, const QString& question)
{
    return salutation + QLatin1Char(',') + introduction + QLatin1Char(' ') + question;
}

// With voices a, b, c and b in use, position 3 picks from a and c: 3 % 2 is 1, so c. A negative
// position counts as 0.
QString rotatedVoice(const QStringList& voices, const QString& inUse, int position)
{
    QStringList candidates = voices;
    candidates.removeAll(inUse);
    if (candidates.isEmpty()) return inUse;
    return candidates.at(std::max(position, 0) % candidates.size());
}

QString trimHorizontal(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text.at(from))) ++from;
    while (to > from && blank(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

bool passes(const QString& text)
{
    return text.trimmed().toLower().startsWith(QStringLiteral("[pass]"));
}

bool takeEndMark(QString& phrase)
{
    if (!phrase.contains(PhoneTalk::endMark())) return false;
    phrase.remove(PhoneTalk::endMark());
    phrase = trimHorizontal(phrase);
    return true;
}

bool addresses(const QString& reply, const QString& name)
{
    if (name.isEmpty()) return false;
    const QString wanted = QLatin1Char('@') + name;
    // Goes on past a longer name: in "@alice, @al?" the first hit for "al" is followed by "i", the
    // second by "?", which counts. The comparison is case-sensitive.
    for (qsizetype at = reply.indexOf(wanted); at >= 0; at = reply.indexOf(wanted, at + 1)) {
        const qsizetype after = at + wanted.size();
        if (after >= reply.size() || !reply.at(after).isLetterOrNumber()) return true;
    }
    return false;
}

}  // namespace CallRules
