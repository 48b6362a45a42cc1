/*
 * Lists the key combinations on offer and translates their design names into this computer's
 * modifier bits. keys() builds its text from keysHeld(), so the keys shown and the keys watched
 * for come from one mapping.
 */
#include "voice/VoiceHotkey.h"

#include "platform/ModifierKeys.h"

const QList<VoiceHotkey>& VoiceHotkey::all()
{
    static const QList<VoiceHotkey> list{
        {QStringLiteral("fn+control"), QStringLiteral("Fn + Control"), function | control, false},
        {QStringLiteral("fn"), QStringLiteral("Fn (Globe) alone"), function, false},
        {QStringLiteral("fn+option"), QStringLiteral("Fn + Option"), function | option, false},
        {QStringLiteral("control+option"), QStringLiteral("Control + Option + Command"), control | option | command,
         false},
        {QStringLiteral("right-command"), QStringLiteral("Right Command (⌘) alone"), command, true},
    };
    return list;
}

unsigned VoiceHotkey::keysHeld() const
{
    unsigned keys = 0;
    if (flags & shift) keys |= ModifierKeys::shift;
    if (flags & control) keys |= ModifierKeys::control;
    if (flags & option) keys |= ModifierKeys::alt;
    // Two design bits fold into one key: "fn+control" has flags 16 + 2 = 18 and gives super and
    // control, which keys() writes as "Super + Ctrl".
    if (flags & (command | function)) keys |= ModifierKeys::super;
    return keys;
}

QString VoiceHotkey::keys() const
{
    const unsigned held = keysHeld();
    QStringList names;
    // "fn" and "right-command" both give the super bit alone; rightCommand is what tells them
    // apart.
    if (held & ModifierKeys::super) names << (rightCommand ? QStringLiteral("Right Super") : QStringLiteral("Super"));
    if (held & ModifierKeys::control) names << QStringLiteral("Ctrl");
    if (held & ModifierKeys::alt) names << QStringLiteral("Alt");
    if (held & ModifierKeys::shift) names << QStringLiteral("Shift");
    return names.join(QStringLiteral(" + "));
}
