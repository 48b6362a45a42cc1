#include "shell/VeskApp.h"

#include "agents/AgentStore.h"
#include "base/Files.h"
#include "base/Owner.h"
#include "platform/Defaults.h"
#include "settings/Location.h"
#include "support/FakeGeocoder.h"
#include "support/FakePositionSource.h"
#include "platform/InstanceChannel.h"
#include "platform/SchemeHandler.h"
#include "shell/AppIcon.h"
#include "shell/QuindleLink.h"
#include "ui/Notice.h"
#include "ShellTest.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QScreen>
#include <QPixmap>
#include <QPalette>
#include <QColor>
#include <QImage>
#include <QBackingStore>
#include <QTest>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

void appEdition(const char* flavor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", flavor);
}

struct App {
    FakeTimers timers;
    QStringList calls;
    VeskApp vesk;
    App(const QStringList& arguments, InstanceChannel* channel = nullptr)
        : vesk(arguments, channel, recordingLaunch(calls, timers))
    {
        vesk.schedule().setArm(timers.arm());
    }
};

}  // namespace

TEST(VeskApp, ReopeningOpensTeamChatInOstrillaAndTogglesTheDockElsewhere)
{
    for (const char* flavor : {"tromble", "ostrilla", "tavlin"}) {
        appEdition(flavor);
        App app({});
        app.vesk.reopen();
        app.vesk.received({});  // a second launch without arguments
        const QString expected = QString(flavor) == "ostrilla" ? "0 openTeamChat" : "0 toggleDock";
        EXPECT_EQ(app.calls, (QStringList{expected, expected})) << flavor;
    }
}

TEST(VeskApp, TheLocationIsMadeAtStartAndRefreshedBeforeEachEngineStart)
{
    appEdition("tromble");
    FakePositionSource source;
    FakeGeocoder geocoder;
    Defaults::shared().set(Location::shareKey, true);
    VeskApp::createLocation();
    EXPECT_EQ(source.fixesAsked, 1) << "sharing is on: the first refresh asks at once";
    // No fix has come, so each refresh asks again.
    Q_EMIT AgentStore::shared().launcher().aboutToLaunch();
    EXPECT_EQ(source.fixesAsked, 2);
    AgentStore::shared().refreshLocation();
    EXPECT_EQ(source.fixesAsked, 3);
}

TEST(VeskApp, WithSharingOffTheLocationIsMadeOnlyOnceSharingIsOnAtAnEngineStart)
{
    appEdition("tromble");
    FakePositionSource source;
    FakeGeocoder geocoder;
    VeskApp::createLocation();
    Q_EMIT AgentStore::shared().launcher().aboutToLaunch();
    EXPECT_EQ(Owner::current().find<Location>(), nullptr) << "nothing asks for a place while sharing is off";
    EXPECT_EQ(source.fixesAsked, 0);
    // Turned on since: the next engine start makes it, and it asks for a fix.
    Defaults::shared().set(Location::shareKey, true);
    Q_EMIT AgentStore::shared().launcher().aboutToLaunch();
    EXPECT_NE(Owner::current().find<Location>(), nullptr);
    EXPECT_EQ(source.fixesAsked, 1);
    Q_EMIT AgentStore::shared().launcher().aboutToLaunch();
    EXPECT_EQ(source.fixesAsked, 2);
}

TEST(VeskApp, TheScheduleIsSetUpOnce)
{
    appEdition("tromble");
    App app({"--usage"});
    app.vesk.launchFlags();
    const qsizetype steps = app.vesk.schedule().steps().size();
    app.vesk.launchFlags();
    EXPECT_EQ(app.vesk.schedule().steps().size(), steps);
    EXPECT_EQ(app.vesk.schedule().steps().last(), (StartupSchedule::Step{"--usage", 0, false}));
    app.timers.advanceTo(1000);
    EXPECT_EQ(app.calls.count("0 toggleUsage"), 1);
}

TEST(VeskApp, StartRunsTheConstructorStepsThenTheSchedule)
{
    appEdition("tromble");
    App app({"--history"});
    EXPECT_EQ(app.vesk.start(), std::nullopt);
    // The settings copy ran (edition tromble copies nothing and says so nowhere), and the schedule is set.
    const QList<StartupSchedule::Step> steps = app.vesk.schedule().steps();
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.first(), (StartupSchedule::Step{"setup check", 1500, false}));
    EXPECT_EQ(steps.last(), (StartupSchedule::Step{"--history", 0, false}));
    EXPECT_FALSE(TestHome::readLog().contains("guide watcher"));
    EXPECT_FALSE(TestHome::readLog().contains("thin scrollers"));
}

TEST(VeskApp, HandOversWaitForTheLinkHandlerThenOpenLinksAndFlagsAtOnce)
{
    appEdition("tromble");
    InstanceChannel channel(InstanceChannel::pathFor("dev.test.Vesk"));
    ASSERT_EQ(channel.claim({}), InstanceChannel::Claim::ours);
    const QString entryPath = SchemeHandler::applicationsFolder() + "/vesk-tromble.desktop";
    bool entryWhenOpened = false;
    FakeTimers timers;
    QStringList calls;
    VeskApp vesk({}, &channel,
                 recordingLaunch(calls, timers, {{"openLink", [&](const QString&) { entryWhenOpened = QFileInfo::exists(entryPath); }}}));
    vesk.schedule().setArm(timers.arm());

    // Before the link handler is registered a hand-over is taken but waits.
    ASSERT_EQ(InstanceChannel::handOver(channel.path(), {"tromble://chat/mission/news", "--usage"}),
              InstanceChannel::Sent::taken);
    ASSERT_EQ(InstanceChannel::handOver(channel.path(), {}), InstanceChannel::Sent::taken);
    EXPECT_EQ(calls, QStringList{});

    vesk.launchFlags();
    timers.advanceTo(500);
    // The scheme's entry is written off the main thread; what waits is handled once it is there.
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.contains("500 toggleDock"); }, 10000)) << calls.join(", ").toStdString();
    // The link and the flag open at the next turn of the main queue: the clock has not moved.
    timers.advanceTo(500);
    EXPECT_EQ(calls, (QStringList{"500 registerLinks", "500 toggleDock", "500 openLink tromble://chat/mission/news",
                                  "500 toggleUsage"}));
    EXPECT_TRUE(entryWhenOpened) << "a handed-over link was handled before the desktop knew the scheme";

    // Handed over to the running program later, a window flag opens without a wait too.
    ASSERT_EQ(InstanceChannel::handOver(channel.path(), {"--team-chat"}), InstanceChannel::Sent::taken);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        timers.advanceTo(500);
        return calls.size() == 5;
    }, 10000));
    EXPECT_EQ(calls.value(4), "500 openTeamChat");

    const QByteArray defaults("[Default Applications]\nx-scheme-handler/tromble=vesk-tromble.desktop;\n");
    EXPECT_EQ(Files::read(SchemeHandler::mimeAppsPath()), defaults);
    const auto desktop = Files::read(entryPath);
    ASSERT_TRUE(desktop);
    EXPECT_TRUE(desktop->contains("MimeType=x-scheme-handler/tromble;\n"));
    // The icon shipped beside the program, by its path: found with or without an install.
    ASSERT_FALSE(AppIcon::path().isEmpty());
    EXPECT_TRUE(desktop->contains(("\nIcon=" + AppIcon::path() + "\n").toUtf8())) << desktop->toStdString();
}

// A launch checks its own command line and hands over no mistake; one handed over all
// the same is said in the log and a notice, and nothing of that hand-over opens.
TEST(VeskApp, MistakesHandedOverAreSaidInTheLogAndANoticeAndOpenNothing)
{
    appEdition("tromble");
    App app({});
    app.vesk.received({"--team-chat", "--mission"});
    app.vesk.received({"quindle://chat/mirel"});
    app.timers.advanceTo(0);
    EXPECT_EQ(app.calls, QStringList{});
    const QString log = TestHome::readLog();
    EXPECT_TRUE(log.contains(" command line: --mission needs a value: a mission's name or title, or shelf\n")) << log.toStdString();
    EXPECT_TRUE(log.contains(" command line: “quindle://chat/mirel” is a link of Ostrilla, not of Tromble (Vesk --edition=ostrilla opens it)\n"))
        << log.toStdString();
    ASSERT_TRUE(Notice::panel());
    EXPECT_EQ(Notice::panel()->text(), "“quindle://chat/mirel” is a link of Ostrilla, not of Tromble (Vesk --edition=ostrilla opens it)");

    // What is right still opens.
    app.vesk.received({"TROMBLE://chat/mirel", "--usage"});
    app.timers.advanceTo(0);
    EXPECT_EQ(app.calls, (QStringList{"0 openLink TROMBLE://chat/mirel", "0 toggleUsage"}));
}

TEST(VeskApp, ALinkGivenToAColdStartOpensAsOneHandedOver)
{
    appEdition("tromble");
    App app({"tromble://chat/mission/news"});
    app.vesk.launchFlags();
    app.timers.advanceTo(0);
    EXPECT_EQ(app.calls, QStringList{"0 openLink tromble://chat/mission/news"});
}

TEST(VeskApp, TheObjectsHoldingWidgetsGoNewestFirstWithTheApplicationObject)
{
    appEdition("tromble");
    QStringList gone;
    const auto noteGone = [&gone](QObject* object) {
        QObject::connect(object, &QObject::destroyed, [&gone, name = object->objectName()] { gone << name; });
    };
    QPointer<QWidget> shownWindow, closedWindow, childWindow;
    {
        App app({});
        auto* menu = new QObject(qApp);  // freed of its parent once kept
        menu->setObjectName("menu");
        auto* tray = new QObject;
        tray->setObjectName("tray");
        for (QObject* o : {menu, tray}) noteGone(o);
        app.vesk.keep(menu);
        app.vesk.keep(tray);
        app.vesk.keep(menu);  // once is enough
        EXPECT_EQ(menu->parent(), nullptr);

        app.vesk.keepWindows();
        auto* window = new QWidget;
        window->setObjectName("window");
        auto* closed = new QWidget;
        closed->setObjectName("closed");
        auto* gonePopup = new QWidget(nullptr, Qt::Popup);
        gonePopup->setObjectName("gonePopup");
        auto* child = new QWidget(window, Qt::Window);  // goes with its parent
        child->setObjectName("child");
        for (QObject* o : {window, closed, gonePopup}) noteGone(o);
        shownWindow = window;
        closedWindow = closed;
        childWindow = child;
        window->show();
        closed->show();
        closed->close();  // hidden, still the process's
        gonePopup->show();
        delete gonePopup;  // deleted meanwhile: left out
        child->show();
        window->show();  // shown again: kept once
        EXPECT_EQ(app.vesk.kept(), (QList<QObject*>{menu, tray, window, closed}));
        gone.clear();
    }
    EXPECT_EQ(gone, (QStringList{"closed", "window", "tray", "menu"}));
    EXPECT_TRUE(shownWindow.isNull());
    EXPECT_TRUE(closedWindow.isNull());
    EXPECT_TRUE(childWindow.isNull());
}

namespace {

// The colour in the middle of what the screen shows of `window`.
QColor shownColour(QWidget* window)
{
    const QImage image = window->screen()->grabWindow(window->winId()).toImage();
    if (image.isNull()) return {};
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

}  // namespace

TEST(VeskApp, AHiddenWindowGivesBackItsBackingStoreAndPaintsWholeWhenShownAgain)
{
    appEdition("tromble");
    App app({});
    app.vesk.keepWindows();
    struct Case {
        const char* name;
        Qt::WindowFlags flags;
        bool parented;
    } cases[] = {
        {"a window of its own", Qt::Window, false},
        {"a dialog over another window", Qt::Dialog, true},
        {"a popup", Qt::Popup, false},
    };
    QWidget owner;  // the parent of the dialog; never shown
    for (const Case& c : cases) {
        auto* window = new QWidget(c.parented ? &owner : nullptr, c.flags);
        const QPointer<QWidget> held = window;
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor(200, 30, 40));
        window->setPalette(palette);
        window->resize(300, 200);
        const auto painted = [window] {
            QBackingStore* store = window->backingStore();
            if (!store || store->size() != window->size()) return false;
            return shownColour(window) == QColor(200, 30, 40);
        };
        window->show();
        ASSERT_TRUE(QTest::qWaitFor(painted, 10000)) << c.name;

        window->hide();
        ASSERT_TRUE(window->backingStore()) << c.name;
        const QSize left = window->backingStore()->size();
        EXPECT_LE(left.width() * left.height(), 1) << c.name << ": " << left.width() << " x " << left.height();

        // Shown again, it is sized and painted anew, not left blank.
        palette.setColor(QPalette::Window, QColor(30, 160, 60));
        window->setPalette(palette);
        window->show();
        EXPECT_TRUE(QTest::qWaitFor(
            [window] {
                QBackingStore* store = window->backingStore();
                return store && store->size() == window->size() && shownColour(window) == QColor(30, 160, 60);
            },
            10000))
            << c.name;
        window->close();
        delete held.data();
    }
}

TEST(VeskApp, TheWindowAFlagOrALinkAskedForStaysInFrontOfTheFirstStartWindows)
{
    appEdition("tromble");
    FakeTimers timers;
    QStringList calls;
    QWidget fleet, welcome, persona, chat;
    VeskApp vesk({"--fleet"}, nullptr,
                 recordingLaunch(calls, timers,
                                 {{"showFleet", [&](const QString&) { fleet.show(); }},
                                  {"welcomeOffer", [&](const QString&) { welcome.show(); }},
                                  {"openTeamChat", [&](const QString&) { chat.show(); }}}));
    vesk.schedule().setArm(timers.arm());
    vesk.launchFlags();

    // The flag's window at one second, the welcome after it: the fleet comes back to the front.
    timers.advanceTo(1500);
    ASSERT_TRUE(fleet.isVisible() && welcome.isVisible());
    EXPECT_EQ(vesk.askedWindow(), &fleet);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &fleet; }, 10000))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none");
    // The same for a first-start window that shows later (the needs alert).
    persona.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &fleet; }, 10000));

    // A link handed over later is asked for too.
    vesk.received({"--team-chat"});
    timers.advanceTo(2500);
    ASSERT_TRUE(chat.isVisible());
    EXPECT_EQ(vesk.askedWindow(), &chat);

    // Once the user clicks somewhere, what opens comes forward as usual.
    QTest::mouseClick(&chat, Qt::LeftButton);
    EXPECT_EQ(vesk.askedWindow(), nullptr);
    persona.hide();
    persona.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(vesk.askedWindow(), nullptr);
}
