#pragma once
#include <QList>
#include <QString>
#include <Qt>

// The design's modifier bits, as stored settings keep them (such as
// "highlight.keys"), and this computer's keys for them: Command is Ctrl,
// Control is Meta (the Super key), Option is Alt, Shift is Shift. The one
// place that turns one into the other; a modifier held alone for push-to-talk
// keeps its own reading (VoiceAgent::Hotkey).
namespace ModifierFlags {

inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
inline constexpr quint64 mask = 0x1E0000;

Qt::KeyboardModifiers toKeys(quint64 flags);
quint64 fromKeys(Qt::KeyboardModifiers keys);
// The keys as Qt writes them in a shortcut, such as "Meta+Alt"; "none" without any.
QString label(quint64 flags);
// The same keys as the desktop names them to the user: Qt's Meta is the Super
// key ("Super+Alt").
QString shown(quint64 flags);

// The capture key sets the settings offer, in their order, each with its `shown` label.
struct Trigger {
    quint64 flags;
    QString label;
};
const QList<Trigger>& triggers();

}  // namespace ModifierFlags
