// shell/: the top of the program: process entry and start-up, the tray and menus,
// links, the developer and render modes, and what lets one area open or fill another
// without including it (ShellNavigation, the registrations made at start). Nothing
// includes shell/.

#pragma once
#include "shell/AskedWindow.h"
#include "shell/LaunchSteps.h"
#include "shell/LaunchWork.h"
#include "shell/StartupSchedule.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class InstanceChannel;
class QWidget;

// The application object: brings the program up in its fixed order, keeps the
// start-up schedule, and answers a reopen and the arguments a second launch
// hands over. It owns the long-lived objects that hold widgets (the tray item,
// its menu, the windows kept for the process's life) and destroys them, newest
// first, in its destructor: while QApplication still lives.
class VeskApp : public QObject {
    Q_OBJECT
public:
    // `arguments` without the program's name. `channel`, when given, is the
    // single-instance channel this process listens on. The windows the schedule,
    // the flags and a reopen ask for open through `Navigation::shared()`.
    explicit VeskApp(const QStringList& arguments, InstanceChannel* channel = nullptr,
                     std::unique_ptr<LaunchWork> work = LaunchWork::program(), QObject* parent = nullptr);
    ~VeskApp() override;

    // The constructor's steps: the settings copy, the data-folder move, the
    // program's navigation installed, the developer modes (a match answers its
    // exit status: the process ends), overlay scroll bars in edition ostrilla, the
    // guide's watcher, then the start-up schedule.
    std::optional<int> start();
    // Sets up the start-up schedule and the window flags; a second call does nothing.
    void launchFlags();
    // The shared objects and the menus, once the application is up. From then on
    // every window without a parent is kept the first time it is shown.
    void buildScenes();
    // The location service, made at start, and the store's hook that keeps its
    // file fresh before each engine start and spoken question.
    static void createLocation();

    // Takes `object` (freed of its parent) for the life of the application.
    void keep(QObject* object);
    // From now on keeps every window without a parent the first time it is shown, and
    // gives back the backing store of every window once it is hidden.
    void keepWindows();
    // What a hidden `window` holds to paint in, given back (nothing while it shows).
    static void releaseBackingStore(QWidget* window);
    // What is kept, oldest first; objects deleted meanwhile are left out.
    QList<QObject*> kept() const;

    // A reopen: team chat in edition ostrilla, else the dock toggles.
    void reopen();
    // What a second launch handed over: nothing is a reopen; links and window
    // flags open their windows as at start, at the next turn of the main queue.
    // Mistakes among them are said in the log and a notice, and nothing opens.
    void received(const QStringList& arguments);
    // The link handler: from now on hand-overs are taken (those before wait).
    void registerLinks();

    // The window a flag or a link opened, kept in front of the first-start windows.
    QWidget* askedWindow() const { return m_asked.window(); }

    const StartupSchedule& schedule() const { return m_schedule; }
    StartupSchedule& schedule() { return m_schedule; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Finished chat replies go to the voice while the user has autoSpeak on.
    void speakReplies();
    // The schedule's callees: the work, and the windows opened as the user's ask.
    LaunchSteps::Callees callees();

    QStringList m_arguments;
    InstanceChannel* m_channel;
    AskedWindow m_asked;
    std::unique_ptr<LaunchWork> m_work;
    StartupSchedule m_schedule;
    bool m_launched = false;
    QList<QPointer<QObject>> m_kept;
    bool m_watching = false;
};
