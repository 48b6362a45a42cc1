// The permissions welcome window on real widgets: when start-up offers it,
// what Later, Done and the close button leave behind, and its rows by
// edition and permission.
#include "app/AppName.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "app/Permissions.h"
#include "platform/AppInfo.h"
#include "platform/Defaults.h"
#include "setup/WelcomeModel.h"
#include "setup/view/CheckRow.h"
#include "setup/view/SetupMark.h"
#include "setup/view/MirelSetup.h"
#include "setup/view/ResetHint.h"
#include "setup/view/SetupChecklist.h"
#include "setup/view/Welcome.h"
#include "setup/view/WelcomeView.h"
#include "support/ClockTimers.h"
#include "ui/LinkButton.h"
#include "support/FakeClock.h"
#include "support/FakePermissionProbe.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The edition is taken from the environment, so the variable is set between the reset and the call
// to Flavor::current(). That call's result is dropped; it is made only for its effect.
void asEdition(const char* flavor)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", flavor);
    Flavor::current();
}

// A null version stores a JSON null under the key, which stands for a program without a build
// version. That differs from passing std::nullopt to setForTesting, which leaves only what is
// compiled in.
void build(const char* version)
{
    AppInfo::setForTesting(QJsonObject{{"CFBundleVersion", version ? QJsonValue(version) : QJsonValue::Null}});
}

// The stored flag serves as the trace that start-up went on to the persona's offer; the tests read
// it and never look for that offer's window.
bool offeredWelcome() { return Defaults::shared().get(MirelSetup::offeredKey); }
bool windowShownWelcome() { return Welcome::window() && Welcome::window()->isVisible(); }
// Null until a window exists, so tests assert that the window is shown before they follow this
// pointer.
WelcomeView* viewWelcome() { return Welcome::window() ? Welcome::window()->findChild<WelcomeView*>() : nullptr; }

// A new launch: no window yet, the persona not yet offered.
void relaunch()
{
    // Welcome::laterKey and the build set by build() are left alone here, since what a launch
    // remembers from the one before is exactly what is tested.
    Welcome::resetForTesting();
    MirelSetup::resetForTesting();
    Defaults::shared().remove(MirelSetup::offeredKey);
}

// Cleans up in its destructor, so a failed ASSERT, which returns early from the test, still leaves
// no window or fake build behind. It does not remove stored defaults itself; tests that loop over
// cases clear the keys they depend on.
struct ResetWelcome {
    ~ResetWelcome()
    {
        Welcome::resetForTesting();
        MirelSetup::resetForTesting();
        SetupChecklist::resetForTesting();
        AppInfo::setForTesting(std::nullopt);
    }
};

}  // namespace

// Later stores the build it was pressed in, not a plain yes. With "41" stored, a launch of build
// 41 skips the window, while build 42 differs from the stored value and shows it again.
TEST(Welcome, LaterIsRememberedForThisBuildOnly)
{
    asEdition("tromble");
    ResetWelcome reset;
    FakePermissionProbe probe;
    build("41");
    Welcome::offer();
    ASSERT_TRUE(windowShownWelcome());
    EXPECT_EQ(Welcome::window()->windowTitle(), "Welcome");
    EXPECT_EQ(Welcome::window()->width(), WelcomeView::width);
    EXPECT_FALSE(offeredWelcome());  // not until the user leaves
    // A fresh probe reports both permissions as off, which is why the window appears without any
    // further set-up.
    EXPECT_TRUE(TestHome::readLog().contains("permissions: Accessibility off, screen recording off\n"));
    EXPECT_EQ(viewWelcome()->closeButton()->text(), "Later");
    viewWelcome()->closeButton()->click();
    EXPECT_FALSE(windowShownWelcome());
    EXPECT_EQ(Defaults::shared().stored(Welcome::laterKey), QString("41"));
    EXPECT_TRUE(offeredWelcome());

    // The next launch of the same build goes straight to the persona offer.
    relaunch();
    Welcome::offer();
    // Checks for no window at all, not just a hidden one; relaunch() has dropped the one closed
    // above.
    EXPECT_FALSE(Welcome::window());
    EXPECT_TRUE(offeredWelcome());

    // A new build asks again.
    relaunch();
    build("42");
    Welcome::offer();
    EXPECT_TRUE(windowShownWelcome());
    EXPECT_FALSE(offeredWelcome());
}

// Closing by the title bar is neither Later nor Done: no build is stored and the persona is not
// offered. With nothing stored for build 41, the next start would ask again, as the third case of
// the table in the next test shows.
TEST(Welcome, TheCloseButtonLeavesNothingBehind)
{
    asEdition("tromble");
    ResetWelcome reset;
    FakePermissionProbe probe;
    build("41");
    Welcome::offer();
    ASSERT_TRUE(windowShownWelcome());
    Welcome::window()->close();
    EXPECT_FALSE(windowShownWelcome());
    EXPECT_FALSE(Defaults::shared().stored(Welcome::laterKey));
    EXPECT_FALSE(offeredWelcome());
    // Opened again, it is the same window.
    QWidget* before = Welcome::window();
    // Closing only hides the window, so the pointer taken before stays valid and open() shows the
    // same object.
    Welcome::open();
    EXPECT_EQ(Welcome::window(), before);
    EXPECT_TRUE(windowShownWelcome());
}

// The window needs both a permission that is off and a build that differs from the stored one.
// Build "41" with nothing stored differs, and so does no build with "41" stored; no build with
// nothing stored counts as equal, so the persona is offered instead.
TEST(Welcome, NoWindowWhenBothAreOnOrTheBuildsMatch)
{
    struct Case {
        bool on;
        const char* build;
        const char* later;  // stored before
        bool window;
    } cases[] = {
        {true, "41", nullptr, false},
        {false, nullptr, nullptr, false},  // no build version and nothing stored: they match
        {false, "41", nullptr, true},
        {false, nullptr, "41", true},
    };
    for (const Case& c : cases) {
        asEdition("tromble");
        ResetWelcome reset;
        // Cases without a window set this flag, and those with one expect it unset, so no case may
        // inherit it from the one before.
        Defaults::shared().remove(MirelSetup::offeredKey);
        Defaults::shared().remove(Welcome::laterKey);
        FakePermissionProbe probe;
        probe.setAccessibility(c.on);
        probe.setScreen(c.on);
        build(c.build);
        // With no value in the case the key stays absent, rather than holding an empty string.
        if (c.later) Defaults::shared().set(Welcome::laterKey, QString(c.later));
        Welcome::offer();
        EXPECT_EQ(windowShownWelcome(), c.window) << c.on << " " << (c.build ? c.build : "-") << " " << (c.later ? c.later : "-");
        // Start-up ends in exactly one of the two: the window, or the persona's offer.
        EXPECT_EQ(offeredWelcome(), !c.window);
    }
}

// On a busy desktop the answer whether accessibility is on comes after start-up has
// asked: the window was opened on the answer before it, which said off.
TEST(Welcome, TheDecisionWaitsForTheDesktopsAnswer)
{
    struct Case {
        bool answered;  // within the limit
        bool window;
        const char* log;
    } cases[] = {
        {true, false, "permissions: Accessibility on, screen recording on\n"},
        {false, true, "permissions: Accessibility off, screen recording on\n"},  // the last answer stands
    };
    for (const Case& c : cases) {
        asEdition("tromble");
        ResetWelcome reset;
        Defaults::shared().remove(MirelSetup::offeredKey);
        FakePermissionProbe probe;
        probe.setScreen(true);
        // Holds the accessibility answer back until probe.answer(); until then the probe says off,
        // which is the answer the second case ends up with.
        probe.answerLater(true);
        build("41");
        FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        ClockTimers timers(clock);
        // The wait runs on the fake clock's timers, so the limit passes only when the test
        // advances it.
        Welcome::offer(timers.schedule());
        EXPECT_FALSE(Welcome::window()) << c.answered;
        EXPECT_FALSE(offeredWelcome()) << c.answered;
        // Stops one millisecond short of the limit. The first case then answers just in time, and
        // the second spends the last millisecond and is decided without an answer.
        timers.advance(Permissions::answerLimitMs - 1);
        if (c.answered) probe.answer();
        else timers.advance(1);
        EXPECT_EQ(windowShownWelcome(), c.window) << c.answered;
        EXPECT_EQ(offeredWelcome(), !c.window) << c.answered;
        EXPECT_TRUE(TestHome::readLog().contains(c.log)) << TestHome::readLog().toStdString();
        // An answer in time must also take the limit's timer away, or it would fire later and
        // decide a second time.
        EXPECT_EQ(timers.pending(), 0) << c.answered;
        // Decided once: a late answer opens nothing more.
        if (!c.answered) {
            probe.answer();
            EXPECT_EQ(TestHome::readLog().count("permissions: Accessibility off, screen recording"), 1);
        }
    }
}

// In this edition offer() hands over to the setup checklist, which is why ResetWelcome resets that
// window too. open() does not depend on the edition, so the settings can still show the welcome
// window.
TEST(Welcome, OstrillaNeverShowsItAtStart)
{
    asEdition("ostrilla");
    ResetWelcome reset;
    FakePermissionProbe probe;
    build("41");
    Welcome::offer();
    EXPECT_FALSE(Welcome::window());
    EXPECT_FALSE(TestHome::readLog().contains("permissions: Accessibility off, screen recording"));
    // The setup checklist's offer ran instead: without claude, its window.
    EXPECT_TRUE(SetupChecklist::window() && SetupChecklist::window()->isVisible());
    // Opened from the settings, it shows the microphone row and the note.
    Welcome::open();
    ASSERT_TRUE(viewWelcome());
    EXPECT_TRUE(viewWelcome()->row("mic"));
    EXPECT_TRUE(viewWelcome()->note()->isVisibleTo(Welcome::window()));
}

TEST(Welcome, TheRowsByEdition)
{
    struct Case {
        const char* edition;
        QStringList rows;
        QString accessibilityWhy;
        bool note;
    } cases[] = {
        {"tromble", {"accessibility", "mic", "screen"},
         "For the screenshot keys, pasting into Claude, lenses and Vuzeze Zedireri.", true},
        {"tavlin", {"accessibility", "screen"}, "For the highlight keys and pasting pictures into Claude.", false},
        {"ostrilla", {"accessibility", "mic", "screen"},
         "For the screenshot keys, pasting into Claude, lenses and Vuzeze Zedireri.", true},
    };
    for (const Case& c : cases) {
        // Rows come straight from the model here. No window is opened, so there is nothing for
        // ResetWelcome to clean up.
        asEdition(c.edition);
        FakePermissionProbe probe;
        Permissions permissions(probe);
        WelcomeModel model(permissions);
        QStringList ids;
        for (const WelcomeModel::Row& r : model.rows()) ids << r.id;
        EXPECT_EQ(ids, c.rows) << c.edition;
        EXPECT_EQ(model.rows()[0].title, "Accessibility");
        EXPECT_EQ(model.rows()[0].why, c.accessibilityWhy);
        EXPECT_EQ(model.noteShown(), c.note) << c.edition;
        // The microphone needs no permission here: its row is done.
        for (const WelcomeModel::Row& r : model.rows())
            if (r.id == "mic") {
                // The row is done although the probe has every permission off. In "tavlin", which
                // has no such row, the loop checks nothing.
                EXPECT_TRUE(r.done);
                EXPECT_TRUE(r.optional);
                EXPECT_EQ(r.why, "To talk to " + Mirel::name() + " on this computer. Your voice stays on the computer.");
            }
    }
}

// Drives a view on its own model instead of Welcome's window, so that the refresh timer can be
// replaced by the fake clock.
TEST(Welcome, AfterOpenTheResetHintAndReopenShowWhileAccessibilityStaysOff)
{
    asEdition("tromble");
    FakePermissionProbe probe;
    Permissions permissions(probe);
    FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    ClockTimers timers(clock);
    SetupModel::Sources sources = SetupModel::Sources::live();
    // Only the timer is swapped; the other sources stay the live ones.
    sources.later = timers.schedule();
    WelcomeModel model(permissions, sources);
    WelcomeView v(model);
    v.show();
    EXPECT_TRUE(model.refreshing());
    // isVisibleTo(&v) asks whether the widget itself is hidden within the view, whatever the state
    // of the view on screen.
    EXPECT_FALSE(v.resetHint()->isVisibleTo(&v));
    CheckRow* accessibility = v.row("accessibility");
    EXPECT_FALSE(accessibility->reopenLink()->isVisibleTo(&v));
    accessibility->button()->click();
    // The click asks the system once but grants nothing: the probe still says off, and this is the
    // state in which the hint and the links appear.
    EXPECT_EQ(probe.accessibilityRequests(), 1);
    EXPECT_TRUE(v.resetHint()->isVisibleTo(&v));
    EXPECT_TRUE(accessibility->reopenLink()->isVisibleTo(&v));
    // The link shows on the screen row as well, though only the accessibility button was pressed.
    EXPECT_TRUE(v.row("screen")->reopenLink()->isVisibleTo(&v));
    EXPECT_EQ(v.closeButton()->text(), "Later");
    // The hint and links have just appeared, so the view is fitted to them before the picture is
    // taken.
    v.adjustSize();
    Render::save(Render::grab(&v, v.size()), "welcome-sent");

    // Both switched on: within one refresh the rows tick off and Later becomes Done.
    probe.setAccessibility(true);
    probe.setScreen(true);
    // The view is not told of the change; it finds out at its next refresh, one interval later.
    timers.advance(WelcomeModel::refreshMs);
    EXPECT_TRUE(accessibility->mark()->done());
    EXPECT_FALSE(accessibility->button()->isVisibleTo(&v));
    EXPECT_FALSE(v.resetHint()->isVisibleTo(&v));
    EXPECT_EQ(v.closeButton()->text(), "Done");
    // Off screen nothing refreshes.
    v.hide();
    EXPECT_FALSE(model.refreshing());
    // Hiding must cancel the refresh already scheduled, not merely skip its work.
    EXPECT_EQ(timers.pending(), 0);
}

TEST(Welcome, ABuildFromTheSourceTreeOffersItAsAReleaseDoes)
{
    asEdition("tromble");
    ResetWelcome reset;
    FakePermissionProbe probe;
    AppInfo::setForTesting(std::nullopt);  // only what is compiled in
    // Needed for the rest of the test: without a version, and with nothing stored, the two would
    // count as equal and no window would open.
    ASSERT_TRUE(Welcome::buildVersion().has_value());
    Welcome::offer();
    EXPECT_TRUE(windowShownWelcome());
    viewWelcome()->closeButton()->click();
    EXPECT_EQ(Defaults::shared().stored(Welcome::laterKey), Welcome::buildVersion());
}
