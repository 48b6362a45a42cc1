/*
 * Builds the dock's widgets without putting the panel on a screen and checks their texts, sizes,
 * visibility, colours and icons. Tests that need data share a bench, which writes a data folder,
 * opens a store over it and builds a voice agent on a fake recogniser, fake keys and a fixed
 * clock. Panel tests pass that store, agent and voice by reference to an OverlayView together with
 * an Overlay, so the view is declared last and goes first. Layout requests and posted events are
 * pushed through by hand where a check depends on them. Feature switches, defaults, prepared
 * symbols and the application palette are shared by the process, so the order of steps inside a
 * test matters.
 */
#include "agents/AgentStore.h"
#include "app/Appearance.h"
#include "app/AppName.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "claudeapp/Overlay.h"
#include "claudeapp/view/AgentButton.h"
#include "claudeapp/view/AgentDot.h"
#include "claudeapp/view/Breathing.h"
#include "claudeapp/view/DockEntry.h"
#include "claudeapp/view/DockIcon.h"
#include "claudeapp/view/LensRow.h"
#include "claudeapp/view/OverlayView.h"
#include "claudeapp/view/TeamChatTile.h"
#include "claudeapp/view/VoiceTile.h"
#include "platform/Defaults.h"
#include "support/ClockTimers.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeAppRegistry.h"
#include "support/FakeForeignWindows.h"
#include "support/FakeMicrophone.h"
#include "support/FakeModifierKeys.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/Render.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "ui/Symbols.h"
#include "voice/Voice.h"
#include "voice/VoiceAgent.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <cstdlib>
#include <QLayout>
#include <QMenu>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

using PhaseDockViews = VoiceAgent::Phase;

namespace {

// Delivers pending layout requests and no other kind of event, so the rest of the queue stays as
// it was.
void settleDockViews()
{
    // Handling one request can post another for an enclosing widget, so the queue is run four
    // times, a fixed bound instead of a loop that waits for it to empty.
    for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// The store over a data folder with three agents and one unread run, a voice agent
// on a stand-in recogniser, and the desk without Claude.
struct BenchDockViews {
    // Ten o'clock on the same day as the run below, whose id says 09:00:00, so the run lies an
    // hour in the past.
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc())};
    ClockTimers timers{clock};
    FakeAppRegistry apps;
    FakeForeignWindows windows;
    FakeSpeechRecognizer recognizer;
    FakeModifierKeys keys;
    FakeMicrophone microphone;
    EngineRoot root;
    DataFolder data{TestHome::dataFolder()};
    // Filled in the constructor body, because the store must open a folder that already holds the
    // agents and the run. The agent is made after it for the same reason: it takes the store by
    // reference.
    std::unique_ptr<AgentStore> store;
    Voice voice{recognizer};
    std::unique_ptr<VoiceAgent> agent;

    BenchDockViews()
    {
        data.agent("chat", "The assistant.");
        data.agent("scout", "Looks around.");
        data.mission("mission-prices", {{"title", "Price watch"}});
        // A finished run that nobody has read: this is the single unread item behind the "1 new"
        // and the badge "1" in the panel tests.
        data.run("scout", "20260302-090000").status("done");
        store = std::make_unique<AgentStore>(TestHome::dataFolder(), root.path());
        // The speech callbacks do nothing and the last one returns an empty optional, so no test
        // makes a sound.
        agent = std::make_unique<VoiceAgent>(voice, VoiceAgent::Speech{[] {}, [](const QString&) {}, [](const QString&) {}, [] {},
                                                                        [] { return std::optional<QString>(); }},
                                             *store, keys, timers.schedule());
        // Runs what was posted while the store and the agent were being built, so that a test
        // starts from a settled state.
        QCoreApplication::processEvents();
    }
    ~BenchDockViews()
    {
        // Members are destroyed after this body ends, so the agent is dropped by hand to be gone
        // before the wait. The store, the voice and the keys it refers to are still alive at this
        // point.
        agent.reset();
        root.waitUntilDone();
    }
};

}  // namespace

// Unread results win over the working mark: the two are never expected together, and the badge's
// number stops growing at 99.
TEST(DockViews, TheTabIconShowsTheBadgeOrTheWorkingMark)
{
    struct Case {
        int unread;
        bool working;
        bool badge;
        bool dot;
        QString text;
    };
    // The third case is the one with both states: 5 unread while working gives the badge "5" and
    // no dot. The last two stand on either side of the cap, 99 as it is and 100 as "99+".
    const Case cases[] = {{0, false, false, false, "0"}, {0, true, false, true, "0"}, {5, true, true, false, "5"},
                          {99, false, true, false, "99"}, {100, false, true, false, "99+"}};
    for (const Case& c : cases) {
        DockIcon icon(64, PhaseDockViews::idle, c.unread, c.working);
        EXPECT_EQ(icon.badgeShown(), c.badge) << c.unread << c.working;
        EXPECT_EQ(icon.dotShown(), c.dot) << c.unread << c.working;
        // The text column counts only where a badge is expected; the "0" of the first two cases is
        // not compared.
        if (c.badge) {
            EXPECT_EQ(icon.badgeText(), c.text);
        }
    }
    DockIcon big(128, PhaseDockViews::thinking, 3, false);
    EXPECT_GE(big.sizeHint().width(), 128);
    Render::save(Render::grab(&big, {}, 2), "dock-icon-thinking");

    // Working and two unread at once, the same contest as in the icon, here settled by the
    // tooltip.
    AgentDot dot(true, 2);
    EXPECT_FALSE(dot.isHidden());
    EXPECT_EQ(dot.toolTip(), "New result");  // the unread badge, not the working ring
    // With neither state left the dot hides itself.
    dot.set(false, 0);
    EXPECT_TRUE(dot.isHidden());
}

TEST(DockViews, AgentAndTeamChatTiles)
{
    BenchDockViews bench;
    const Agent chat = *bench.store->views().agentNamed("chat");
    // Idle with nothing new, so the tooltip falls back to the agent's description.
    AgentButton tile(chat, false, 0);
    EXPECT_EQ(tile.caption(), "Mirel");
    EXPECT_EQ(tile.toolTip(), "The assistant.");
    // Just the stored name changes and the tile is not set again, so the next check proves that
    // the caption follows the default by itself.
    Defaults::shared().set(Mirel::nameKey, QString("Ada"));
    EXPECT_EQ(tile.caption(), "Ada");
    // Working comes before unread in the tooltip: the 3 new results are not mentioned. The mission
    // below is idle with 2 unread and does say "2 new".
    tile.set(chat, true, 3);
    EXPECT_EQ(tile.toolTip(), "Ada: working");
    EXPECT_EQ(tile.size(), QSize(84, 72));

    // The caption is the title from the mission's data, not the name it is looked up by.
    AgentButton mission(*bench.store->views().agentNamed("mission-prices"), false, 2);
    EXPECT_EQ(mission.caption(), "Price watch");
    EXPECT_EQ(mission.toolTip(), "Price watch: 2 new");

    // At zero unread the tooltip explains what the tile is for; from the first unread on it gives
    // the count instead, and the dot appears.
    TeamChatTile team(0);
    EXPECT_EQ(team.caption(), "Team chat");
    EXPECT_TRUE(team.toolTip().startsWith("Team chat: Mirel, your missions and groups"));
    team.setUnread(4);
    EXPECT_EQ(team.toolTip(), "Team chat: 4 new. Click again to close");
    EXPECT_FALSE(team.dot()->isHidden());
}

TEST(DockViews, BreathingRunsOnlyWhileNotIdle)
{
    Breathing breathing(PhaseDockViews::idle);
    EXPECT_FALSE(breathing.running());
    // At rest the scale is exactly 1.0, not just near it, so an idle widget is drawn at its true
    // size.
    EXPECT_EQ(breathing.scale(), 1.0);
    breathing.setPhase(PhaseDockViews::listening);
    EXPECT_TRUE(breathing.running());
    // The moment within the breath is not known here, so the scale is checked against its range of
    // 1.0 to 1.06.
    EXPECT_GE(breathing.scale(), 1.0);
    EXPECT_LE(breathing.scale(), 1.06);
    breathing.setPhase(PhaseDockViews::idle);
    EXPECT_FALSE(breathing.running());
}

TEST(DockViews, TheVoiceTileTalksWhileHeld)
{
    BenchDockViews bench;
    VoiceTile tile(*bench.agent, bench.voice);
    EXPECT_EQ(tile.title(), "Talk to Mirel");
    EXPECT_EQ(tile.detail(), "Hold here, or Super + Ctrl");
    EXPECT_EQ(tile.toolTip(), "Hold to talk, let go to send. Or hold Super + Ctrl anywhere");
    EXPECT_EQ(tile.size(), QSize(176, 56));

    // Press and release are sent apart, since the hold between them is what keeps the agent
    // listening.
    QTest::mousePress(&tile, Qt::LeftButton);
    bench.recognizer.answerPermissions(true);
    // The wait runs the event loop and ends as soon as the phase is reached; 30000 ms is just the
    // upper bound. It is an assertion because the texts below belong to the listening phase.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bench.agent->phase() == PhaseDockViews::listening; }, 30000));
    EXPECT_EQ(tile.title(), "Listening…");
    EXPECT_EQ(tile.detail(), "say something");
    EXPECT_TRUE(tile.breathing()->running());
    QTest::mouseRelease(&tile, Qt::LeftButton);
    // Nothing was heard: back to idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bench.agent->phase() == PhaseDockViews::idle; }, 30000));
    EXPECT_FALSE(tile.breathing()->running());

    // Made without a parent, so the pointer here is the menu's owner.
    std::unique_ptr<QMenu> menu(tile.makeMenu(nullptr));
    QStringList items;
    for (QAction* a : menu->actions()) items << (a->isSeparator() ? "---" : a->text());
    EXPECT_EQ(items, (QStringList{"New conversation", "Talk key", "Answer style", "Model", "---", "Talk keys on",
                                  "Open in Chat window"}));
    // Index 3 is "Model" in the list just checked; separators count as actions too, so a new entry
    // above it moves this index.
    QMenu* models = menu->actions().at(3)->menu();
    ASSERT_TRUE(models);
    EXPECT_EQ(models->actions().first()->text(), "Claude Code's default");
    // No model has been chosen on this bench, so the default carries the check mark.
    EXPECT_TRUE(models->actions().first()->isChecked());
}

// The two texts sit in the middle of the tile with room above and below, and the
// detail reads whole: the key combination on one line, a long text cut at two.
TEST(DockViews, TheVoiceTilesTextsStayInsideItWithRoomAroundThem)
{
    BenchDockViews bench;
    VoiceTile tile(*bench.agent, bench.voice);
    // The tile is never shown, so polishing and laying out are forced here; without them the
    // labels' geometry below would not be the final one.
    tile.ensurePolished();
    tile.layout()->activate();
    const QList<QLabel*> labels = tile.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    // Children are found in the order they were added, so the title comes before the detail.
    QLabel* title = labels.at(0);
    QLabel* detail = labels.at(1);
    EXPECT_EQ(detail->text(), QString("Hold here, or Super\u00A0+\u00A0Ctrl"));
    // Measures two lines in the detail's own font, so the expected height holds for whatever font
    // the machine has.
    QLabel twoLineLabel("one\ntwo");
    twoLineLabel.setFont(detail->font());
    twoLineLabel.setWordWrap(true);
    const int twoLineHeight = twoLineLabel.heightForWidth(VoiceTile::textRoom);
    EXPECT_EQ(detail->heightForWidth(detail->width()), twoLineHeight);
    EXPECT_GE(detail->height(), detail->heightForWidth(detail->width()));
    const int above = title->geometry().top();
    // QRect's bottom is the last row inside the rectangle, hence the extra 1. In a tile 56 high, a
    // detail ending at row 49 leaves 56 - 49 - 1 = 6 free rows.
    const int below = VoiceTile::height - detail->geometry().bottom() - 1;
    EXPECT_GE(above, 4);
    EXPECT_GE(below, 4);
    // Two pixels of play allow for spare height that does not divide evenly.
    EXPECT_LE(std::abs(above - below), 2) << above << " above, " << below << " below";
    EXPECT_LE(title->geometry().bottom(), detail->geometry().top());
    Render::save(Render::grab(&tile, {}, 2), "voice-tile");

    const QFont font = detail->font();
    const int room = VoiceTile::textRoom;
    const QString longText = "It is sunny in Paris today, with a light wind from the west and no rain until the evening";
    struct Case {
        QString text;
        bool cut;
    };
    // Texts that fit must come back unchanged; the long one must end in an ellipsis (U+2026).
    for (const Case& c : {Case{"Hi", false}, Case{"Hold here, or Super\u00A0+\u00A0Ctrl", false}, Case{longText, true}}) {
        const QString shown = VoiceTile::twoLines(c.text, font, room);
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut) << shown.toStdString();
        if (!c.cut) {
            EXPECT_EQ(shown, c.text);
        }
        // The returned text is wrapped again by a real label, which shows that a cut text truly
        // fits in two lines at this width.
        QLabel probe(shown);
        probe.setFont(font);
        probe.setWordWrap(true);
        EXPECT_LE(probe.heightForWidth(room), twoLineHeight) << shown.toStdString();
    }
}

// The icons prepared ahead of a new panel are ones it shows: a name dropped from the
// panel goes from the list too, or its file is found and parsed for nothing.
TEST(DockViews, TheSymbolsPreparedAheadAreThePanelsOwn)
{
    BenchDockViews bench;
    Symbols::setThemeFoldersForTesting({});  // nothing prepared
    {
        // The view lives in its own scope: what it prepared is remembered by Symbols, not by the
        // widgets, and is still there after they are gone.
        Overlay overlay(false);
        OverlayView view(overlay, *bench.store, *bench.agent, bench.voice);
        view.refresh();
        settleDockViews();
        // Painting into a picture makes the widgets draw their icons although nothing is on a
        // screen.
        view.grab();
    }
    // Checked in one direction: each listed name must have been used by the panel, while the panel
    // may use further symbols that are not listed.
    for (const QString& name : DockEntry::firstSymbols()) EXPECT_TRUE(Symbols::isPrepared(name)) << name.toStdString();
}

TEST(DockViews, TheDockShowsItsRowsByFeature)
{
    BenchDockViews bench;
    Overlay overlay(false);
    OverlayView view(overlay, *bench.store, *bench.agent, bench.voice);
    view.refresh();
    settleDockViews();
    EXPECT_TRUE(overlay.expanded());
    // isHidden tells whether a child widget was itself hidden. isVisible would be false for all of
    // them here, as the view is never shown.
    EXPECT_TRUE(view.tab()->isHidden());
    EXPECT_EQ(view.agentTiles().size(), 3);
    ASSERT_TRUE(view.teamChatTile());
    EXPECT_EQ(view.teamChatTile()->toolTip(), "Team chat: 1 new. Click again to close");
    EXPECT_EQ(view.sectionTitle()->text(), "Agents");
    EXPECT_FALSE(view.sectionTitle()->parentWidget()->isHidden());
    EXPECT_GE(view.scrollHeight(), 60);
    // Header, section title, voice tile and two rows of tiles.
    EXPECT_GT(view.scrollHeight(), 44 + 56 + 2 * 72);
    Render::save(Render::grab(&view, {}, 2), "dock-expanded");

    // The pin button follows the pin.
    QAbstractButton* pin = view.headerButton("pin");
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->toolTip(), "Pin to Claude's window: it follows Claude and makes room beside it");
    // No refresh follows, so the button has to take up the change from the overlay by itself.
    overlay.setPinned(true);
    EXPECT_EQ(pin->toolTip(), "Pinned to Claude's window. Click, or drag the dock away, to unpin");
    EXPECT_EQ(pin->accessibleName(), "Unpin from Claude");
    overlay.setPinned(false);
    EXPECT_EQ(pin->accessibleName(), "Pin to Claude");

    // A screen reader says words for every button that shows only a picture, never a symbol's name.
    const QRegularExpression symbolName("^[a-z]+(\\.[a-z]+)+$");
    int named = 0;
    for (const QAbstractButton* b : view.findChildren<QAbstractButton*>()) {
        // Either a name or a visible text is enough, since a screen reader can say a button's
        // text.
        EXPECT_FALSE(b->accessibleName().isEmpty() && b->text().isEmpty()) << b->metaObject()->className();
        // A name such as "chevron.down.circle" would match the pattern: lower-case words joined by
        // dots.
        EXPECT_FALSE(symbolName.match(b->accessibleName()).hasMatch()) << b->accessibleName().toStdString();
        named += !b->accessibleName().isEmpty();
    }
    // Guards the loop above, which would also pass if the search had found no buttons.
    EXPECT_GE(named, 6);
    EXPECT_EQ(view.headerButton("usage")->accessibleName(), "Usage");

    // The section title stays hidden only with both chat and guide off: switching chat back on is
    // enough to bring it back. The view follows each switch without a refresh.
    Features::set(Feature::voice, false);
    Features::set(Feature::chat, false);
    Features::set(Feature::guide, false);
    EXPECT_TRUE(view.voiceTile()->parentWidget()->isHidden());
    EXPECT_TRUE(view.sectionTitle()->parentWidget()->isHidden());
    Features::set(Feature::chat, true);
    EXPECT_FALSE(view.sectionTitle()->parentWidget()->isHidden());

    // Collapsing swaps the two faces of the view: the tab appears and the grid goes.
    overlay.toggle();
    view.refresh();
    EXPECT_FALSE(view.tab()->isHidden());
    EXPECT_TRUE(view.grid()->isHidden());
    EXPECT_EQ(view.tabIcon()->badgeText(), "1");
    EXPECT_EQ(view.tab()->toolTip(), "Open " + AppName::shown() + ". Drag to move\n\n1 unread:\n• Scout · reply · 9:00 AM");
    Render::save(Render::grab(&view, {}, 2), "dock-collapsed");
}

TEST(DockViews, SecondaryTextsFollowASwitchOfAppearance)
{
    // A colour set once at build stays when the appearance switches: dark on the dark dock.
    const QPalette before = QApplication::palette();
    BenchDockViews bench;
    Overlay overlay(false);
    // Both directions are tried, since a colour fixed at build could happen to be right in one of
    // them.
    for (const bool dark : {false, true}) {
        // Set before the view is built, so that any colour taken at build time is the one that
        // turns stale after the switch below.
        QApplication::setPalette(Appearance::palette(dark));
        OverlayView view(overlay, *bench.store, *bench.agent, bench.voice);
        view.refresh();
        QApplication::setPalette(Appearance::palette(!dark));
        QCoreApplication::processEvents();  // the widgets hear of a new application palette in a posted event
        // Tones are those after the switch: with dark false the view is built light, so the dark
        // tone is expected and the light one is stale.
        const QColor now = Palette::secondary(dark ? Palette::Tone::light : Palette::Tone::dark);
        const QColor stale = Palette::secondary(dark ? Palette::Tone::dark : Palette::Tone::light);
        // If the two tones were equal, the checks below could not tell a followed switch from a
        // missed one.
        ASSERT_NE(now, stale);
        EXPECT_EQ(view.sectionTitle()->palette().color(QPalette::WindowText), now);
        for (const QLabel* label : view.findChildren<QLabel*>())
            EXPECT_NE(label->palette().color(QPalette::WindowText), stale) << label->text().toStdString();
        // The lens menu's chevron is drawn in the text colour of the moment too.
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        // Icons have no colour to ask for, so the drawn pixels are compared at 16.
        EXPECT_EQ(view.lensRow()->menuButton()->icon().pixmap(16).toImage(),
                  Symbols::icon(QStringLiteral("chevron.down.circle"), text, 16).pixmap(16).toImage());
    }
    // The palette belongs to the whole application and would otherwise carry over into the tests
    // that run later.
    QApplication::setPalette(before);
}

namespace {

// The widgets under `root` (itself too) drawn through a style sheet.
QStringList styledBySheet(QWidget* root)
{
    QStringList out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    // findChildren leaves out the widget it is called on.
    all.prepend(root);
    for (QWidget* w : all) {
        // Qt settles a widget's final style when polishing it, which a widget that was never shown
        // may not have gone through.
        w->ensurePolished();
        // The first half finds a widget with a sheet of its own, the second one that inherits it
        // from a parent or the application. The class is compared by name because QStyleSheetStyle
        // is private to Qt.
        if (!w->styleSheet().isEmpty() || qstrcmp(w->style()->metaObject()->className(), "QStyleSheetStyle") == 0)
            out << QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
    }
    return out;
}

}  // namespace

TEST(DockViews, NoStyleSheetIsLoadedUntilTheUnreadBadgeFirstShows)
{
    // A style sheet anywhere loads the style-sheet machinery for the whole program.
    BenchDockViews bench;  // one unread run
    Overlay overlay(false);
    OverlayView view(overlay, *bench.store, *bench.agent, bench.voice);
    view.refresh();
    settleDockViews();
    // Without a visible badge the comparison below could pass with two empty lists.
    ASSERT_TRUE(view.tabIcon()->badgeShown());
    const QStringList dock = styledBySheet(&view);
    // The whole dock must give the same list as its tab icon alone, so a styled widget anywhere
    // else shows up as a difference.
    EXPECT_EQ(dock, styledBySheet(view.tabIcon())) << "beyond the badge: " << dock.join(", ").toStdString();

    DockIcon icon(48, PhaseDockViews::idle, 0, false);
    EXPECT_EQ(styledBySheet(&icon), QStringList()) << "nothing unread";
    // The working dot is drawn without a sheet, so this state must still leave the list empty.
    icon.set(48, PhaseDockViews::idle, 0, true);
    EXPECT_TRUE(icon.dotShown());
    EXPECT_EQ(styledBySheet(&icon), QStringList()) << "working";
    icon.set(48, PhaseDockViews::idle, 3, false);
    EXPECT_TRUE(icon.badgeShown());
    EXPECT_EQ(icon.badgeText(), "3");
    EXPECT_EQ(styledBySheet(&icon).size(), 1);
    // Read again and gone: the badge hides and keeps its style for the next time.
    icon.set(48, PhaseDockViews::idle, 0, false);
    EXPECT_FALSE(icon.badgeShown());
    icon.set(48, PhaseDockViews::idle, 12, false);
    EXPECT_EQ(icon.badgeText(), "12");
    // Still one styled widget and not two: showing the badge again has not added another.
    EXPECT_EQ(styledBySheet(&icon).size(), 1);
}

TEST(DockViews, TheTileLimitCutsTheAgentGrid)
{
    BenchDockViews bench;
    // A signed number is read as a number, so "+1" gives 1, and a negative one leaves no agent
    // tiles. A value that is no number, or is empty, sets no limit, and all three agents show.
    const std::pair<QByteArray, int> cases[] = {{"2", 2}, {"+1", 1}, {"x", 3}, {"", 3}, {"-2", 0}};
    for (const auto& [value, tiles] : cases) {
        // Set before the view is built and undone at the end of each round, so every case gets its
        // own view and no value reaches the next.
        ScopedEnv env("VESK_TILES", value);
        Overlay overlay(false);
        OverlayView view(overlay, *bench.store, *bench.agent, bench.voice);
        EXPECT_EQ(view.agentTiles().size(), tiles) << value.toStdString();
        // The team chat tile is outside the limit: it stays even when "-2" leaves no agent tiles.
        EXPECT_TRUE(view.teamChatTile()) << value.toStdString();
    }
}
