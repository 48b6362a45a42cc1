// The Packages pane on real widgets against the stand-in engine: typing,
// saving, the stored state, removing, and renders of the settings window at it.
#include "settings/view/PackageTrackingSection.h"

#include "app/Appearance.h"
#include "app/SettingsNav.h"
#include "settings/view/SettingsView.h"
#include "support/EngineRoot.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Types and clicks in the Packages pane as a user would and checks what reaches the engine and
// what the pane shows afterwards. Showing the pane starts a status run; saving and removing each
// start their own run followed by another status run, whose answer decides between the entry
// fields and the remove button. The scripted answers must therefore be in that order. Waits spin
// the event loop until the pane's text or the engine's call count changes.
constexpr int kEventWait = 30000;

QJsonObject said(bool saved) { return {{"stdout", saved ? "{\"saved\": true}" : "{\"saved\": false}"}}; }

}  // namespace

TEST(PackageTrackingSection, SavingShowsTheStoredStateAndRemovingBringsTheFieldsBack)
{
    EngineRoot engine;
    // In call order: the status run on showing, the "set" run, and the status run after it.
    engine.script("usps-keys", QJsonArray{said(false), QJsonObject{{"stdout", "{\"saved\": true}"}}, said(true)});
    PackageTrackingSection pane;
    Render::grab(&pane, QSize(640, 520));  // on screen: a status run
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.calls().size() == 1; }, kEventWait));
    ASSERT_TRUE(engine.waitUntilDone());
    // The engine has finished by now, but its answer may still be queued as an event; this lets
    // the pane read it.
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.callArgs().last(), (QStringList{"usps-keys", "status"}));
    EXPECT_EQ(pane.state()->text(), "Not set");
    EXPECT_TRUE(pane.keyField()->isVisible());
    EXPECT_TRUE(pane.secretField()->isVisible());
    EXPECT_EQ(pane.secretField()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(pane.removeButton()->isVisible());
    EXPECT_FALSE(pane.note()->isVisible());
    EXPECT_EQ(pane.saveButton()->text(), "Save to Keyring");

    // Only spaces keep the button off.
    QTest::keyClicks(pane.keyField(), "   ");
    QTest::keyClicks(pane.secretField(), "s1");
    EXPECT_FALSE(pane.saveButton()->isEnabled());
    // Typed after the three spaces, so the field holds "   k1 " while the engine is sent "k1".
    QTest::keyClicks(pane.keyField(), "k1 ");
    EXPECT_TRUE(pane.saveButton()->isEnabled());
    QTest::mouseClick(pane.saveButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.state()->text() == "In your keyring"; }, kEventWait));
    // Index 1 is the "set" run, as index 0 was the status run from showing the pane.
    EXPECT_EQ(engine.calls()[1]["stdin"].toString(), R"({"client_id":"k1","client_secret":"s1"})");
    EXPECT_EQ(pane.note()->text(), "Saved in your keyring.");
    EXPECT_TRUE(pane.note()->isVisible());
    // Stored keys: only the remove button, and no field holds what was typed.
    EXPECT_TRUE(pane.removeButton()->isVisible());
    EXPECT_FALSE(pane.keyField()->isVisible());
    EXPECT_FALSE(pane.saveButton()->isVisible());
    // Checked on hidden fields: hiding alone would leave the secret in the widget.
    EXPECT_EQ(pane.keyField()->text(), "");
    EXPECT_EQ(pane.secretField()->text(), "");
    ASSERT_TRUE(engine.waitUntilDone());
    Render::save(Render::grab(&pane, QSize(640, 520)), "PackageTrackingSection-saved");

    // A single object instead of a list answers both runs that follow. The remove run gets it too,
    // and the note still reads as removed.
    engine.script("usps-keys", said(false));
    QTest::mouseClick(pane.removeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.state()->text() == "Not set"; }, kEventWait));
    EXPECT_EQ(pane.note()->text(), "Removed from your keyring.");
    EXPECT_TRUE(pane.keyField()->isVisible());
    EXPECT_FALSE(pane.removeButton()->isVisible());
    // Only the last two calls are compared, so the runs made before the click do not matter.
    EXPECT_EQ(engine.callArgs().mid(engine.calls().size() - 2),
              (QList<QStringList>{{"usps-keys", "remove"}, {"usps-keys", "status"}}));
    EXPECT_TRUE(pane.footer().startsWith("Free keys from developers.usps.com (Developer Apps → your app)."));
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(PackageTrackingSection, TheSettingsWindowShowsThePackagesPane)
{
    EngineRoot engine;
    engine.script("usps-keys", said(false));
    for (const bool dark : {false, true}) {
        QApplication::setPalette(Appearance::palette(dark));
        // Built after the palette is set, once for each tone.
        SettingsView view({[] {}, [] {}, [] {}});
        SettingsNav::shared().setPane(SettingsPane::tracking);
        Render::grab(&view, QSize(760, 560));
        auto* pane = qobject_cast<PackageTrackingSection*>(view.paneWidget(SettingsPane::tracking));
        ASSERT_TRUE(pane);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine.calls().isEmpty(); }, kEventWait));
        ASSERT_TRUE(engine.waitUntilDone());
        // Typed so that the picture shows a filled field beside an empty one.
        QTest::keyClicks(pane->keyField(), "k1");
        Render::save(Render::grab(&view, QSize(760, 560)), QString("SettingsPackages-") + (dark ? "dark" : "light"));
    }
    // Puts the application's light palette back for later tests.
    QApplication::setPalette(Appearance::palette(false));
}
