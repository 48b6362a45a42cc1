/*
 * Builds the wording a call hands to its engine and shows to its user; the functions keep no state
 * and only put strings together. The one-to-one and group prompts share spokenStyle, and the notes
 * tell the engine what happened outside its own replies. Some of the wording is a protocol: the
 * end marker, "[pass]", @Name and {Name|how to say it} are looked for again by the code that
 * handles replies, so a change here needs the same change there.
 */
#include "calls/CallTexts.h"

#include "phone/PhoneTalk.h"

namespace CallTexts {

// Shared by both prompts so that every speaker on a call follows the same style. The {Name|how to
// say it} form is what AgentCall::spoke looks for when it separates the shown text from the spoken
// one; another notation would reach the screen as written.
QString spokenStyle()
{
    return QStringLiteral(
        "Write for the ear: plain spoken sentences, no lists, tables, links, markdown or headings. Numbers as words the "
        "way you'd say them: \"half a mile to a mile\", \"about eight hundred dollars\", \"two thirty in the afternoon\", "
        "\"ninety five percent\". No digits, symbols, abbreviations or URLs. Say \"for example\" not \"e.g.\", \"Saint\" "
        "not \"St.\", \"and\" not \"&\". Round numbers unless exactness matters. Keep it short: two or three sentences, "
        "then stop. When the full answer is long (a poem, a story, a list, steps), give the gist and offer the rest "
        "(\"Want me to read the whole poem?\"); read something long in full only when they clearly ask for all of it. "
        "When a name is said differently from how it's spelled (the user's notes or your memory say so, or two people "
        "share a name), write it as {Name|how to say it}, like {Dava|ee-VAHN}: the screen shows the name, the voice "
        "says the second part.");
}

// The marker comes from PhoneTalk::endMark, the same source CallRules::takeEndMark removes it by,
// so what the engine is told to write and what hangs up the call can't drift apart. The warnings
// after it matter because a marker written too early ends the call once that reply has been
// spoken.
QString prompt(const QString& name)
{
    return QStringLiteral("You're on a voice call with the user, on their computer, as ") + name
           + QStringLiteral(". Every word you write is read aloud by an English voice, and the user hears nothing else: "
                            "no text is shown. Answer in one to three short sentences. ")
           + spokenStyle()
           + QStringLiteral("\nWhen they say goodbye or clearly mean to end the call (\"bye\", \"talk later\", \"that's "
                            "all, thanks\"), say a short goodbye and end your reply with ")
           + PhoneTalk::endMark()
           + QStringLiteral(" (it isn't spoken; the call hangs up after your goodbye). Never when they ask a question, "
                            "are mid-thought, or you're in the middle of something for them; if unsure, ask \"Anything "
                            "else?\" instead.");
}

// The names are joined with commas after "the user and": for Bob with Ann and Lead it reads "with
// the user and Ann, Lead, as Bob". The @Name ending is the form CallRules::addresses looks for.
QString groupPrompt(const QString& name, const QStringList& others)
{
    return QStringLiteral("You're on a group voice call with the user and ") + others.join(QStringLiteral(", "))
           + QStringLiteral(", as ") + name
           + QStringLiteral(". Speak only when it's your turn, for yourself, in one to three short sentences; don't "
                            "repeat what others said. To pass the turn to another member, end with @Name and your "
                            "question to them. Every word you write is read aloud. ")
           + spokenStyle() + QStringLiteral("\nWhen the user says goodbye, say a short goodbye and end with ")
           + PhoneTalk::endMark() + QLatin1Char('.');
}

// The greeting is written by the program and not by the engine, so the engine has to be told what
// the user has already heard.
QString openingNote(const QString& greeting)
{
    return QStringLiteral("You're on a voice call on the user's computer. You opened it by saying: \"") + greeting
           + QLatin1Char('"');
}

QString groupOpeningNote(const QString& greeting)
{
    return QStringLiteral("You're on a group voice call on the user's computer. It opened with: \"") + greeting
           + QLatin1Char('"');
}

// An empty text needs its own sentence, as quoting nothing would tell the engine little.
// CallRules::trim gives one for a fraction of 0, for instance, when no part of the answer was
// heard.
QString cutNote(const QString& heard)
{
    if (heard.isEmpty())
        return QStringLiteral("The user cut in before you said anything; they didn't hear your last answer.");
    return QStringLiteral("The user cut you off. They only heard this much of your last answer: \"") + heard
           + QStringLiteral("\". Don't assume they heard the rest.");
}

// "[pass]" must match what CallRules::passes tests, which is the start of the text: words put
// before it would be spoken like any other reply.
QString offerNote()
{
    return QStringLiteral("You weren't asked, but the floor is open: add something if you have it (a thought, a "
                          "question for ")
           + QStringLiteral("the user or another member), else reply with exactly ") + QStringLiteral("[pass]")
           + QStringLiteral(" and nothing else, and nobody hears you.");
}

QString turnNote()
{
    return QStringLiteral("It's your turn.");
}

QString notAllowed()
{
    return QStringLiteral("Quindle needs the microphone and speech recognition (the desktop's settings › Privacy).");
}

QString noMicrophone()
{
    return QStringLiteral(
        "No microphone found. Connect one (earbuds, a headset, a USB mic or a webcam with one), then call again.");
}

// The reason is added as it comes, with no punctuation of its own, so it should read as the end of
// the sentence.
QString micDidNotStart(const QString& why)
{
    return QStringLiteral("The microphone didn't start: ") + why;
}

QString noRecognizer()
{
    return QStringLiteral("Speech recognition isn't available on this computer right now.");
}

QString sampleSaid()
{
    return QStringLiteral("Checking the map. You look like you're in the Midtown part of Palo Alto, though I can't see "
                          "your exact street address.");
}

// The list is built on the first call and lives until the program ends, so the reference stays
// valid for callers.
const QStringList& sampleNames()
{
    static const QStringList names{"Mirel", "Bob", "Dadu ride", "hn", "reddit", "Lead", "Watcher", "Heartbeat"};
    return names;
}

}  // namespace CallTexts

// The screen is tested after the case with neither, so with both on the note speaks of the
// screenshot alone. A window titled "Notes" gives "a screenshot of the user's Notes window";
// without a title it says "the user's screen". The note has to go with the picture that is really
// sent.
std::optional<QString> CallTexts::frameNote(bool camera, bool screen, const std::optional<QString>& window)
{
    if (!camera && !screen) return std::nullopt;
    if (!screen)
        return QStringLiteral("With this, a photo from the user's camera at this moment: you can see them and what's "
                              "around them. Mention it only when it matters or they ask.");
    const QString what = window ? QStringLiteral("the user's ") + *window + QStringLiteral(" window")
                                : QStringLiteral("the user's screen");
    return QStringLiteral("With this, a screenshot of ") + what
           + QStringLiteral(" at this moment. Refer to what's on it when it helps; don't describe it unasked.");
}
