#pragma once
#include "platform/InputMonitor.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <future>
#include <memory>

#include <xcb/xcb.h>

class X11Connection;

// Watches the keyboard and the left button of a whole X11 desktop: XInput2 raw
// events on the root window, read on the shared X11 connection so the toolkit's
// events are left alone. Raw events come whichever application has the keyboard,
// grabs included. The text a key types comes from xkbcommon, whose state follows
// the raw presses and releases; the keymap is read on a thread as the watch starts.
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
    struct Keymap;
    static std::shared_ptr<Keymap> readKeymap(xcb_connection_t* connection);
    void useKeymap(std::shared_ptr<Keymap> keymap);
    void xEvent(const xcb_generic_event_t* event);
    void keyEvent(quint32 keycode, bool down, bool held = false, bool ours = false);
    void button(quint32 detail, bool down);
    void disconnectServer();

    std::shared_ptr<X11Connection> m_x11;
    quint8 m_xinputOpcode = 0;
    QSet<quint32> m_down;
    InputMonitor::Held m_held;
    // Read on a thread at start; null until it is in.
    std::shared_ptr<Keymap> m_keymap;
    std::future<void> m_reading;
    // Keys that came while the keymap was on its way, and whether the layout changed meanwhile.
    struct EarlyKey {
        quint32 keycode;
        bool down;
    };
    QList<EarlyKey> m_early;
    bool m_remapped = false;
};
