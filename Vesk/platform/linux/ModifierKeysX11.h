#pragma once
#include "platform/ModifierKeys.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

class QSocketNotifier;
struct xcb_connection_t;

// Watches the modifier keys of a whole X11 desktop: XInput2 raw key events on
// the root window, read on a connection of its own so the toolkit's events are
// left alone. Raw events come whichever application has the keyboard, grabs
// included.
class ModifierKeysX11 : public QObject {
    Q_OBJECT
public:
    explicit ModifierKeysX11(QObject* parent = nullptr);
    ~ModifierKeysX11() override;

    // Connects to the display (the environment's DISPLAY when empty) and starts
    // watching; false, with the reason in `error`, when the server is out of
    // reach or lacks XInput 2.
    bool start(const QString& display = {}, QString* error = nullptr);
    ModifierKeys::Held held() const { return m_held; }

Q_SIGNALS:
    void changed(ModifierKeys::Held held);

private:
    void readKeymap();
    void readEvents();
    void keyEvent(quint32 keycode, bool down);
    void disconnectServer();

    xcb_connection_t* m_connection = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    quint8 m_xinputOpcode = 0;
    // Keycode → the modifier it stands for (Key bit), and whether it is a right-hand Super.
    QHash<quint32, std::pair<unsigned, bool>> m_modifiers;
    QSet<quint32> m_down;
    ModifierKeys::Held m_held;
};
