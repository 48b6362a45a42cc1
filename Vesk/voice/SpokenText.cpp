#include "voice/SpokenText.h"

#include "base/Text.h"

#include <QStringList>

namespace {

// Scans go by what the user sees as one character.
struct Cluster {
    QString text;
    qsizetype end;  // index just after it
};

QList<Cluster> clusters(QStringView text)
{
    QList<Cluster> list;
    qsizetype at = 0;
    for (const QString& g : Text::graphemes(text.toString())) {
        at += g.size();
        list.append({g, at});
    }
    return list;
}

bool isWhite(const QString& cluster)
{
    return !cluster.isEmpty() && cluster.front().isSpace();
}

bool isOneOf(const QString& cluster, QLatin1String marks)
{
    return cluster.size() == 1 && marks.contains(cluster.front());
}

QString trimmed(QStringView text)
{
    return text.trimmed().toString();  // any white space, line breaks too
}

}  // namespace

std::optional<qsizetype> SpokenText::phraseEnd(QStringView text)
{
    const QList<Cluster> cs = clusters(text);
    int words = 0;
    for (int i = 0; i < cs.size(); ++i) {
        const QString& c = cs[i].text;
        if (isWhite(c) && i > 0 && !isWhite(cs[i - 1].text)) ++words;
        if (isOneOf(c, QLatin1String(",;:")) && words >= 2 && i + 1 < cs.size() && isWhite(cs[i + 1].text)) return cs[i].end;
        if (isOneOf(c, QLatin1String(".!?"))) return std::nullopt;  // a sentence ends first
    }
    return std::nullopt;
}

std::optional<qsizetype> SpokenText::sentenceEnd(QStringView text)
{
    const QList<Cluster> cs = clusters(text);
    for (int i = 0; i < cs.size(); ++i) {
        const QString& c = cs[i].text;
        if (c.contains(QLatin1Char('\n'))) return cs[i].end;
        if (isOneOf(c, QLatin1String(".!?"))) {
            if (i + 1 == cs.size()) return std::nullopt;  // more may follow: "3." of "3.5"
            if (isWhite(cs[i + 1].text)) return cs[i].end;
        }
    }
    return std::nullopt;
}

void SpokenText::flush(bool final, const HandOver& handOver)
{
    if (!turn) return;
    if (muted) {
        text.clear();
        return;
    }
    const auto give = [&](const QString& piece) {
        if (handOver) handOver(piece, turn.value_or(QString()));
    };
    if (firstPhrase && !spokeFirst) {
        if (const auto end = phraseEnd(text)) {
            const QString piece = trimmed(QStringView(text).left(*end));
            text.remove(0, *end);
            if (!piece.isEmpty()) {
                spokeFirst = true;
                give(piece);
                if (muted || !turn) return;
            }
        }
    }
    while (const auto end = sentenceEnd(text)) {
        const QString piece = trimmed(QStringView(text).left(*end));
        text.remove(0, *end);
        if (piece.isEmpty()) continue;
        spokeFirst = true;
        give(piece);
        if (muted || !turn) return;
    }
    if (final) {
        const QString rest = trimmed(text);
        text.clear();
        if (!rest.isEmpty()) give(rest);
    }
}
