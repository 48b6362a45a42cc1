#pragma once
#include "platform/Service.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

// The applications running on the desktop, as their windows show them (the
// window manager's client list on X11): each by process id, with an id and a
// name. The chat app the paster works with is known by ClaudeMatch::appId, this
// program by its own bundle id, any other by its window class. Answers come from
// the X server; without one there are no apps. Main thread only.
class AppRegistry : public QObject, public Service<AppRegistry> {
    Q_OBJECT
public:
    struct App {
        qint64 pid = 0;
        QString id;
        QString name;
        bool operator==(const App& o) const { return pid == o.pid && id == o.id && name == o.name; }
    };

    static std::unique_ptr<AppRegistry> makeNative();

    // Whether this session shows other applications at all.
    virtual bool available() = 0;
    // The apps with windows, each once, in the order of their first window.
    virtual QList<App> running() = 0;
    // The app whose window is active.
    virtual std::optional<App> frontmost() = 0;
    // Asks the window manager to raise and focus the app's main window; false without one.
    virtual bool activate(const App& app) = 0;
    // Whether a process with windows of its own holds the id.
    virtual bool isRunning(qint64 pid) = 0;
    // The processes that own desktop panels (windows of type dock).
    virtual QList<qint64> dockPids() = 0;
    // The first running app with this id.
    std::optional<App> find(const QString& id);

Q_SIGNALS:
    // Another window became the active one.
    void frontmostChanged();
};

inline std::optional<AppRegistry::App> AppRegistry::find(const QString& id)
{
    for (const App& app : running())
        if (app.id == id) return app;
    return std::nullopt;
}
