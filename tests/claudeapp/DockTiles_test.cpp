#include "agents/AgentStore.h"
#include "agents/StoreViews.h"
#include "app/Feature.h"
#include "app/Flavor.h"
#include "app/Permissions.h"
#include "claudeapp/DockActions.h"
#include "claudeapp/DockTiles.h"
#include "claudeapp/Highlighter.h"
#include "claudeapp/SessionButtonState.h"
#include "prompts/LensStore.h"
#include "support/ClockTimers.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakePermissionProbe.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Row = DockTiles::Row;

namespace {

std::function<bool(Feature)> only(const QSet<Feature::Value>& on)
{
    return [on](Feature f) { return on.contains(Feature::Value(f)); };
}

const QSet<Feature::Value> everything{Feature::capture, Feature::lenses, Feature::commands, Feature::usage,
                                      Feature::history, Feature::sessions, Feature::pin, Feature::guide,
                                      Feature::voice,   Feature::chat,     Feature::board};

// Claude's menu as a test scripts it: every press answers `answer`.
struct Menu {
    bool answer = false;
    QStringList pressed;
    int beeps = 0;
    QStringList pasted;
    Menu()
    {
        DockActions::setMenuRunner([this](const QString& title, std::function<void(bool)> done) {
            pressed << title;
            done(answer);
        });
        DockActions::setBeep([this] { ++beeps; });
        DockActions::setPaste([this](const QString& text) { pasted << text; });
    }
    ~Menu()
    {
        DockActions::setMenuRunner({});
        DockActions::setBeep({});
        DockActions::setPaste({});
        DockActions::setSchedule({});
    }
};

}  // namespace

TEST(DockTiles, TheGridsRowsFollowEditionsAndFeatures)
{
    auto without = [](std::initializer_list<Feature::Value> off) {
        QSet<Feature::Value> on = everything;
        for (Feature::Value f : off) on.remove(f);
        return on;
    };
    struct Case {
        const char* what;
        Flavor flavor;
        int unread;
        bool agents;
        QSet<Feature::Value> on;
        QList<Row> rows;
    };
    const Case cases[] = {
        {"everything", Flavor::tromble, 2, true, everything,
         {Row::header, Row::unread, Row::screenshot, Row::sessions, Row::lenses, Row::section, Row::guide, Row::tools,
          Row::voice, Row::agents, Row::board}},
        {"no agents, guide and voice off: no section title", Flavor::tromble, 0, false,
         without({Feature::guide, Feature::voice}),
         {Row::header, Row::screenshot, Row::sessions, Row::lenses, Row::tools, Row::board}},
        {"chat off: no agent grid even with agents", Flavor::tromble, 0, true,
         without({Feature::chat, Feature::guide, Feature::voice}),
         {Row::header, Row::screenshot, Row::sessions, Row::lenses, Row::tools, Row::board}},
        {"tavlin never lists unread results", Flavor::tavlin, 3, true, QSet<Feature::Value>({Feature::capture, Feature::guide}),
         {Row::header, Row::screenshot, Row::section, Row::guide, Row::tools}},
        {"ostrilla lists them", Flavor::ostrilla, 1, true, QSet<Feature::Value>({Feature::chat}),
         {Row::header, Row::unread, Row::section, Row::agents}},
        {"history alone gives the tool row", Flavor::tromble, 0, false, QSet<Feature::Value>({Feature::history}),
         {Row::header, Row::tools}},
    };
    for (const Case& c : cases) {
        const QList<Row> rows = DockTiles::rows({c.flavor, c.unread, c.agents, only(c.on)});
        EXPECT_EQ(rows, c.rows) << c.what;
    }

    EXPECT_EQ(DockTiles::tools(only({Feature::guide})), QList<DockTiles::Tool>{DockTiles::Tool::enhance});
    EXPECT_EQ(DockTiles::tools(only({Feature::history})), QList<DockTiles::Tool>{DockTiles::Tool::liveStatus});
    EXPECT_EQ(DockTiles::tools(only(everything)),
              (QList<DockTiles::Tool>{DockTiles::Tool::liveStatus, DockTiles::Tool::enhance}));

    // The tab's help carries the unread summary where the edition shows unread results.
    EXPECT_EQ(DockTiles::tabHelp(Flavor::tromble, "Vesk", 0, "x"), "Open Vesk. Drag to move");
    EXPECT_EQ(DockTiles::tabHelp(Flavor::tromble, "Vesk", 2, "2 unread:"), "Open Vesk. Drag to move\n\n2 unread:");
    EXPECT_EQ(DockTiles::tabHelp(Flavor::tavlin, "Tavlin", 2, "2 unread:"), "Open Tavlin. Drag to move");
}

TEST(DockTiles, SessionButtonsAndTheirLook)
{
    const QList<DockTiles::Session> s = DockTiles::sessions();
    ASSERT_EQ(s.size(), 3);
    EXPECT_EQ(DockTiles::sessionTip(s[0]), "Search… in Claude (Ctrl+Shift+K)");
    EXPECT_EQ(DockTiles::sessionTip(s[1]), "New Session in Claude (Ctrl+N)");
    EXPECT_EQ(DockTiles::sessionTip(s[2]), "New Session in New Window in Claude (no shortcut in Claude)");

    struct Case {
        int button;
        std::optional<QString> note;
        QString symbol;
        bool tile;
        QString text;
    };
    const Case cases[] = {
        {0, std::nullopt, "magnifyingglass", false, "Search"},
        {0, QString("Nothing to do"), "nosign", false, "Nothing to do"},
        {1, std::nullopt, "plus.bubble", true, "New"},
        {1, QString("Nothing to do"), "nosign", false, "Nothing to do"},
        {2, std::nullopt, "macwindow.badge.plus", true, "Window"},
    };
    for (const Case& c : cases) {
        const DockTiles::SessionFace f = DockTiles::sessionFace(s[c.button], c.note);
        EXPECT_EQ(f.symbol, c.symbol) << c.button;
        EXPECT_EQ(f.tile, c.tile) << c.button;
        EXPECT_EQ(f.text, c.text) << c.button;
    }
}

TEST(DockTiles, AFailedPressShowsItsNoteForTwoSecondsOnTheClock)
{
    FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    ClockTimers timers(clock);
    Menu menu;
    const DockTiles::Session newButton = DockTiles::sessions().at(1);

    SessionButtonState state(timers.schedule());
    QSignalSpy changes(&state, &SessionButtonState::noteChanged);
    menu.answer = true;
    DockActions::pressSession(newButton, state);
    EXPECT_EQ(menu.pressed, QStringList{"New Session"});
    EXPECT_EQ(state.note(), std::nullopt);
    EXPECT_EQ(menu.beeps, 0);
    EXPECT_EQ(timers.pending(), 0);

    menu.answer = false;
    DockActions::pressSession(newButton, state);
    EXPECT_EQ(menu.beeps, 1);
    EXPECT_EQ(state.note(), QString("Nothing to do"));
    timers.advance(1999);
    EXPECT_EQ(state.note(), QString("Nothing to do"));
    timers.advance(1);
    EXPECT_EQ(state.note(), std::nullopt);

    // Two failures 1.5 s apart: the first one's clearing ends the note at 2.0 s.
    DockActions::pressSession(newButton, state);
    timers.advance(1500);
    DockActions::pressSession(newButton, state);
    EXPECT_EQ(menu.beeps, 3);
    timers.advance(499);
    EXPECT_EQ(state.note(), QString("Nothing to do"));
    timers.advance(1);
    EXPECT_EQ(state.note(), std::nullopt);
    // The second clearing still runs, and finds nothing to clear.
    EXPECT_EQ(timers.pending(), 1);
    timers.advance(1500);
    EXPECT_EQ(timers.pending(), 0);
    EXPECT_EQ(state.note(), std::nullopt);
}

TEST(DockTiles, ANewSessionWithALensPastesOnlyAfterThePressWentThrough)
{
    FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    ClockTimers timers(clock);
    Menu menu;
    DockActions::setSchedule(timers.schedule());
    QTemporaryDir shipped;
    QFile f(shipped.filePath("chill.md"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("# chill\n\n> Relaxed\n\nKeep it relaxed.\n");
    f.close();
    const LensStore lenses(shipped.path());

    // Claude is not there: nothing lands in whatever conversation is open.
    menu.answer = false;
    DockActions::newSession(lenses, "chill");
    timers.advance(5000);
    EXPECT_EQ(menu.pressed, QStringList{"New Session"});
    EXPECT_TRUE(menu.pasted.isEmpty());

    menu.answer = true;
    DockActions::newSession(lenses, "chill");
    timers.advance(1199);
    EXPECT_TRUE(menu.pasted.isEmpty());
    timers.advance(1);
    ASSERT_EQ(menu.pasted.size(), 1);
    EXPECT_TRUE(menu.pasted.first().contains("Keep it relaxed.")) << menu.pasted.first().toStdString();

    // A lens the store does not hold pastes nothing.
    DockActions::newSession(lenses, "gone");
    timers.advance(2000);
    EXPECT_EQ(menu.pasted.size(), 1);
}

TEST(DockTiles, TheScreenshotHintNamesTheMissingPermission)
{
    struct Case {
        bool screen;
        bool accessibility;
        bool sent;
        std::optional<QString> hint;
    };
    const Case cases[] = {
        {true, true, false, std::nullopt},
        {true, true, true, std::nullopt},
        {false, true, false, QString("Screenshots need Screen Recording · Turn on")},
        {false, false, true, QString("Screenshots need Screen Recording · Turned on? Reopen")},
        {true, false, false, QString("Ctrl + Alt and paste need Accessibility · Turn on")},
        {true, false, true, QString("Ctrl + Alt and paste need Accessibility · Turned on? Reopen")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DockTiles::screenshotHint(c.screen, c.accessibility, c.sent, "Ctrl + Alt"), c.hint)
            << c.screen << c.accessibility << c.sent;
    EXPECT_EQ(DockTiles::hintTip(true, "Vesk"), "Turned it on in the desktop's settings? Click to reopen Vesk so it counts");
    EXPECT_EQ(DockTiles::hintTip(false, "Vesk"), "Opens the desktop's settings");
    EXPECT_EQ(DockTiles::hintClick(true, false), DockTiles::HintClick::reopen);
    EXPECT_EQ(DockTiles::hintClick(false, true), DockTiles::HintClick::fixAccessibility);
    EXPECT_EQ(DockTiles::hintClick(false, false), DockTiles::HintClick::fixScreen);
    EXPECT_EQ(DockTiles::screenshotMode(Highlighter::Mode::draw).text, "Draw to highlight");
    EXPECT_EQ(DockTiles::screenshotMode(Highlighter::Mode::area).symbol, "camera.viewfinder");
}

TEST(DockTiles, ATileClickWhileACaptureIsUnderWayDoesNothing)
{
    FakePermissionProbe probe;
    probe.setScreen(true);
    probe.setAccessibility(true);
    Permissions permissions(probe);
    Highlighter highlighter;
    highlighter.setScreensForTesting({QRect(0, 0, 1280, 800)});
    struct Layer : Highlighter::Layer {
        std::optional<QRectF> drawn() const override { return std::nullopt; }
        void setInkOnly() override {}
        void orderOut() override {}
    };
    int made = 0;
    highlighter.setLayerMaker([&](const Highlighter::LayerPlan&) {
        ++made;
        return std::make_unique<Layer>();
    });
    DockActions::screenshotClicked(highlighter, permissions);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(highlighter.fromButton());
    EXPECT_EQ(highlighter.panelCount(), 1);
    DockActions::screenshotClicked(highlighter, permissions);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(probe.opened().isEmpty());
    highlighter.end();

    // Without screen capture the click asks for it instead of capturing.
    probe.setScreen(false);
    Permissions missing(probe);
    DockActions::screenshotClicked(highlighter, missing);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(probe.opened(), QList<PermissionProbe::Pane>{PermissionProbe::Pane::screenCapture});
}

TEST(DockTiles, TheLensRowAndItsMenu)
{
    EXPECT_EQ(DockTiles::lensSymbol(std::nullopt), "eyeglasses");
    EXPECT_EQ(DockTiles::lensModeText(std::nullopt), "Agents talk plainly");
    EXPECT_EQ(DockTiles::lensSymbol(QString("chill")), "leaf");
    EXPECT_EQ(DockTiles::lensModeText(QString("chill")), "Agents talk chill");
    EXPECT_EQ(DockTiles::lensSymbol(QString("pirate")), "eyeglasses");
    EXPECT_EQ(DockTiles::lensTable().size(), 8);

    auto summary = [](const QString& name) { return name.toUpper(); };
    const DockTiles::LensMenu plain = DockTiles::lensMenu({"work", "pirate", "chill"}, summary, std::nullopt);
    ASSERT_EQ(plain.paste.size(), 3);
    EXPECT_EQ(plain.paste[0].text, "chill  CHILL");
    EXPECT_EQ(plain.paste[0].symbol, "leaf");
    EXPECT_EQ(plain.paste[1].symbol, "sparkles");
    EXPECT_EQ(plain.newSession, (QStringList{"chill", "pirate", "work"}));
    EXPECT_EQ(plain.newWindow, plain.newSession);
    ASSERT_EQ(plain.talk.size(), 4);
    EXPECT_EQ(plain.talk[0].text, "plainly");
    EXPECT_FALSE(plain.talk[0].enabled);
    EXPECT_TRUE(plain.talk[1].enabled);

    const DockTiles::LensMenu chill = DockTiles::lensMenu({"work", "chill"}, summary, QString("chill"));
    EXPECT_TRUE(chill.talk[0].enabled);
    EXPECT_EQ(chill.talk[1].lens, QString("chill"));
    EXPECT_FALSE(chill.talk[1].enabled);
    EXPECT_TRUE(chill.talk[2].enabled);

    const DockTiles::LensMenu none = DockTiles::lensMenu({}, summary, std::nullopt);
    EXPECT_TRUE(none.paste.isEmpty());
    EXPECT_TRUE(none.newSession.isEmpty());
    EXPECT_TRUE(none.newWindow.isEmpty());
    ASSERT_EQ(none.talk.size(), 1);
    EXPECT_EQ(none.talk[0].text, "plainly");
}

TEST(DockTiles, UnreadLinesAndTheSummary)
{
    DataFolder data;
    const QDateTime now(QDate(2026, 12, 14), QTime(15, 0));
    auto unread = [&](const QString& agent, const QString& id, const QString& title) {
        data.agent(agent);
        return StoreViews::Unread{agent, title, *data.run(agent, id).status("done").read()};
    };
    struct Case {
        StoreViews::Unread unread;
        QString line;
    };
    auto heartbeat = unread("pulse", "20261214-080000", "Pulse");
    data.run("pulse", "20261214-080000").kind("pull").file("heartbeat", "");
    auto check = unread("watcher", "20261214-070000", "Watcher");
    check.run.kind = QString("check");
    auto report = unread("prices", "20261213-181500", "Price watch");
    report.run.kind = QString("pull");
    const Case cases[] = {
        {unread("scout", "20261214-093000", "Scout"), "Scout · reply · 9:30 AM"},
        {report, "Price watch · report · Dec 13, 2026 at 6:15 PM"},
        {unread("scout", "no-date", "Scout"), "Scout · reply · "},
        {heartbeat, "Pulse · heartbeat · 8:00 AM"},
        {check, "Watcher · check · 7:00 AM"},
    };
    for (const Case& c : cases) EXPECT_EQ(DockTiles::line(c.unread, now), c.line);

    QList<StoreViews::Unread> ten;
    for (int i = 0; i < 10; ++i) ten << cases[0].unread;
    const QString summary = DockTiles::summary(ten, now);
    const QStringList lines = summary.split('\n');
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines.first(), "10 unread:");
    EXPECT_EQ(lines[1], "• Scout · reply · 9:30 AM");
    EXPECT_EQ(lines.last(), "… and 2 more");
    EXPECT_FALSE(DockTiles::summary(ten.mid(0, 8), now).contains("more"));
    EXPECT_EQ(DockTiles::summary(ten.mid(0, 8), now).split('\n').size(), 9);
    EXPECT_EQ(DockTiles::summary({}, now), "0 unread:\n");
    EXPECT_EQ(DockTiles::unreadLabel(0), "0 unread");
}

TEST(DockTiles, ChoosingUnreadResults)
{
    EngineRoot root;
    DataFolder data{TestHome::dataFolder()};
    data.agent("scout");
    data.run("scout", "20261214-093000").status("done");
    data.run("scout", "20261214-100000").status("done");
    data.agent("gone");
    data.run("gone", "20261214-110000").status("done");
    AgentStore store(TestHome::dataFolder(), root.path());
    store.refresh();
    ASSERT_EQ(store.views().unreadRuns().size(), 3);

    // An agent that is no longer there: that one run is marked seen, nothing opens.
    StoreViews::Unread goneOne;
    for (const StoreViews::Unread& u : store.views().unreadRuns())
        if (u.agent == "gone") goneOne = u;
    goneOne.agent = "nobody";
    QStringList opened;
    DockActions::openUnread(store, goneOne, [&](const Agent& a) { opened << a.name; });
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QFile::exists(goneOne.run.dir() + "/seen"));

    store.refresh();
    const StoreViews::Unread scout = store.views().unreadRuns().first();
    DockActions::openUnread(store, scout, [&](const Agent& a) { opened << a.name; });
    EXPECT_EQ(opened, QStringList{"scout"});

    // "Mark all read" marks every one in one call: one refresh, one change.
    QSignalSpy changes(&store, &AgentStore::runsChanged);
    DockActions::markAllRead(store);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(store.views().unreadRuns().isEmpty());
    root.waitUntilDone();
}
