/*
 * Builds the wording of a phone call with functions that keep no state. The prompt and the notes
 * come back as fixed text, while the others fit heard words, an error or a name into a sentence.
 * failure() picks the short readable part out of a run's result, in the form apology() can put
 * behind its opening words. greeting() joins a hello, a first name and a question, the parts that
 * hellos(), firstName() and fixedQuestions() supply.
 */
#include "phone/PhoneCallTexts.h"

#include <QRegularExpression>

namespace PhoneCallTexts {

// spoke() looks for PhoneTalk::endMark() in the reply, so the mark named in this prompt has to be
// that same text.
QString launchPrompt()
{
    // Stands between the pieces of the goodbye paragraph, which hold no blank of their own at the
    // joins.
    const QString nine(9, u' ');
    return QStringLiteral(
               "You're talking with the user live, by voice, from their phone: they speak English, Apple's speech "
               "recognition hears it, and your reply is spoken back in Mirel's voice, sentence by sentence as you write. "
               "Keep it conversational and short, a few sentences, like a phone call; more only when they ask. You never "
               "hear the audio, only the words, and speech recognition can mishear: if something sounds odd, ask. If their "
               "words stop mid-thought, they're still talking: say only \"Mm-hm.\" or \"Go on.\" and wait.") +
           u'\n' +
           QStringLiteral("When they say goodbye or clearly mean to end the call (\"bye\", \"talk later\", \"that's all, thanks\"),") +
           nine + QStringLiteral("say a short goodbye and end your reply with [[END_CALL]] (it isn't spoken; the call hangs up after") +
           nine + QStringLiteral("your goodbye). Never when they ask a question, are mid-thought, or you're in the middle of something") +
           nine + QStringLiteral("for them; if unsure, ask \"Anything else?\" instead.");
}

QString turnNote()
{
    return QStringLiteral(
        "The user is talking to you live from their phone; your reply is spoken back to them. Write for the ear: plain "
        "spoken sentences, no lists, tables, links, markdown or headings. Numbers as words the way you'd say them: \"half a "
        "mile to a mile\", \"about eight hundred dollars\", \"two thirty in the afternoon\", \"ninety five percent\". No "
        "digits, symbols, abbreviations or URLs. Say \"for example\" not \"e.g.\", \"Saint\" not \"St.\", \"and\" not \"&\". "
        "Round numbers unless exactness matters. Keep it short: two or three sentences, then stop. When the full answer is "
        "long (a poem, a story, a list, steps), give the gist and offer the rest (\"Want me to read the whole poem?\"); read "
        "something long in full only when they clearly ask for all of it. When a name is said differently from how it's "
        "spelled (the user's notes or your memory say so, or two people share a name), write it as {Name|how to say it}, "
        "like {Dava|ee-VAHN}: the screen shows the name, the voice says the second part.");
}

QString backchannelNote()
{
    // Begins with a blank because it is appended straight to the end of another note.
    return QStringLiteral(
        " They paused mid-thought and you already said \"Mm-hm\" out loud: if they're still going, say nothing more and "
        "wait; don't say Mm-hm again.");
}

QString cutOff(const QString& heard)
{
    // Each of the two middle parts closes the first sentence itself: the empty case with a full
    // stop, the other with the quoted words.
    return QStringLiteral("The user cut off your last reply") +
           (heard.isEmpty() ? QStringLiteral(" before hearing any of it.")
                            : QStringLiteral(". They heard only this much: \"") + heard + u'"') +
           QStringLiteral(" Nothing after that reached them, so don't assume they know it; answer what they say now.");
}

QString apology(const std::optional<QString>& problem)
{
    // With the problem "Limit reached" this gives "Sorry, that didn't work. Claude said: Limit
    // reached"; without one, just the first sentence.
    return QStringLiteral("Sorry, that didn't work") +
           (problem ? QStringLiteral(". Claude said: ") + *problem : QStringLiteral("."));
}

std::optional<QString> failure(const std::optional<QJsonObject>& meta)
{
    if (!meta) return std::nullopt;
    const QJsonValue isError = meta->value(QStringLiteral("is_error"));
    const QJsonValue result = meta->value(QStringLiteral("result"));
    // The types are checked first, so a text "true" in "is_error" or a "result" that is an object
    // counts as no error text.
    if (!isError.isBool() || !isError.toBool() || !result.isString() || result.toString().isEmpty()) return std::nullopt;
    QString first = result.toString();
    // Cutting comes before trimming, since the blank ahead of the dot is left at the end: "Limit
    // reached · try later" becomes "Limit reached " and then "Limit reached".
    const qsizetype cut = first.indexOf(QRegularExpression(QStringLiteral("[\\x{00B7}\\n]")));
    if (cut >= 0) first.truncate(cut);
    while (!first.isEmpty() && (first.front() == u' ' || first.front() == u'\t')) first.remove(0, 1);
    while (!first.isEmpty() && (first.back() == u' ' || first.back() == u'\t')) first.chop(1);
    return first.left(160);
}

QStringList hellos()
{
    return {QStringLiteral("Hi"), QStringLiteral("Hey")};
}

QStringList fixedQuestions()
{
    // Most start in lower case because greeting() puts them after a comma.
    return {QStringLiteral("what's up?"), QStringLiteral("how's it going?"), QStringLiteral("what's on your mind?"),
            QStringLiteral("how's your day going?"), QStringLiteral("good to hear from you. What's up?")};
}

QString firstName(const QString& fullName)
{
    // Skipping empty parts makes leading or doubled blanks harmless: "  Ann  Lee" gives "Ann".
    const QStringList words = fullName.split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.first();
}

QString greeting(const QString& hello, const QString& first, const QString& question)
{
    // The blank belongs to the name, so "Hey" and "Ann" give "Hey Ann, what's up?" and an empty
    // name gives "Hey, what's up?".
    return hello + (first.isEmpty() ? QString() : u' ' + first) + QStringLiteral(", ") + question;
}

}  // namespace PhoneCallTexts
