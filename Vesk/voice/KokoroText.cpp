// Kokoro's static side: its folder, the known and installed voices, labels, and
// the text cutters that decide how soon speech starts.
#include "voice/Kokoro.h"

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

QString Kokoro::home()
{
    return Flavor::data() + QStringLiteral("/voices/kokoro");
}

const QList<std::pair<QString, QString>>& Kokoro::keep()
{
    static const QList<std::pair<QString, QString>> table = [] {
        QList<std::pair<QString, QString>> t;
        for (const char* name : {"af_heart", "af_aoede", "af_bella", "am_michael", "am_fenrir", "am_puck", "bf_emma",
                                 "bf_isabella", "bm_lewis", "bm_fable"}) {
            const QString n = QString::fromLatin1(name);
            t.append({n, label(n)});
        }
        return t;
    }();
    return table;
}

QStringList Kokoro::voices()
{
    QSet<QString> installed;
    const QDir folder(home() + QStringLiteral("/voices"));
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.endsWith(QLatin1String(".bin"))) installed.insert(entry.chopped(4));
    }
    QStringList out;
    for (const auto& [name, label] : keep())
        if (installed.contains(name)) out << name;
    return out;
}

std::optional<QString> Kokoro::voiceFor(const QString& chosen)
{
    const QStringList installed = voices();
    if (installed.contains(chosen)) return chosen;
    if (!installed.isEmpty()) {
        Log::line(QStringLiteral("kokoro: voice ") + chosen + QStringLiteral(" is not installed, speaking with ")
                  + installed.first());
        return installed.first();
    }
    Log::line(QStringLiteral("kokoro: voice ") + chosen + QStringLiteral(" is not installed, speaking with the system voice"));
    return std::nullopt;
}

QString Kokoro::label(const QString& name)
{
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    if (cut < 0) return name;
    const QString kind = name.left(cut);
    if (Text::graphemeCount(kind) != 2) return name;
    const QStringList letters = Text::graphemes(kind);
    const QString who = Text::capitalizeWords(name.mid(cut + 1).toLower());
    return who + QStringLiteral(", ")
           + (letters.at(0) == QLatin1String("b") ? QStringLiteral("British") : QStringLiteral("American"))
           + QLatin1Char(' ') + (letters.at(1) == QLatin1String("m") ? QStringLiteral("male") : QStringLiteral("female"));
}

QStringList Kokoro::split(const QString& text)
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
        if (Text::graphemeCount(current) >= (pieces.isEmpty() ? firstPieceChars : laterPieceChars))
            pieces << std::exchange(current, QString());
    }
    if (!current.isEmpty()) pieces << current;
    return pieces;
}

QStringList Kokoro::clauses(const QString& text)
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
        if (!out.isEmpty() && wordCount(words) <= 2)
            out.last() += QLatin1Char(' ') + rest;
        else
            out << rest;
    }
    if (out.isEmpty()) out << text;
    return out;
}
