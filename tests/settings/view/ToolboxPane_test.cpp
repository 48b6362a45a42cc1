// The Toolbox pane on real widgets against the stand-in engine: its sections and
// counts, the switches, the spinner and the failed load, renders of the window at it.
#include "settings/view/ToolboxPane.h"

#include "app/Appearance.h"
#include "app/Mirel.h"
#include "app/SettingsNav.h"
#include "base/Files.h"
#include "platform/AppInfo.h"
#include "settings/view/SettingsView.h"
#include "support/EngineRoot.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "ui/FormSection.h"
#include "ui/ToggleSwitch.h"

#include <QJsonDocument>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Milliseconds, and only a ceiling: each wait returns as soon as its condition holds, so a passing
// run doesn't take this long.
constexpr int kWaitToolboxPane = 30000;

// A tool that the organisation has not turned off is captioned with its "touches" text, so "web"
// shows as "reads web".
QJsonObject tool(const QString& id, bool on, bool orgOff = false)
{
    return {{"id", id}, {"title", id.toUpper()}, {"touches", "reads " + id}, {"on", on}, {"orgOff", orgOff}};
}

QJsonObject agent(const QString& name, const QString& title, const QJsonArray& tools)
{
    return {{"name", name}, {"title", title}, {"mission", name != "chat"}, {"tools", tools}};
}

// The reply travels as the text of the scripted run's stdout, so the pane has to parse it as it
// would real output.
QJsonObject reply(const QJsonArray& agents)
{
    return {{"stdout", QString::fromUtf8(QJsonDocument(QJsonObject{{"agents", agents}}).toJson())}};
}

// Chat stands last in the reply but is drawn first, and the agent without tools gets no section.
// Zed before alpha shows that the rest keep the reply's order: sorting by name would put "b"
// before "zeta".
QJsonObject threeAgents()
{
    return reply({agent("zeta", "Zed", {tool("web", true), tool("mail", true, true), tool("maps", false),
                                        tool("news", true), tool("weather", true)}),
                  agent("b", "alpha", {tool("web", true)}), agent("none", "Empty", {}),
                  agent("chat", "Chat", {tool("weather", true)})});
}

QStringList headers(const ToolboxPane& pane)
{
    QStringList out;
    for (const ToolboxPane::Drawn& d : pane.drawn()) out << d.title->text() + " | " + d.count->text();
    return out;
}

}  // namespace

TEST(ToolboxPane, SectionsInShownOrderWithCountsAndSwitchesThatRunTheEngine)
{
    EngineRoot engine;
    engine.script("toolbox", threeAgents());
    int resets = 0;
    ToolboxPane pane(nullptr, [&resets] { ++resets; });
    Render::grab(&pane, QSize(640, 900));
    // Three sections from four agents, because "Empty" has no tools.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.drawn().size() == 3; }, kWaitToolboxPane));
    // Zed counts 3 of 5: web, news and weather. Mail is on in the reply but doesn't count, since
    // the organisation turned it off, and maps is off.
    EXPECT_EQ(headers(pane), (QStringList{Mirel::name() + ", Chat and calls | 1 of 1 on", "Zed | 3 of 5 on",
                                          "alpha | 1 of 1 on"}));
    EXPECT_FALSE(pane.spinner()->isVisible());
    EXPECT_FALSE(pane.failure()->isVisible());

    // Turned off by the organisation: shown off, fixed, and saying so.
    const ToolboxPane::Drawn& zed = pane.drawn()[1];
    // Switches and captions share the order of the tools in the reply: 0 is web, 1 is mail, 2 is
    // maps.
    ToggleSwitch* mail = zed.switches[1];
    EXPECT_FALSE(mail->isChecked());
    EXPECT_FALSE(mail->isEnabled());
    EXPECT_EQ(zed.captions[1]->text(), "Turned off by your organization.");
    EXPECT_EQ(zed.captions[0]->text(), "reads web");
    EXPECT_TRUE(zed.switches[0]->isChecked());
    EXPECT_FALSE(zed.switches[2]->isChecked());

    // One spy serves both clicks. wait() returns on the next emission, not on one already
    // recorded, so the second wait really belongs to the second click.
    QSignalSpy switched(&pane.model(), &ToolboxModel::switched);
    QTest::mouseClick(zed.switches[2], Qt::LeftButton);
    EXPECT_EQ(headers(pane).value(1), "Zed | 4 of 5 on");  // at once
    ASSERT_TRUE(switched.wait(kWaitToolboxPane));
    EXPECT_EQ(engine.callArgs().last(), (QStringList{"toolbox", "set", "zeta", "maps", "on"}));
    EXPECT_TRUE(TestHome::readLog().contains("toolbox: zeta maps on\n"));
    // Zeta is not the assistant, so its switch leaves the callback alone even after the engine has
    // answered.
    EXPECT_EQ(resets, 0);

    // The assistant's switch resets its sessions once the engine has it.
    QTest::mouseClick(pane.drawn()[0].switches[0], Qt::LeftButton);
    EXPECT_EQ(resets, 0);
    ASSERT_TRUE(switched.wait(kWaitToolboxPane));
    EXPECT_EQ(engine.callArgs().last(), (QStringList{"toolbox", "set", "chat", "weather", "off"}));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(headers(pane).value(0), Mirel::name() + ", Chat and calls | 0 of 1 on");

    // Each appearance loads again and shows what the engine now says.
    engine.script("toolbox", reply({agent("b", "alpha", {tool("web", false)})}));
    // show() does nothing to a widget that is already visible, so the pane is hidden first. The
    // new reply has one agent, so a size of 1 can come only from the second load.
    pane.hide();
    pane.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane.drawn().size() == 1; }, kWaitToolboxPane));
    EXPECT_EQ(headers(pane), QStringList{"alpha | 0 of 1 on"});
    // A bare "toolbox" is a load; a switch would have added "set" and its arguments.
    EXPECT_EQ(engine.callArgs().last(), QStringList{"toolbox"});
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(ToolboxPane, TheSpinnerShowsOnlyWhileLoadingWithNothingAndABrokenReplyLeavesTheIntroduction)
{
    EngineRoot engine;
    // The scripted run holds its answer until a file exists at this path, which keeps the pane in
    // its loading state for as long as the checks need.
    const QString gate = QDir(TestHome::path()).filePath("go");
    // Valid JSON, but the agent has neither title nor tools. That draws no section and does not
    // raise the failure panel, which is kept for an engine that cannot run.
    engine.script("toolbox", QJsonObject{{"gate", gate}, {"stdout", "{\"agents\": [{\"name\": \"x\"}]}"}});
    ToolboxPane pane;
    Render::grab(&pane, QSize(640, 400));
    EXPECT_TRUE(pane.model().loading());
    EXPECT_TRUE(pane.spinner()->isVisible());
    // An empty file is enough, as its existence opens the gate.
    ASSERT_TRUE(Files::writeAtomic(gate, QByteArray()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.model().loading(); }, kWaitToolboxPane));
    EXPECT_FALSE(pane.spinner()->isVisible());
    EXPECT_FALSE(pane.failure()->isVisible());
    EXPECT_TRUE(pane.drawn().isEmpty());
    EXPECT_TRUE(pane.findChild<QLabel*>("introduction")->isVisible());
    EXPECT_EQ(pane.findChild<QLabel*>("introduction")->text(), ToolboxPane::introduction());
    // Plain text on the pane, not boxed as a section is (it read as a field that cannot be used).
    for (QWidget* up = pane.findChild<QLabel*>("introduction")->parentWidget(); up; up = up->parentWidget())
        EXPECT_FALSE(qobject_cast<FormSection*>(up));
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(ToolboxPane, ALoadThatCannotRunTheEngineSaysSo)
{
    // The variable belongs to the whole process, so it is kept here and put back at the end for
    // the tests that follow. The checks between are EXPECTs, which carry on after a mismatch and
    // so still reach the restore.
    const QByteArray root = qgetenv("VESK_ROOT");
    qunsetenv("VESK_ROOT");
    // An empty object overrides the app's own information; the nullopt at the end lifts the
    // override.
    AppInfo::setForTesting(QJsonObject{});
    ToolboxPane pane;
    Render::grab(&pane, QSize(640, 400));
    // Nothing is waited for: with no engine to start, the failure is already up when the grab
    // returns.
    EXPECT_FALSE(pane.spinner()->isVisible());
    EXPECT_TRUE(pane.failure()->isVisible());
    // No engine at all: what is missing and what to do.
    EXPECT_EQ(pane.failure()->findChild<QLabel*>("toolsNote")->text(),
              "Tromble's engine is missing: VESK_ROOT is not set. Install the engine, set VESK_ROOT to its folder (the one "
              "that holds bin/vesk) and start Tromble again.");
    AppInfo::setForTesting(std::nullopt);
    qputenv("VESK_ROOT", root);
}

TEST(ToolboxPane, TheSettingsWindowShowsTheToolboxPane)
{
    EngineRoot engine;
    engine.script("toolbox", threeAgents());
    for (const bool dark : {false, true}) {
        // Set before the view is made, so that its widgets are built under the palette they are
        // drawn with.
        QApplication::setPalette(Appearance::palette(dark));
        SettingsView view({[] {}, [] {}, [] {}});
        SettingsNav::shared().setPane(SettingsPane::toolbox);
        Render::grab(&view, QSize(760, 640));
        auto* pane = qobject_cast<ToolboxPane*>(view.paneWidget(SettingsPane::toolbox));
        ASSERT_TRUE(pane);
        // Without this wait the saved picture could catch the pane before its sections arrive.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pane->drawn().size() == 3; }, kWaitToolboxPane));
        Render::save(Render::grab(&view, QSize(760, 640)), QString("SettingsToolbox-") + (dark ? "dark" : "light"));
    }
    // The palette is application-wide, so the light one is put back for later tests.
    QApplication::setPalette(Appearance::palette(false));
    EXPECT_TRUE(engine.waitUntilDone());
}
