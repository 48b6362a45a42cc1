#pragma once
#include "platform/Service.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>

// The keyboard and the mouse, watched across the whole desktop where the session
// allows it (X11 with XInput2), else only while this program has the keyboard
// (Wayland, no display). Which modifier keys are held (Shift, Control, Alt and
// Super; Caps Lock and the other locks never count), every other key pressed
// with the text it types, and left-button presses and releases where the
// pointer was.
// Main thread only.
class InputMonitor : public QObject, public Service<InputMonitor> {
    Q_OBJECT
public:
    enum Key : unsigned { shift = 1, control = 2, alt = 4, super = 8 };

    struct Held {
        unsigned keys = 0;        // Key bits
        bool rightSuper = false;  // the right-hand Super key is among them
        bool operator==(const Held& o) const { return keys == o.keys && rightSuper == o.rightSuper; }
        bool operator!=(const Held& o) const { return !(*this == o); }
    };

    // A key pressed that is not a modifier (a modifier alone is never one).
    struct KeyDown {
        quint32 keysym = 0;
        QString text;      // what it types under the current layout; empty for none
        quint64 flags = 0; // the modifiers held, in the design's bits (platform/ModifierFlags)
        // Typed while this program held the keyboard (KeySynth::hold): it reached no
        // application, and comes again when the hold lets it go.
        bool withheld = false;
        // Sent by this program (KeySynth's Backspaces and paste key), not typed.
        bool ours = false;
        // The design's key codes for the keys it names: 36 Return, 76 keypad Enter,
        // 51 BackSpace, 53 Escape; -1 for the others.
        int code() const;
        bool isReturn() const { return code() == 36 || code() == 76; }
        // Produces printable text, with neither Command nor Control held.
        bool typesText() const;
    };

    // The held keys in the design's bits: Super reads as Control, Ctrl as Command.
    static quint64 flagsOf(unsigned keys);

    // How far the watch reaches once started.
    enum class Reach { none, inApp, global };

    static std::unique_ptr<InputMonitor> makeNative();

    // Starts watching (later calls change nothing) and answers how far it sees.
    virtual Reach start() = 0;
    virtual Reach reach() const = 0;
    virtual Held held() const = 0;

    static QString reachName(Reach reach);

Q_SIGNALS:
    // The set of held modifiers changed.
    void changed(InputMonitor::Held held);
    // The held modifiers changed, in the design's bits.
    void flagsChanged(quint64 flags);
    void keyDown(const InputMonitor::KeyDown& key);
    // The left mouse button went down at this point of the screen.
    void leftButton(QPoint position);
    // The left mouse button came up at this point of the screen, whichever window
    // (ours or another program's) the release was delivered to.
    void leftButtonUp(QPoint position);
};

inline QString InputMonitor::reachName(Reach reach)
{
    switch (reach) {
    case Reach::global: return QStringLiteral("global");
    case Reach::inApp: return QStringLiteral("in-app");
    case Reach::none: break;
    }
    return QStringLiteral("none");
}

inline int InputMonitor::KeyDown::code() const
{
    switch (keysym) {
    case 0xff0d: return 36;  // Return
    case 0xff8d: return 76;  // KP_Enter
    case 0xff08: return 51;  // BackSpace
    case 0xff1b: return 53;  // Escape
    default: return -1;
    }
}
