#include "phone/PhoneTalk.h"

#include <QSet>
#include <QStringList>

namespace PhoneTalk {
namespace {

QStringList words(const QString& text)
{
    QStringList out;
    QString word;
    for (const QChar c : text.toLower()) {
        if (c.isLetterOrNumber()) {
            word += c;
        } else if (!word.isEmpty()) {
            out << word;
            word.clear();
        }
    }
    if (!word.isEmpty()) out << word;
    return out;
}

}  // namespace

QString hourQuestion(int hour)
{
    if (hour < 5) return QStringLiteral("you're up late. What's going on?");
    if (hour < 12) return QStringLiteral("good morning. What's up?");
    if (hour < 18) return QStringLiteral("how's your afternoon?");
    return QStringLiteral("how was your day?");
}

QString endMark()
{
    return QStringLiteral("[[END_CALL]]");
}

bool isEcho(const QString& heard, const QString& said)
{
    const QStringList heardWords = words(heard);
    const QStringList saidWords = words(said);
    if (heardWords.isEmpty() || saidWords.isEmpty()) return false;
    const QSet<QString> known(saidWords.begin(), saidWords.end());
    qsizetype found = 0;
    for (const QString& w : heardWords)
        if (known.contains(w)) ++found;
    // 60 % in whole numbers, so 3 of 5 counts and no rounding decides it.
    return found * 10 >= heardWords.size() * 6;
}

}  // namespace PhoneTalk
