#pragma once
// The program's windows as the user opens them, for the tests that walk them as a
// screen reader and a keyboard do: each window flag through the program's own
// start-up steps and navigation, every pane of Settings, the hub at a mission, team
// chat on a thread with a reply in Markdown (and a reaction, a message typed, a
// search, an attachment, its side panes), History on a session with its turns, the
// lenses with their sets, the commands window on each page, and the live dock.
#include "support/EngineRoot.h"
#include "support/FakeAppRegistry.h"
#include "support/FakeColorScheme.h"
#include "support/FakeForeignWindows.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

class RealWindows {
public:
    // Lays out a data folder, an engine and lenses, installs the program's navigation
    // and makes the dock, as a start does.
    RealWindows();
    ~RealWindows();

    // What the windows show, laid out in the test's home and engine root: the
    // missions, people and chats, History's sessions, a set of lenses.
    static void layOutData(EngineRoot& engine);

    // One state of the program's windows: `open` brings it up after every window
    // was put out of sight.
    struct Step {
        QString name;
        std::function<void()> open;
    };
    QList<Step> steps();

    // Runs each step and hands `look` every window then shown, named "<step> (<class>)".
    void walk(const std::function<void(const QString& name, QWidget* window)>& look);

    // The windows on screen (pop-ups aside).
    static QList<QWidget*> shown();
    // Lets posted events and layouts settle.
    static void settle();

    EngineRoot& engine() { return m_engine; }

private:
    static void hideEveryWindow();

    FakeColorScheme m_desktop;
    FakeAppRegistry m_apps;
    FakeForeignWindows m_foreign;
    EngineRoot m_engine;
    std::unique_ptr<QObject> m_dock;
};
