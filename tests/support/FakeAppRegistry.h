#pragma once
#include "platform/AppRegistry.h"

// Stands in for the running apps for the life of the object: the test lists
// them and says which is in front; activating one brings it to the front.
class FakeAppRegistry final : public AppRegistry {
public:
    FakeAppRegistry() { setForTesting(this); }
    ~FakeAppRegistry() override { setForTesting(nullptr); }

    QList<App> apps;
    QList<qint64> docks;
    QList<App> activated;
    // Whether activating an app brings it to the front (false: the window manager ignores it).
    bool raises = true;

    // Puts the app with this pid in front (0: none), telling the listeners.
    void front(qint64 pid)
    {
        if (pid == m_front) return;
        m_front = pid;
        Q_EMIT frontmostChanged();
    }

    bool available() override { return true; }
    QList<App> running() override { return apps; }
    std::optional<App> frontmost() override
    {
        for (const App& app : apps)
            if (app.pid == m_front) return app;
        return std::nullopt;
    }
    bool activate(const App& app) override
    {
        activated << app;
        if (!isRunning(app.pid)) return false;
        if (raises) front(app.pid);
        return true;
    }
    bool isRunning(qint64 pid) override
    {
        for (const App& app : apps)
            if (app.pid == pid) return true;
        return false;
    }
    QList<qint64> dockPids() override { return docks; }

private:
    qint64 m_front = 0;
};
