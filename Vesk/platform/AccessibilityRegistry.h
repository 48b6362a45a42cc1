#pragma once
#include <QDBusConnection>
#include <QThread>
#include <atomic>
#include <memory>

// Asks the desktop's accessibility registry to start as the program starts, and waits
// for nothing. Qt's accessibility bridge registers the program with the registry by
// calls that wait on the main thread, and a desktop starts the registry only when it is
// first asked: on a busy computer its start takes many seconds, which the first window
// would wait out after the program's own start. Asked here, on a thread of its own, the
// registry comes up beside that start instead. Nothing is asked where the bridge does
// not register either: no accessibility bus, or assistive technologies off and Qt not
// told to publish regardless (QT_LINUX_ACCESSIBILITY_ALWAYS_ON).
class AccessibilityRegistry {
public:
    // `session`: the session bus, whose launcher hands out the accessibility bus.
    explicit AccessibilityRegistry(QDBusConnection session);
    // The session bus the toolkit uses, where the environment names one.
    AccessibilityRegistry();
    // Waits for the questions still out, each bounded; never for the registry's start.
    ~AccessibilityRegistry();
    AccessibilityRegistry(const AccessibilityRegistry&) = delete;
    AccessibilityRegistry& operator=(const AccessibilityRegistry&) = delete;

    // Whether every question has its answer, waiting up to `ms` for them.
    bool settle(int ms);
    // Whether the registry was asked to start.
    bool asked() const { return m_asked; }

private:
    void ask(const QDBusConnection& session);

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_asked{false};
};
