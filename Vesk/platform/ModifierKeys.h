#pragma once
#include "platform/Service.h"

#include <QObject>
#include <QString>
#include <memory>

// Which modifier keys are held down, watched across the whole desktop where the
// session allows it (X11 with XInput2), else only while this program has the
// keyboard (Wayland, no display). Only the modifiers count: Shift, Control, Alt
// and Super; Caps Lock and the other locks never do. Main thread only.
class ModifierKeys : public QObject, public Service<ModifierKeys> {
    Q_OBJECT
public:
    enum Key : unsigned { shift = 1, control = 2, alt = 4, super = 8 };

    struct Held {
        unsigned keys = 0;        // Key bits
        bool rightSuper = false;  // the right-hand Super key is among them
        bool operator==(const Held& o) const { return keys == o.keys && rightSuper == o.rightSuper; }
        bool operator!=(const Held& o) const { return !(*this == o); }
    };

    // How far the watch reaches once started.
    enum class Reach { none, inApp, global };

    static std::unique_ptr<ModifierKeys> makeNative();

    // Starts watching (later calls change nothing) and answers how far it sees.
    virtual Reach start() = 0;
    virtual Reach reach() const = 0;
    virtual Held held() const = 0;

    static QString reachName(Reach reach);

Q_SIGNALS:
    // The set of held modifiers changed.
    void changed(ModifierKeys::Held held);
};

inline QString ModifierKeys::reachName(Reach reach)
{
    switch (reach) {
    case Reach::global: return QStringLiteral("global");
    case Reach::inApp: return QStringLiteral("in-app");
    case Reach::none: break;
    }
    return QStringLiteral("none");
}
