/*
 * Checks the tray menu as plain data, without drawing it: a State and a set of Actions go into
 * rows(), which gives back Row values holding title, visibility, check mark and what a click does.
 * Some tests make the State by hand and pass recording or empty actions; others use current() and
 * live(), which read and write the running program's settings, agents and mode file. Rows are a
 * snapshot, so after a click or a changed setting they have to be built again; followSettings()
 * tells when a setting calls for it.
 */
#include "paste/PasterPictures.h"
#include "shell/MenuContent.h"

#include "agents/AgentStore.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/DataFolder.h"
#include "support/FakePermissionProbe.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "voice/VoiceAgent.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using MenuContent::Kind;
using MenuContent::Row;

namespace {

// A state with the permissions given and no call, agents or lenses, so a test changes just the
// fields it is about. Fields not set here, such as numberPictures, keep State's defaults.
MenuContent::State granted()
{
    MenuContent::State s;
    s.appName = "Vesk";
    s.personaName = "Mirel";
    s.accessLabel = "Accessibility";
    s.keysLabel = "Meta+Alt";
    s.captureMode = "area";
    s.accessibility = true;
    s.screen = true;
    s.canCapture = true;
    s.expanderTrusted = true;
    return s;
}

// The titles of the rows shown, submenus by their title only.
QStringList shown(const QList<Row>& rows)
{
    QStringList out;
    for (const Row& r : rows)
        if (r.visible) out << (r.kind == Kind::separator ? QStringLiteral("---") : r.title);
    return out;
}

}  // namespace

TEST(MenuContent, RowsInOrderWithEverythingGranted)
{
    MenuContent::State s = granted();
    s.agents = {{"chat", "Mirel"}, {"mission-news", "News"}};
    // Given with pirate first but expected with brief first: the rows are sorted by name. Brief
    // shows its abbreviation ";b"; pirate has none and gets ";" before its own name.
    s.lenses = {{"pirate", "Talk like a pirate"}, {"brief", "Keep it short"}};
    s.abbreviations = {{"brief", ";b"}};
    EXPECT_EQ(shown(MenuContent::rows(s, {})), (QStringList{
        "Talk to Mirel: talk keys on", "Guide me…", "Vuzeze Zedireri…", "Usage…", "Settings…", "Setup Checklist…",
        "Send Feedback…", "Show overlay", "Agent mode", "Open Mirel…", "Open News…", "---",
        "Shortcuts in Claude", ";b  Keep it short", ";pirate  Talk like a pirate", "Edit lenses…", "---",
        "Screenshot with Meta+Alt", "Screenshot mode", "Select area", "Draw to highlight",
        "Reset picture numbering (🖼 1 next)", "---", "Quit Vesk"}));
    const auto rows = MenuContent::rows(s, {});
    EXPECT_EQ(MenuContent::find(rows, "settings")->keys, "Ctrl+,");
    EXPECT_EQ(MenuContent::find(rows, "quit")->keys, "Ctrl+Q");
    EXPECT_EQ(MenuContent::find(rows, "lens:brief")->kind, Kind::text);
    // The tray has no Help menu: the setup checklist is reopened from here.
    int checklist = 0;
    MenuContent::Actions actions;
    actions.openSetupChecklist = [&] { ++checklist; };
    // find() gives a pointer into the list it searched. The list here is a temporary that lives to
    // the end of this expression, long enough for the call; to keep the pointer longer, hold the
    // list in a variable.
    MenuContent::find(MenuContent::rows(s, actions), "setupChecklist")->action();
    EXPECT_EQ(checklist, 1);
}

// The Permissions row shows when either grant is missing, while each allow row follows its own. In
// the table screen and canCapture move together.
TEST(MenuContent, PermissionRowsFollowEachState)
{
    struct Case {
        const char* name;
        bool accessibility, screen, canCapture;
        bool allowScreenshots, allowAccess, permissions;
    } cases[] = {
        {"both granted", true, true, true, false, false, false},
        {"screen missing", true, false, false, true, false, true},
        {"accessibility missing", false, true, true, false, true, true},
        {"both missing", false, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        MenuContent::State s = granted();
        s.accessibility = c.accessibility;
        s.screen = c.screen;
        s.canCapture = c.canCapture;
        const auto rows = MenuContent::rows(s, {});
        // find() returns hidden rows too, so visible can be read for a row that should not show.
        EXPECT_EQ(MenuContent::find(rows, "allowScreenshots")->visible, c.allowScreenshots) << c.name;
        EXPECT_EQ(MenuContent::find(rows, "allowAccess")->visible, c.allowAccess) << c.name;
        EXPECT_EQ(MenuContent::find(rows, "permissions")->visible, c.permissions) << c.name;
        // These four follow canCapture alone: with only accessibility missing they still show.
        for (const char* id : {"screenshot", "screenshotMode", "screenshotMode:area", "screenshotMode:draw"})
            EXPECT_EQ(MenuContent::find(rows, id)->visible, c.canCapture) << c.name << " " << id;
    }
    MenuContent::State s = granted();
    s.accessibility = false;
    s.accessLabel = "Device Control and Data Access";
    EXPECT_EQ(MenuContent::find(MenuContent::rows(s, {}), "allowAccess")->title,
              "Screenshots and paste need Device Control and Data Access: allow…");
}

// A call in progress leads the menu, with the way back to its window.
TEST(MenuContent, ACallInProgressComesFirstWithTheWayBack)
{
    MenuContent::State s = granted();
    EXPECT_EQ(shown(MenuContent::rows(s, {})).first(), "Talk to Mirel: talk keys on");
    s.callWith = "Dava";
    int shownCall = 0;
    MenuContent::Actions actions;
    actions.showCall = [&] { ++shownCall; };
    const auto rows = MenuContent::rows(s, actions);
    // The call puts three rows at the top and moves the usual first row to fourth place. With
    // callWith empty, as in granted(), none of them shows.
    EXPECT_EQ(shown(rows).mid(0, 4), (QStringList{"On a call with Dava", "Show the Call", "---", "Talk to Mirel: talk keys on"}));
    EXPECT_FALSE(MenuContent::find(rows, "call")->enabled);
    MenuContent::find(rows, "showCall")->action();
    EXPECT_EQ(shownCall, 1);
}

// Each case changes a fresh granted(), so no case sees another's change. The circleAsk row needs
// its switch and capture together, hence its three cases.
TEST(MenuContent, ConditionalRows)
{
    struct Case {
        const char* name;
        std::function<void(MenuContent::State&)> change;
        const char* id;
        bool visible;
    } cases[] = {
        {"circle + ask needs the labs switch", [](auto&) {}, "circleAsk", false},
        {"circle + ask with the labs switch", [](auto& s) { s.circleAsk = true; }, "circleAsk", true},
        {"circle + ask needs capture", [](auto& s) { s.circleAsk = true; s.canCapture = false; }, "circleAsk", false},
        {"numbering off hides the reset", [](auto& s) { s.numberPictures = false; }, "resetNumbering", false},
        {"untrusted expander: the allow row", [](auto& s) { s.expanderTrusted = false; }, "allowShortcuts", true},
        {"untrusted expander: no switch", [](auto& s) { s.expanderTrusted = false; }, "shortcuts", false},
        {"trusted expander: no allow row", [](auto&) {}, "allowShortcuts", false},
    };
    for (const Case& c : cases) {
        MenuContent::State s = granted();
        c.change(s);
        EXPECT_EQ(MenuContent::find(MenuContent::rows(s, {}), c.id)->visible, c.visible) << c.name;
    }
}

// A switch's action passes the value to change to, not the present one: overlayVisible is true, so
// its click sends false, noted as "overlay 0". A mode choice sends its own name, "area".
TEST(MenuContent, SwitchesFlipAndChoicesPick)
{
    MenuContent::State s = granted();
    s.overlayVisible = true;
    s.captureMode = "draw";
    QStringList calls;
    MenuContent::Actions a;
    a.setOverlayVisible = [&](bool on) { calls << QString("overlay %1").arg(on); };
    a.setTalkKeysOn = [&](bool on) { calls << QString("talk %1").arg(on); };
    a.setCaptureMode = [&](const QString& m) { calls << "mode " + m; };
    const auto rows = MenuContent::rows(s, a);
    EXPECT_TRUE(MenuContent::find(rows, "overlay")->checked);
    EXPECT_TRUE(MenuContent::find(rows, "screenshotMode:draw")->checked);
    EXPECT_FALSE(MenuContent::find(rows, "screenshotMode:area")->checked);
    MenuContent::find(rows, "overlay")->action();
    MenuContent::find(rows, "talk")->action();
    MenuContent::find(rows, "screenshotMode:area")->action();
    EXPECT_EQ(calls, (QStringList{"overlay 0", "talk 1", "mode area"}));
}

TEST(MenuContent, AgentModeLists_NoneThenLensesByName)
{
    MenuContent::State s = granted();
    s.lenses = {{"pirate", ""}, {"brief", ""}};
    s.agentMode = "pirate";
    const auto rows = MenuContent::rows(s, {});
    const Row* picker = MenuContent::find(rows, "mode");
    ASSERT_EQ(picker->kind, Kind::submenu);
    QStringList titles, checked;
    // None is not a lens: it leads the list, ahead of the sorted names. The check mark is on the
    // lens that agentMode names.
    for (const Row& r : picker->children) {
        titles << r.title;
        if (r.checked) checked << r.title;
    }
    EXPECT_EQ(titles, (QStringList{"None", "brief", "pirate"}));
    EXPECT_EQ(checked, QStringList{"pirate"});
}

TEST(MenuContent, LensTriggers)
{
    // An abbreviation is used just as written, with no ";" added; only a lens without one falls
    // back to ";" and its name.
    EXPECT_EQ(MenuContent::trigger("brief", {{"brief", "bb"}}), "bb");
    EXPECT_EQ(MenuContent::trigger("pirate", {{"brief", "bb"}}), ";pirate");

    const QString file = MenuContent::abbreviationsFile();
    EXPECT_EQ(file, Flavor::data() + "/lenses/abbreviations.json");
    QDir().mkpath(Flavor::data() + "/lenses");
    // The file counts whole or not at all: in the last case "brief" has a proper text, yet the
    // number beside it empties the result. Broken JSON and a list in place of an object give the
    // same empty map.
    struct Case { const char* name; QByteArray bytes; QMap<QString, QString> read; } cases[] = {
        {"names to texts", R"({"brief": ";b", "pirate": "arr"})", {{"brief", ";b"}, {"pirate", "arr"}}},
        {"not JSON", "{brief", {}},
        {"a list", R"([";b"])", {}},
        {"one value not text", R"({"brief": ";b", "pirate": 3})", {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Files::writeAtomic(file, c.bytes));
        EXPECT_EQ(MenuContent::readAbbreviations(), c.read) << c.name;
    }
    // A missing file reads like one without abbreviations.
    QFile::remove(file);
    EXPECT_TRUE(MenuContent::readAbbreviations().isEmpty());
}

TEST(MenuContent, TheModePickerWritesTheModeFile)
{
    FakePermissionProbe probe;
    MenuContent::State s = MenuContent::current();
    s.lenses = {{"pirate", "Arr"}};  // the lens store is not built: its lenses are given here
    const auto rows = MenuContent::rows(s, MenuContent::live());
    // The choices are children of the picker, and find() reaches them from the top list. An id is
    // "mode:" and the lens name, so None is "mode:" with nothing after it.
    MenuContent::find(rows, "mode:pirate")->action();
    EXPECT_EQ(Files::read(AgentStore::shared().modeFile()), QByteArray("pirate\n"));
    EXPECT_EQ(AgentStore::shared().mode(), QString("pirate"));

    const auto after = MenuContent::rows(MenuContent::current(), MenuContent::live());
    MenuContent::find(after, "mode:")->action();
    // Choosing None writes an empty line; it does not remove the file.
    EXPECT_EQ(Files::read(AgentStore::shared().modeFile()), QByteArray("\n"));
    // The rows in after were made before the click and still hold the old check mark, so they are
    // built once more.
    const auto none = MenuContent::rows(MenuContent::current(), MenuContent::live());
    EXPECT_TRUE(MenuContent::find(none, "mode:")->checked);
}

TEST(MenuContent, TheRunningProgramsStateAndAgents)
{
    // The probe is not passed to anything, yet current() reports what it grants, so it has to be
    // set up before the state is read.
    FakePermissionProbe probe;
    probe.setAccessibility(true);
    DataFolder data(TestHome::dataFolder());
    data.agent("chat").agent("research").mission("mission-news", QJsonObject{{"title", "Morning news"}});
    // Has the store read the folders just written. It must come before current(), whose agents are
    // expected to include them.
    AgentStore::shared().refresh();
    const MenuContent::State s = MenuContent::current();
    EXPECT_TRUE(s.accessibility);
    EXPECT_FALSE(s.screen);
    QStringList titles;
    for (const auto& agent : s.agents) titles << agent.title;
    EXPECT_TRUE(titles.contains("Mirel")) << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains("Research")) << titles.join(", ").toStdString();
    EXPECT_TRUE(titles.contains("Morning news")) << titles.join(", ").toStdString();
    const auto rows = MenuContent::rows(s, {});
    EXPECT_EQ(MenuContent::find(rows, "open:chat")->title, "Open Mirel…");
}

TEST(MenuContent, ResetPictureNumberingStoresZeroAndLogs)
{
    FakePermissionProbe probe;
    Defaults::shared().setReal("pictures.at", 1773129600.5);
    MenuContent::State s = granted();
    const auto rows = MenuContent::rows(s, MenuContent::live());
    MenuContent::find(rows, "resetNumbering")->action();
    // The real the numbering reads, so the next label is number 1.
    EXPECT_EQ(Defaults::shared().value("pictures.at")->kind, Defaults::Kind::real);
    EXPECT_EQ(Defaults::shared().real("pictures.at"), 0.0);
    EXPECT_EQ(PasterPictures::pictureLabel(), "🖼 1 ");
    EXPECT_TRUE(TestHome::readLog().contains("pictures: numbering starts over"));
}

TEST(MenuContent, AnOpenMenuFollowsEachSettingItShows)
{
    FakePermissionProbe probe;
    QObject menu;
    int redraws = 0;
    MenuContent::followSettings(&menu, [&] { ++redraws; });
    Defaults& d = Defaults::shared();
    // Here redraws is the total so far, not the count of one step, so the steps must run in this
    // order. A total that stays, as 4 does at the end, marks a setting that must not redraw.
    const struct {
        std::function<void()> change;
        int redraws;
        const char* what;
    } steps[] = {
        {[&] { d.setBool("unrelated", true); }, 0, "a setting the menu does not show"},
        {[&] { d.setText("mirel.name", "Ada"); }, 1, "the persona's name"},
        {[&] { d.setBool("labs.circleAsk", true); }, 2, "circle to ask"},
        {[&] { d.setBool("screenshots.number", false); }, 3, "numbered pictures"},
        {[&] { VoiceAgent::shared().setEnabled(false); }, 4, "talk keys"},
        {[&] { d.setReal("pictures.at", 3); }, 4, "a setting the menu only writes"},
    };
    for (const auto& step : steps) {
        step.change();
        // Read straight after the change, with no turn of the event loop: the redraw has to be
        // called at once, and once per change.
        EXPECT_EQ(redraws, step.redraws) << step.what;
    }
    const MenuContent::State s = MenuContent::current();
    EXPECT_EQ(s.personaName, "Ada");
    EXPECT_TRUE(s.circleAsk);
    EXPECT_FALSE(s.numberPictures);
    EXPECT_FALSE(s.talkKeysOn);
}

TEST(MenuContent, AllowRowsAskThroughThePermissions)
{
    FakePermissionProbe probe;
    probe.setAccessibility(true);
    // Both allow rows are hidden in this state, but their actions still work when reached by id.
    const auto rows = MenuContent::rows(granted(), MenuContent::live());
    MenuContent::find(rows, "allowScreenshots")->action();  // accessibility is there: screen capture
    MenuContent::find(rows, "allowAccess")->action();       // named: asked even so
    using Pane = PermissionProbe::Pane;
    EXPECT_EQ(probe.opened(), (QList<Pane>{Pane::screenCapture, Pane::accessibility}));
    EXPECT_EQ(probe.accessibilityRequests(), 1);
}
