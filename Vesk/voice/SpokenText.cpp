#include "voice/SpokenText.h"

#include <QTextBoundaryFinder>

#include <algorithm>

// Scans go by what the user sees as one character (a grapheme cluster). The
// characters are told apart once for the text that came since the last flush,
// not again for the whole rest at every piece cut from it.
class SpokenText::Clusters {
public:
    // `from` starts a character that can be told apart without what comes before it.
    Clusters(QStringView text, qsizetype from)
        : m_size(text.size()), m_from(from), m_finder(QTextBoundaryFinder::Grapheme, text.data() + from, text.size() - from)
    {
    }

    // The end of the character that starts at `at`.
    qsizetype endOf(qsizetype at)
    {
        m_finder.setPosition(at - m_from);
        const qsizetype next = m_finder.toNextBoundary();
        return next < 0 ? m_size : m_from + next;
    }

private:
    qsizetype m_size;
    qsizetype m_from;
    QTextBoundaryFinder m_finder;
};

namespace {

bool isWhite(QStringView text, qsizetype at)
{
    return text.at(at).isSpace();
}

bool isOneOf(QStringView text, qsizetype at, qsizetype end, QLatin1String marks)
{
    return end - at == 1 && marks.contains(text.at(at));
}

// A regional indicator (half of a flag) at `at`; also a lone high surrogate
// at the end, whose other half may still come.
bool mayBeRegional(QStringView text, qsizetype at)
{
    if (at >= text.size() || !text.at(at).isHighSurrogate()) return false;
    if (at + 1 == text.size()) return true;
    return QChar::surrogateToUcs4(text.at(at), text.at(at + 1)) - 0x1F1E6u < 26;
}

bool regionalBefore(QStringView text, qsizetype at)
{
    return at >= 2 && text.at(at - 2).isHighSurrogate() && text.at(at - 1).isLowSurrogate() &&
           QChar::surrogateToUcs4(text.at(at - 2), text.at(at - 1)) - 0x1F1E6u < 26;
}

// Whether the character starting at `at` is cut the same when the characters
// are told apart from `at` on as from `front` on. Qt carries one thing across
// a character's start: a flag's first half right after an emoji is not paired.
bool freshAt(QStringView text, qsizetype front, qsizetype at)
{
    return at == front || text.at(at - 1).unicode() < 0x80 || !mayBeRegional(text, at) || regionalBefore(text, at);
}

// Where the settled characters end: a character ending here or later may
// still grow. A lone high surrogate at the end may yet become an accent of the
// character before it.
qsizetype settledEnd(QStringView text)
{
    return !text.isEmpty() && text.back().isHighSurrogate() ? text.size() - 1 : text.size();
}

QString trimmed(QStringView text)
{
    return text.trimmed().toString();  // any white space, line breaks too
}

}  // namespace

std::optional<qsizetype> SpokenText::phraseScan(QStringView text, qsizetype front, Clusters& clusters, Scan& scan)
{
    const qsizetype settled = settledEnd(text);
    qsizetype at = scan.at;
    while (at < text.size()) {
        const qsizetype end = clusters.endOf(at);
        if (freshAt(text, front, at)) scan.fresh = at;
        // The last character may still grow, and a mark needs the one after it.
        if (end >= settled) break;
        const bool white = isWhite(text, at);
        if (white && scan.afterWord) ++scan.words;
        if (isOneOf(text, at, end, QLatin1String(",;:")) && scan.words >= 2 && isWhite(text, end)) return end;
        if (isOneOf(text, at, end, QLatin1String(".!?"))) {
            scan.stopped = true;  // a sentence ends first
            return std::nullopt;
        }
        scan.afterWord = !white;
        at = end;
    }
    scan.at = at;
    return std::nullopt;
}

std::optional<qsizetype> SpokenText::sentenceScan(QStringView text, qsizetype front, Clusters& clusters, Scan& scan)
{
    const qsizetype settled = settledEnd(text);
    qsizetype at = scan.at;
    while (at < text.size()) {
        const qsizetype end = clusters.endOf(at);
        if (freshAt(text, front, at)) scan.fresh = at;
        // A line feed ends its character: nothing that follows joins it.
        if (text.sliced(at, end - at).contains(QLatin1Char('\n'))) return end;
        if (end >= settled) break;  // more may follow: "3." of "3.5", an accent
        if (isOneOf(text, at, end, QLatin1String(".!?")) && isWhite(text, end)) return end;
        at = end;
    }
    scan.at = at;
    return std::nullopt;
}

std::optional<qsizetype> SpokenText::phraseEnd(QStringView text)
{
    Clusters clusters(text, 0);
    Scan scan;
    return phraseScan(text, 0, clusters, scan);
}

std::optional<qsizetype> SpokenText::sentenceEnd(QStringView text)
{
    Clusters clusters(text, 0);
    Scan scan;
    return sentenceScan(text, 0, clusters, scan);
}

void SpokenText::append(QStringView more)
{
    m_text += more;
    ++m_changes;
}

void SpokenText::clear()
{
    m_text.clear();
    m_front = 0;
    m_phrase = {};
    m_sentence = {};
    ++m_changes;
}

void SpokenText::cut(qsizetype end)
{
    m_front = end;
    // Both scans go on from the cut; the phrase counts its words afresh.
    m_sentence = {end, end};
    m_phrase = {end, end};
}

void SpokenText::compact()
{
    if (m_front == 0) return;
    if (m_front == m_text.size()) {
        m_text.clear();
    } else {
        // Only once the handed-over part outweighs the rest, so each character moves a bounded number of times.
        if (m_front * 2 < m_text.size()) return;
        m_text.remove(0, m_front);
    }
    for (Scan* scan : {&m_phrase, &m_sentence}) {
        scan->at -= m_front;
        scan->fresh -= m_front;
    }
    m_front = 0;
}

void SpokenText::flush(bool final, const HandOver& handOver)
{
    if (!turn) return;
    if (muted) {
        clear();
        return;
    }
    const quint64 changes = m_changes;
    // False once the hand-over has cut the turn off or changed the text.
    const auto give = [&](const QString& piece) {
        if (handOver) handOver(piece, turn.value_or(QString()));
        return !muted && turn && m_changes == changes;
    };
    const bool phrase = firstPhrase && !spokeFirst && !m_phrase.stopped;
    Clusters clusters(m_text, phrase ? std::min(m_phrase.fresh, m_sentence.fresh) : m_sentence.fresh);
    if (phrase) {
        if (const auto end = phraseScan(m_text, m_front, clusters, m_phrase)) {
            const QString piece = trimmed(QStringView(m_text).sliced(m_front, *end - m_front));
            cut(*end);
            if (!piece.isEmpty()) {
                spokeFirst = true;
                if (!give(piece)) return;
            }
        }
    }
    while (const auto end = sentenceScan(m_text, m_front, clusters, m_sentence)) {
        const QString piece = trimmed(QStringView(m_text).sliced(m_front, *end - m_front));
        cut(*end);
        if (piece.isEmpty()) continue;
        spokeFirst = true;
        if (!give(piece)) return;
    }
    if (final) {
        const QString rest = trimmed(QStringView(m_text).sliced(m_front));
        clear();
        if (!rest.isEmpty()) give(rest);
        return;
    }
    compact();
}
