// The voice agent's fixed tables and texts: styles, hotkeys, model families,
// readable model names and the spoken-style prompt.
#include "voice/VoiceAgent.h"

#include "agents/ModelChoices.h"

#include "base/Text.h"

#include <QRegularExpression>

// styleFrom() searches this list, so a new style is recognised only once it is added here too.
QList<VoiceAgent::Style> VoiceAgent::allStyles()
{
    return {Style::brief, Style::normal, Style::detailed};
}

// styleFrom() compares against these strings, so changing one makes any value kept under the old
// spelling unknown.
QString VoiceAgent::rawValue(Style style)
{
    switch (style) {
    case Style::brief: return QStringLiteral("brief");
    case Style::normal: return QStringLiteral("normal");
    case Style::detailed: return QStringLiteral("detailed");
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return QStringLiteral("normal");
}

// The match is exact: "brief" gives Style::brief, while "Brief" or an empty string gives nothing
// and leaves the fallback to the caller.
std::optional<VoiceAgent::Style> VoiceAgent::styleFrom(const QString& raw)
{
    for (const Style s : allStyles())
        if (rawValue(s) == raw) return s;
    return std::nullopt;
}

QString VoiceAgent::label(Style style)
{
    switch (style) {
    case Style::brief: return QStringLiteral("Brief (one sentence)");
    case Style::normal: return QStringLiteral("Normal (a few sentences)");
    case Style::detailed: return QStringLiteral("Detailed");
    }
    return {};
}

// Goes word for word into prompt(), so it speaks to the model, unlike label().
QString VoiceAgent::sentence(Style style)
{
    switch (style) {
    case Style::brief: return QStringLiteral("Answer in one short sentence.");
    case Style::normal: return QStringLiteral("Answer in one to three short sentences.");
    case Style::detailed: return QStringLiteral("Answer in a short spoken paragraph, up to about six sentences.");
    }
    return {};
}

// Only sentence(style) differs between styles; the rest is fixed. The text also teaches the model
// the form {Name|how to say it}, which the screen and the voice treat differently, so a change to
// that form must be made in whatever reads it as well.
QString VoiceAgent::prompt(Style style)
{
    return QStringLiteral("You're talking with the user by voice, in English; every word you write is read aloud "
                          "by an English voice. ") +
           sentence(style) + QLatin1Char('\n') +
           QStringLiteral(
               "Write for the ear: plain spoken sentences, no lists, tables, links, markdown or headings. Numbers as "
               "words the way you'd say them: \"half a mile to a mile\", \"about eight hundred dollars\", \"two "
               "thirty in the afternoon\", \"ninety five percent\". No digits, symbols, abbreviations or URLs. Say "
               "\"for example\" not \"e.g.\", \"Saint\" not \"St.\", \"and\" not \"&\". Round numbers unless "
               "exactness matters. Keep it short: two or three sentences, then stop. When the full answer is long (a "
               "poem, a story, a list, steps), give the gist and offer the rest (\"Want me to read the whole "
               "poem?\"); read something long in full only when they clearly ask for all of it. When a name is said "
               "differently from how it's spelled (the user's notes or your memory say so, or two people share a "
               "name), write it as {Name|how to say it}, like {Dava|ee-VAHN}: the screen shows the name, the voice "
               "says the second part.");
}

// --- hotkeys ---------------------------------------------------------------------------

const QList<VoiceAgent::Hotkey>& VoiceAgent::Hotkey::all()
{
    // Built on the first call and shared from then on, so the returned reference stays valid. Go
    // by the flags rather than the id: "control+option" also asks for Command.
    static const QList<Hotkey> list{
        {QStringLiteral("fn+control"), QStringLiteral("Fn + Control"), function | control, false},
        {QStringLiteral("fn"), QStringLiteral("Fn (Globe) alone"), function, false},
        {QStringLiteral("fn+option"), QStringLiteral("Fn + Option"), function | option, false},
        {QStringLiteral("control+option"), QStringLiteral("Control + Option + Command"), control | option | command,
         false},
        {QStringLiteral("right-command"), QStringLiteral("Right Command (⌘) alone"), command, true},
    };
    return list;
}

unsigned VoiceAgent::Hotkey::keysHeld() const
{
    unsigned keys = 0;
    if (flags & shift) keys |= ModifierKeys::shift;
    if (flags & control) keys |= ModifierKeys::control;
    if (flags & option) keys |= ModifierKeys::alt;
    // Command and Fn both become Super, so "fn" and "right-command" give the same result here;
    // only rightCommand tells them apart. "fn+control" gives control and super.
    if (flags & (command | function)) keys |= ModifierKeys::super;
    return keys;
}

// The names come in a fixed order, whatever the order of the flags: control, option and command
// together read "Super + Ctrl + Alt". Without a flag the text is empty.
QString VoiceAgent::Hotkey::keys() const
{
    const unsigned held = keysHeld();
    QStringList names;
    if (held & ModifierKeys::super) names << (rightCommand ? QStringLiteral("Right Super") : QStringLiteral("Super"));
    if (held & ModifierKeys::control) names << QStringLiteral("Ctrl");
    if (held & ModifierKeys::alt) names << QStringLiteral("Alt");
    if (held & ModifierKeys::shift) names << QStringLiteral("Shift");
    return names.join(QStringLiteral(" + "));
}

// --- models ------------------------------------------------------------------------------

const QStringList& VoiceAgent::families()
{
    // This and the three methods below only pass on to ModelChoices, so changes to families, names
    // or the list belong there.
    return ModelChoices::families();
}

QString VoiceAgent::knownAs(const QString& family)
{
    return ModelChoices::knownAs(family);
}

QList<std::pair<QString, QString>> VoiceAgent::models()
{
    return ModelChoices::listed();
}

QString VoiceAgent::pretty(const QString& id)
{
    return ModelChoices::pretty(id);
}
