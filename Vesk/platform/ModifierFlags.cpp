/*
 * Translates between stored modifier bits and Qt's, and derives the texts from the Qt side:
 * label() goes through toKeys(), shown() rewords what label() returns, and triggers() keeps
 * shown()'s text beside each set.
 */
#include "platform/ModifierFlags.h"

#include <QKeySequence>
#include <QStringList>

namespace ModifierFlags {

Qt::KeyboardModifiers toKeys(quint64 flags)
{
    Qt::KeyboardModifiers keys;
    if (flags & shift) keys |= Qt::ShiftModifier;
    if (flags & control) keys |= Qt::MetaModifier;
    if (flags & option) keys |= Qt::AltModifier;
    if (flags & command) keys |= Qt::ControlModifier;
    return keys;
}

quint64 fromKeys(Qt::KeyboardModifiers keys)
{
    // Qt modifiers without a bit here, such as the keypad one, are dropped.
    quint64 flags = 0;
    if (keys & Qt::ShiftModifier) flags |= shift;
    if (keys & Qt::MetaModifier) flags |= control;
    if (keys & Qt::AltModifier) flags |= option;
    if (keys & Qt::ControlModifier) flags |= command;
    return flags;
}

QString label(quint64 flags)
{
    const Qt::KeyboardModifiers keys = toKeys(flags);
    if (!keys) return QStringLiteral("none");
    // Qt writes modifiers only before a key: write one and take it off again.
    const QString written = QKeySequence(QKeyCombination(keys, Qt::Key_A)).toString(QKeySequence::PortableText);
    // Cuts the two characters "+A": "Meta+Alt+A" becomes "Meta+Alt".
    return written.left(written.size() - 2);
}

QString shown(quint64 flags)
{
    // "none" holds no plus sign, so it passes through unchanged.
    QStringList keys = label(flags).split(QLatin1Char('+'));
    for (QString& key : keys)
        if (key == QLatin1String("Meta")) key = QStringLiteral("Super");
    return keys.join(QLatin1Char('+'));
}

const QList<Trigger>& triggers()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<Trigger> list = [] {
        QList<Trigger> t;
        for (quint64 flags : {control | option, control | shift, option | shift, control | command, option | command})
            t.append({flags, shown(flags)});
        return t;
    }();
    return list;
}

}  // namespace ModifierFlags
