/*
 * Decides which act finishes a step, from the answer's action word if it is a known one and
 * otherwise from how the instruction begins. Typing steps get a second look for a phrase that asks
 * for Return as well.
 */
#include "guide/GuideStep.h"

#include <QStringList>

namespace {

// Spaces and tabs only: a line break belongs to the words.
QString trimBlanks(const QString& text)
{
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == QLatin1Char(' ') || text[from] == QLatin1Char('\t'))) ++from;
    while (to > from && (text[to - 1] == QLatin1Char(' ') || text[to - 1] == QLatin1Char('\t'))) --to;
    return text.mid(from, to - from);
}

bool startsWithAny(const QString& w, std::initializer_list<const char*> heads)
{
    for (const char* head : heads)
        if (w.startsWith(QLatin1String(head))) return true;
    return false;
}

std::pair<GuideStep::Kind, bool> typing(const QString& w)
{
    static const QStringList returns{QStringLiteral("press enter"), QStringLiteral("press return"), QStringLiteral("hit enter"),
                                     QStringLiteral("hit return"),  QStringLiteral("then enter"),   QStringLiteral("and enter")};
    // The phrase may stand anywhere in the words, which must already be in lower case: "type:
    // nearest cafe to me, then press enter" gives true.
    for (const QString& r : returns)
        if (w.contains(r)) return {GuideStep::Kind::type, true};
    return {GuideStep::Kind::type, false};
}

}  // namespace

std::pair<GuideStep::Kind, bool> GuideStep::kindOf(const QString& say, const std::optional<QString>& given)
{
    const QString w = trimBlanks(say.toLower());
    // A known action word beats the instruction, so "Search box" with "click" is a click. A
    // missing or unknown word matches none of these three and leaves the choice to the words.
    if (given == QLatin1String("click")) return {Kind::click, false};
    if (given == QLatin1String("enter")) return {Kind::enter, false};
    if (given == QLatin1String("type")) return typing(w);
    if (startsWithAny(w, {"press enter", "press return", "hit enter"})) return {Kind::enter, false};
    // "enter" alone is the key, while "enter " with something after it, as in "enter your email",
    // is typing. The blank in the head below keeps the two apart.
    if (w == QLatin1String("enter")) return {Kind::enter, false};
    if (startsWithAny(w, {"type", "enter ", "paste"})) return typing(w);
    return {Kind::click, false};
}

QString GuideStep::word(Kind kind)
{
    switch (kind) {
    case Kind::click: return QStringLiteral("click");
    case Kind::type: return QStringLiteral("type");
    case Kind::enter: return QStringLiteral("enter");
    }
    return {};
}
