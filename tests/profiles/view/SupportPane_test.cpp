// The support pane on real widgets: every row's click, "Feedback" only through
// the feedback page, and the version beside "Version".
#include "profiles/view/SupportPane.h"
#include "RecordingNavigation.h"
#include "app/Appearance.h"
#include "platform/AppInfo.h"
#include "shell/ShellNavigation.h"
#include "settings/Site.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

TEST(SupportPane, RowsOpenTheirPagesAndFeedbackGoesThroughTheFeedbackPage)
{
    FakeWorkspace workspace;
    auto recording = std::make_unique<RecordingNavigation>(false);
    // The plain pointer is taken before ownership moves to Navigation. It may be used only until
    // the next install() replaces the recorder.
    RecordingNavigation* going = recording.get();
    Navigation::install(std::move(recording));
    const QList<SupportLinks::Link> links = SupportLinks::links();
    QList<SupportLinks::Link> withBad = links;
    // A sixth row whose address is no web address, to show that a click on it opens nothing and
    // asks nothing of the navigation.
    withBad << SupportLinks::Link{"globe", "Broken", "broken", "not an address"};
    SupportPane pane(withBad);
    Render::grab(&pane, QSize(640, 600));
    ASSERT_EQ(pane.rows().size(), 6);
    QStringList names;
    for (QAbstractButton* row : pane.rows()) {
        names << row->text();
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    }
    EXPECT_EQ(names, (QStringList{"X", "LinkedIn", "Website", "Help", "Feedback", "Broken"}));
    // Four pages opened; the feedback row never opens its own address; the broken one nothing.
    EXPECT_EQ(workspace.links, (QList<QUrl>{QUrl(links[0].url), QUrl(links[1].url), QUrl(links[2].url), QUrl(links[3].url)}));
    EXPECT_EQ(going->calls, QStringList{"feedback"});

    // The program's navigation sends it to the feedback page's own opener.
    Navigation::install(std::make_unique<ShellNavigation>());
    // Row 4, counted from zero, is "Feedback". The recorder only noted the request; here it
    // reaches the workspace and adds a fifth link to the four pages.
    QTest::mouseClick(pane.rows()[4], Qt::LeftButton, {}, pane.rows()[4]->rect().center());
    ASSERT_EQ(workspace.links.size(), 5);
    EXPECT_EQ(workspace.links[4], Site::feedbackPage(Site::systemVersion()));
    EXPECT_EQ(workspace.links[4].path(), "/feedback/");
    // The navigation is shared by the whole program, so it is taken out again before other tests
    // run.
    Navigation::install(nullptr);
}

TEST(SupportPane, TheVersionComesFromTheBundle)
{
    // Stands in for the bundle's own values. The label puts the build number in brackets after the
    // version: "1.4" and "12" give "1.4 (12)".
    AppInfo::setForTesting(QJsonObject{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "12"}});
    EXPECT_EQ(SupportPane::version(), "1.4 (12)");
    {
        SupportPane pane(SupportLinks::links());
        EXPECT_EQ(pane.versionLabel()->text(), "1.4 (12)");
        for (const bool dark : {false, true}) {
            // The palette is set for the whole application before the pane is made, so the pane is
            // built in it. The light one is put back after the loop.
            QApplication::setPalette(Appearance::palette(dark));
            SupportPane shown(SupportLinks::links());
            Render::save(Render::grab(&shown, QSize(640, 600)), QString("SupportPane-") + (dark ? "dark" : "light"));
        }
        QApplication::setPalette(Appearance::palette(false));
    }
    // A bundle whose build number is not text.
    AppInfo::setForTesting(QJsonObject{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", QJsonValue()}});
    // A JSON null is not text, so a question mark takes the place of the build number and the
    // version still shows.
    EXPECT_EQ(SupportPane(SupportLinks::links()).versionLabel()->text(), "1.4 (?)");
    AppInfo::setForTesting(std::nullopt);
}
