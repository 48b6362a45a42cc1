/*
 * Checks the permission readings behind a capture diagnostic and the text report made from them. A
 * fake probe supplies three answers; the object reports false for all of them until start() or
 * refresh() reads the probe, and reading the same answers again sends no signal. A reading also
 * updates the shared Permissions. text() joins the held answers with values that the caller passes
 * in.
 */
#include "app/CaptureDiagnostic.h"

#include "app/Permissions.h"
#include "platform/AppInfo.h"
#include "support/FakePermissionProbe.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <QSysInfo>
#include <gtest/gtest.h>

TEST(CaptureDiagnostic, NothingIsReadUntilStarted)
{
    FakePermissionProbe probe;
    probe.setAccessibility(true);
    probe.setScreen(true);
    probe.setInput(true);
    CaptureDiagnostic d(probe);
    EXPECT_FALSE(d.trusted() || d.screen() || d.input());
    EXPECT_FALSE(d.running());

    QSignalSpy changed(&d, &CaptureDiagnostic::changed);
    d.start();
    EXPECT_TRUE(d.trusted() && d.screen() && d.input());
    EXPECT_TRUE(d.running());
    // Three answers turn from false to true in one start(), yet a single signal announces them
    // together.
    EXPECT_EQ(changed.count(), 1);
    d.refresh();
    EXPECT_EQ(changed.count(), 1);  // the same answers publish nothing
    d.stop();
    EXPECT_FALSE(d.running());
}

TEST(CaptureDiagnostic, WatchingKeepsTheSharedPermissionsCurrent)
{
    FakePermissionProbe probe;
    CaptureDiagnostic d(probe);
    EXPECT_FALSE(Permissions::shared().accessibility());
    probe.setAccessibility(true);
    d.refresh();
    EXPECT_TRUE(Permissions::shared().accessibility());
}

TEST(CaptureDiagnostic, TheReportHasSixLines)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tavlin");
    AppInfo::setForTesting(QJsonObject{{"CFBundleName", "Tavlin"}, {"CFBundleShortVersionString", "2.4"}});
    FakePermissionProbe probe;
    probe.setScreen(true);
    CaptureDiagnostic d(probe);
    d.refresh();

    // The empty optional is the time of the last sighting, so the report ends in "never"; with
    // 14:05:09 it ends in 2:05:09 PM.
    const QStringList never = d.text({false, "Meta+Alt", std::nullopt}).split('\n');
    EXPECT_EQ(never, (QStringList{
                         "Tavlin 2.4 · " + QSysInfo::prettyProductName(),
                         "Accessibility (AT-SPI IsEnabled): false",
                         "Screen Recording (X11 with XTest and XInput): true",
                         "Key watching (X11 with XTest and XInput): false",
                         "Key monitor installed: false",
                         "Last Meta+Alt seen: never",
                     }));

    const QDateTime seen(QDate(2025, 3, 4), QTime(14, 5, 9));
    const QString last = d.text({true, "Meta+Alt", seen}).split('\n').last();
    EXPECT_EQ(last, "Last Meta+Alt seen: 2:05:09 PM");
    // Newlines only separate the lines, with none after the last, so a split gives six entries and
    // no empty seventh.
    EXPECT_FALSE(d.text({}).endsWith('\n'));
}

TEST(CaptureDiagnostic, AVersionThatIsNoTextShowsAQuestionMark)
{
    TestHome::resetProcessState();
    AppInfo::setForTesting(QJsonObject{{"CFBundleName", "Vesk"}, {"CFBundleShortVersionString", 3}});
    FakePermissionProbe probe;
    CaptureDiagnostic d(probe);
    EXPECT_TRUE(d.text({}).startsWith("Vesk ? · ")) << d.text({}).toStdString();
}
