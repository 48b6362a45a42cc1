#pragma once
#include "shell/LaunchHooks.h"
#include "shell/StartupSchedule.h"

#include <QObject>
#include <QStringList>
#include <optional>

class InstanceChannel;

// The application object: brings the program up in its fixed order, keeps the
// start-up schedule, and answers a reopen and the arguments a second launch
// hands over.
class VeskApp : public QObject {
    Q_OBJECT
public:
    // `arguments` without the program's name. `channel`, when given, is the
    // single-instance channel this process listens on.
    explicit VeskApp(const QStringList& arguments, InstanceChannel* channel = nullptr,
                     LaunchHooks hooks = LaunchHooks::entries(), QObject* parent = nullptr);

    // The constructor's steps: the settings copy, the data-folder move, the
    // developer modes (a match answers its exit status: the process ends),
    // overlay scroll bars in edition ostrilla, the guide's watcher, then the
    // start-up schedule.
    std::optional<int> start();
    // Sets up the start-up schedule and the window flags; a second call does nothing.
    void launchFlags();
    // The shared objects and the menus, once the application is up.
    void buildScenes();

    // A reopen: team chat in edition ostrilla, else the dock toggles.
    void reopen();
    // What a second launch handed over: nothing is a reopen; links are routed;
    // window flags open their windows as at start.
    void received(const QStringList& arguments);
    // The link handler: from now on hand-overs are taken (those before wait).
    void registerLinks();

    const StartupSchedule& schedule() const { return m_schedule; }
    StartupSchedule& schedule() { return m_schedule; }

private:
    // Finished chat replies go to the voice while the user has autoSpeak on.
    void speakReplies();

    QStringList m_arguments;
    InstanceChannel* m_channel;
    LaunchHooks m_hooks;
    StartupSchedule m_schedule;
    bool m_launched = false;
};
