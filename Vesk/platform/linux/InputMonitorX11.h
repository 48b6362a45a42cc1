#pragma once
#include "platform/InputMonitor.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>

#include <xcb/xcb.h>

class X11Connection;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

// Watches the keyboard and the left button of a whole X11 desktop: XInput2 raw
// events on the root window, read on the shared X11 connection so the toolkit's
// events are left alone. Raw events come whichever application has the keyboard,
// grabs included. The text a key types comes from xkbcommon, whose state follows
// the raw presses and releases.
class InputMonitorX11 : public QObject {
    Q_OBJECT
public:
    explicit InputMonitorX11(QObject* parent = nullptr);
    ~InputMonitorX11() override;

    // Connects to the display (the environment's DISPLAY when empty) and starts
    // watching; false, with the reason in `error`, when the server is out of
    // reach or lacks XInput 2.
    bool start(const QString& display = {}, QString* error = nullptr);
    InputMonitor::Held held() const { return m_held; }

Q_SIGNALS:
    void changed(InputMonitor::Held held);
    void keyDown(const InputMonitor::KeyDown& key);
    void leftButton(QPoint position);
    void leftButtonUp(QPoint position);

private:
    void readKeymap();
    void xEvent(const xcb_generic_event_t* event);
    void keyEvent(quint32 keycode, bool down);
    void button(quint32 detail, bool down);
    void disconnectServer();
    void readXkb();
    void dropXkb();

    std::shared_ptr<X11Connection> m_x11;
    quint8 m_xinputOpcode = 0;
    // Keycode → the modifier it stands for (Key bit), and whether it is a right-hand Super.
    QHash<quint32, std::pair<unsigned, bool>> m_modifiers;
    QSet<quint32> m_down;
    InputMonitor::Held m_held;
    xkb_context* m_xkbContext = nullptr;
    xkb_keymap* m_xkbKeymap = nullptr;
    xkb_state* m_xkbState = nullptr;
    // Keycode → its first keysym, when xkbcommon cannot be had.
    QHash<quint32, quint32> m_syms;
};
