#pragma once
#include "platform/InputMonitor.h"

#include <QHash>
#include <QObject>

class QKeyEvent;

// Watches the modifier keys only while this program has the keyboard: an event
// filter on the application, for sessions without a desktop-wide watch
// (Wayland, no display). When the program loses the keyboard, every key counts
// as let go, since their releases will not come here.
class InputMonitorInApp : public QObject {
    Q_OBJECT
public:
    explicit InputMonitorInApp(QObject* parent = nullptr);
    // Installs the filter on the running application; false when there is none with a GUI.
    bool start();
    InputMonitor::Held held() const { return m_held; }

    // One key press or release as the toolkit reports it.
    void key(const QKeyEvent& event);

Q_SIGNALS:
    void changed(InputMonitor::Held held);
    void pressed(const InputMonitor::KeyDown& key);
    void leftButton(QPoint position);
    void leftButtonUp(QPoint position);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyDown(const QKeyEvent& event);
    void publish();
    void releaseAll();

    // (Key bit, right-hand Super) for each held key, by the toolkit's key code and side.
    QHash<quint64, std::pair<unsigned, bool>> m_down;
    InputMonitor::Held m_held;
    bool m_started = false;
};
