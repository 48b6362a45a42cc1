#include "shell/VeskApp.h"

#include "agents/AgentStore.h"
#include "agents/EngineStatus.h"
#include "agents/People.h"
#include "app/AppName.h"
#include "app/Features.h"
#include "app/Policy.h"
#include "app/Flavor.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "claudeapp/view/DockEntry.h"
#include "guide/Guide.h"
#include "guide/view/GuideWindows.h"
#include "hub/view/AgentWindows.h"
#include "paste/PasterSteps.h"
#include "platform/Defaults.h"
#include "platform/InstanceChannel.h"
#include "platform/SchemeHandler.h"
#include "prompts/Expander.h"
#include "settings/Location.h"
#include "setup/Setup.h"
#include "setup/view/SetupChecklist.h"
#include "shell/AppIcon.h"
#include "shell/CommandLine.h"
#include "shell/DeveloperModes.h"
#include "shell/ScreenshotKeys.h"
#include "shell/SettingsPanesLive.h"
#include "ui/ThinScrollers.h"
#include "voice/VoiceAgent.h"
#include "shell/Menus.h"
#include "shell/QuindleLink.h"
#include "shell/ShellNavigation.h"
#include "shell/TeamChatPartsLive.h"
#include "phone/StatusServer.h"
#include "telegram/Bridge.h"
#include "telegram/Telegram.h"
#include "voice/Voice.h"
#include "ui/Notice.h"
#include "ui/PaletteFollow.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace {
// How long the dock's making waits for the agents' read at most; past it the dock
// shows first and its tiles follow.
constexpr int firstReadWaitMs = 120;
}  // namespace

VeskApp::VeskApp(const QStringList& arguments, InstanceChannel* channel, std::unique_ptr<LaunchWork> work, QObject* parent)
    : QObject(parent), m_arguments(arguments), m_channel(channel), m_work(std::move(work))
{
}

// What the user asked for by a flag, a link or a reopen stays in front of what
// the program opens by itself at start.
LaunchSteps::Callees VeskApp::callees()
{
    LaunchSteps::Callees callees{m_work.get(), [this](const std::function<void()>& open) { m_asked.asked(open); },
                                 [this] { registerLinks(); }};
    // The windows that show the agents open once a start has published them.
    callees.afterAgents = [](const std::function<void()>& open) {
        AgentStore& store = AgentStore::shared();
        if (store.firstReadDone()) {
            open();
            return;
        }
        QObject::connect(&store, &AgentStore::firstPublished, &store, open, Qt::SingleShotConnection);
    };
    return callees;
}

VeskApp::~VeskApp()
{
    if (m_watching) qApp->removeEventFilter(this);
    // Newest first: a window goes before the menus it may show, the tray item before its menu.
    while (!m_kept.isEmpty()) delete m_kept.takeLast().data();
}

void VeskApp::keep(QObject* object)
{
    if (!object) return;
    for (const QPointer<QObject>& k : std::as_const(m_kept))
        if (k == object) return;
    object->setParent(nullptr);
    m_kept.append(object);
}

QList<QObject*> VeskApp::kept() const
{
    QList<QObject*> out;
    for (const QPointer<QObject>& k : m_kept)
        if (k) out << k.data();
    return out;
}

void VeskApp::keepWindows()
{
    if (m_watching || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    m_watching = true;
    qApp->installEventFilter(this);
}

bool VeskApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && !widget->parent()) keep(widget);
    }
    if (event->type() == QEvent::Hide && watched->isWidgetType()) releaseBackingStore(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
}

void VeskApp::releaseBackingStore(QWidget* window)
{
    // A closed window keeps its backing store (on X, shared memory of its whole size)
    // until it is shown again, so a welcome window left once costs as much as an open
    // one. Shrunk to a pixel, it is sized anew by the first paint after a show.
    // Minimised windows stay visible and keep theirs.
    if (!window->isWindow() || window->isVisible()) return;
    QBackingStore* store = window->backingStore();
    if (!store || store->size().width() * store->size().height() <= 1) return;
    store->resize(QSize(1, 1));
}

std::optional<int> VeskApp::start()
{
    Flavor::migrateSettings();
    Flavor::moveDataHome();
    Navigation::install(std::make_unique<ShellNavigation>());
    TeamChatPartsLive::install();
    PaletteFollow::styleSheetsFollowTheApp();
    PasterSteps::setNotice(&Notice::show);
    SettingsPanesLive::install();
    if (const auto status = DeveloperModes::run(m_arguments)) return status;
    Setup::installGate(SetupChecklist::show);
    if (Flavor::current() == Flavor::ostrilla) ThinScrollers::install();
    GuideWindows::install();
    Guide::watcher();
    launchFlags();
    return std::nullopt;
}

void VeskApp::launchFlags()
{
    if (m_launched) return;
    m_launched = true;
    LaunchSteps::schedule(m_schedule, m_arguments, callees());
    m_schedule.start();
}

void VeskApp::buildScenes()
{
    // The objects the windows share, each after what it is made from; the launcher's
    // owner destroys them in the reverse order.
    Defaults::shared();
    Policy::shared();
    Features::shared();
    // The dock is shown before the store has read the agents' folders.
    AgentStore::readFirstLater();
    AgentStore::shared();
    // An engine that is not there is said in the log at start, once, whatever window opens.
    EngineStatus::missing();
    Expander::live();
    // Once the dock's panel is made and before it is shown: when the agents' read (the
    // runs' cache files, on another thread since the store was made, the panel made
    // meanwhile) is in by then, or shortly after, its first frame shows them.
    keep(DockEntry::create([] { AgentStore::shared().publishFirstReadWithin(firstReadWaitMs); }));
    // Else the agents are published after the dock's first frame: it shows without
    // waiting longer for them. The people's files are read on another thread after
    // that, once the dock has its tiles.
    // Published before, the agents' older runs are read from then on.
    DockEntry::afterFirstFrame([] {
        AgentStore& store = AgentStore::shared();
        if (store.firstReadDone()) {
            QTimer::singleShot(0, &store, [] { People::readSharedAhead(); });
        } else {
            QObject::connect(&store, &AgentStore::firstPublished, &store, [] {
                QTimer::singleShot(0, &AgentStore::shared(), [] { People::readSharedAhead(); });
            }, Qt::SingleShotConnection);
        }
        store.publishFirstRead();
    });
    ScreenshotKeys::createHighlighter();
    VoiceAgent::shared();
    createLocation();
    Telegram::shared();
    // The replies the bridge delivers to the phone are not also spoken aloud.
    AgentStore::shared().setTelegramWaiting([] { return Telegram::shared().waitingRuns(); });
    // Missions are checked for the bridge's reports even with the missions feature off.
    AgentStore::shared().setTelegramReports([] { return Telegram::shared().sendsReports(); });
    StatusServer::shared();
    // Without a tray host the menu's own window is the way in: first-start windows go behind it.
    m_asked.asked([this] { Menus::install([this](QObject* object) { keep(object); }); });
    AgentWindows::install();
    keepWindows();
    speakReplies();
}

void VeskApp::createLocation()
{
    // Made at start only when sharing is on, so a fix is asked for at once; engine
    // starts and spoken questions keep its file fresh. With sharing off, making it
    // would load the positioning plugin and talk to the location service for nothing.
    const auto sharing = [] { return Defaults::shared().get(Location::shareKey); };
    if (sharing()) Location::shared();
    AgentStore::shared().setRefreshLocation([sharing] {
        if (Location* location = Owner::current().find<Location>()) location->refresh(false);
        else if (sharing()) Location::shared();  // its first refresh asks for a fix
    });
}

void VeskApp::speakReplies()
{
    // The voice is made only when there is something to say.
    AgentStore& store = AgentStore::shared();
    store.setAutoSpeak([] { return Defaults::shared().get(VoiceSettings::autoSpeak); });
    connect(&store, &AgentStore::speakResult, this,
            [](const QString& text, const QString& runId) { Voice::shared().speak(text, runId); });
}

void VeskApp::reopen()
{
    if (Flavor::current() == Flavor::ostrilla) {
        m_asked.asked([] { Navigation::shared().openTeamChat(); });
        return;
    }
    m_asked.asked([] { Navigation::shared().toggleDock(); });
    // Without a tray host the menu's own window is what a user comes back to.
    m_asked.asked([] { Menus::showMenuWindow(); });
}

void VeskApp::received(const QStringList& arguments)
{
    if (arguments.isEmpty()) {
        reopen();
        return;
    }
    // A launch that checks its own command line hands over none; an older one might.
    if (const QStringList wrong = CommandLine::mistakes(arguments); !wrong.isEmpty()) {
        for (const QString& mistake : wrong) Log::line(QStringLiteral("command line: ") + mistake);
        Notice::show(wrong.join(QLatin1Char('\n')), 4);
        return;
    }
    auto* flags = new StartupSchedule(this);
    flags->setArm(m_schedule.arm());
    LaunchSteps::windowFlags(*flags, arguments, callees());
    if (flags->steps().isEmpty()) {
        delete flags;
        return;
    }
    flags->start();
}

void VeskApp::registerLinks()
{
    const Flavor edition = Flavor::current();
    // Off the main thread: the first install writes and syncs two files, which can
    // take a good part of a second on a busy disk. Later launches are answered once
    // it is written (the channel holds them until then), so a link handed over is
    // never handled before the desktop knows the scheme.
    (void)QtConcurrent::run([entry = SchemeHandler::Entry{edition.rawValue(), AppName::shown(), QuindleLink::scheme(),
                                                          QCoreApplication::applicationFilePath(), AppIcon::path()}] {
        SchemeHandler::install(entry);
    }).then(this, [this] {
        if (m_channel) m_channel->setHandler([this](const QStringList& arguments) { received(arguments); });
    });
}
