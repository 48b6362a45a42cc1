// The hub window drawn offscreen over real folders and the stand-in engine:
// one window for two showings, the chart switch, read marks only while the hub
// is the active window, the agent and person pages with their cards.
#include "hub/HubState.h"
#include "hub/view/AgentDashboard.h"
#include "hub/view/AgentWindows.h"
#include "hub/view/HubReadingPane.h"
#include "hub/view/HubSidebarView.h"
#include "hub/view/HubView.h"
#include "missions/view/MissionForm.h"
#include "missions/GoalDrafting.h"
#include "missions/MissionFormModel.h"
#include "hub/view/PersonDashboard.h"
#include "ui/ToggleSwitch.h"
#include "app/Appearance.h"
#include "app/Palette.h"
#include "app/Features.h"
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeAlerts.h"
#include "support/FakeTrash.h"
#include "support/FakeWorkspace.h"
#include "support/TestHome.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/view/TeamChatWindow.h"
#include "ui/WindowFill.h"
#include "app/Navigation.h"
#include "shell/ShellNavigation.h"
#include "ui/Symbols.h"

#include <QJsonDocument>
#include <QApplication>
#include <QScreen>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// Builds the hub over folders filled by ChatData and drives it through its state, its actions and
// AgentWindows, then looks at the widgets, the files written and the calls the engine received.
// Most tests own a HubState over Defaults in a temporary folder; those that go through
// AgentWindows use its static state and window instead. Selection leads the way: it decides the
// page in the reading pane and the row marked in the sidebar, and where a change arrives by a
// later event the test processes events before it looks.
QJsonObject toolboxReply()
{
    // The mail tool passes true twice, on and orgOff: it is switched on, yet the agent page must
    // show its switch disabled.
    auto tool = [](const QString& id, const QString& title, const QString& touches, bool on, bool orgOff = false) {
        return QJsonObject{{"id", id}, {"title", title}, {"touches", touches}, {"on", on}, {"orgOff", orgOff}};
    };
    const QJsonArray agents{QJsonObject{{"name", "mission-news"}, {"title", "News"}, {"mission", true},
                                        {"tools", QJsonArray{tool("web", "Web pages", "reads any web page", true),
                                                             tool("weather", "Weather", "reads the forecast", false),
                                                             tool("mail", "Mail drafts", "opens a draft for you to send", true, true)}}}};
    // The engine answers with text on its standard output, so the agents' JSON is written out and
    // carried as a string within the scripted reply.
    return {{"stdout", QString::fromUtf8(QJsonDocument(QJsonObject{{"agents", agents}}).toJson())}};
}

// The folder the page tests share: one mission led by Ann with the satellite scout, and three
// runs, of which one died and one is Ann's own. The tests select by these names, such as
// mission-news/scout, so a rename here has to be followed there.
void lay(ChatData& data)
{
    data.agent("chat");
    data.chatRun("chat", "20260309-100000-a", "Hi");
    data.person("ann", DataFolder::personObject("ann", "Ann", {{"role", "researcher"}, {"about", "Reads papers."}}));
    data.mission("mission-news", QJsonObject{
        {"title", "News"}, {"brief", "Follow the AI news"}, {"lead", "ann"},
        {"sources", QJsonObject{{"reddit", QJsonArray{"MachineLearning"}}}},
        {"schedule", QJsonObject{{"dailyAt", "08:00"}}},
        {"satellites", QJsonArray{ChatData::satellite("scout", {{"sources", QJsonObject{{"hn", "agents"}}}})}}});
    data.agentFile("mission-news", "memory.md", "- The user likes short briefs.\n- Skip crypto.");
    data.agentFile("mission-news", "persona.md", "You follow the AI news.\nKeep it short.");
    data.agentFile("mission-news", "agent.json", R"({"maxTurns": 12})");
    data.run("mission-news", "20260309-080000").status("done").kind("pull").result("**TL;DR** Three new models shipped.").meta({{"total_cost_usd", 0.21}, {"usage", QJsonObject{{"output_tokens", 5200}}}});
    data.run("mission-news", "20260308-080000").status("died").kind("pull");
    data.run("mission-news", "20260309-070000").status("done").kind("pull").satellite("Ann").result("Found 4 threads.");
}

// Each form that appears asks the engine for its plugins; those runs end before the test does.
void settlePlugins(const EngineRoot& engine, qsizetype forms)
{
    // Waiting for the calls comes first: the engine could be idle before a form has asked at all,
    // and waitUntilDone alone could then return too early. The count takes only calls whose whole
    // argument list is "plugins", and forms is a lower bound.
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.callArgs().count(QStringList{"plugins"}) >= forms; }, 20000));
    EXPECT_TRUE(engine.waitUntilDone());
}

template <typename T>
T* find(QWidget* root)
{
    return root->findChild<T*>();
}

}  // namespace

// Closing the window keeps the object, so the second showing must give the same pointer, and it
// must not fill the screen again over the size the user chose.
TEST(HubView, OneWindowForTwoShowingsOnlyTheFirstFills)
{
    ChatData data;
    data.store();
    AgentWindows::show();
    QWidget* first = AgentWindows::window();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->windowTitle(), "Teamwork");
    QCoreApplication::processEvents();
    EXPECT_TRUE(WindowFill::isFilled(first));
    WindowFill::toggle(first);  // the user puts it back: 980 × 620, centred
    EXPECT_EQ(first->size(), QSize(980, 620));
    // Centred before its borders were known: off by their width at most.
    const QPoint off = first->frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    // The frame's extra width is the left and right border together. With borders of 4 pixels it
    // is 8, so the two centres may lie 16 apart, across and down added up; without borders they
    // must match exactly.
    EXPECT_LE(off.manhattanLength(), 2 * (first->frameGeometry().width() - first->width()));
    first->close();
    AgentWindows::show();
    QCoreApplication::processEvents();
    EXPECT_EQ(AgentWindows::window(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(WindowFill::isFilled(first));
}

// The view is never shown here, so visibility is asked with isVisibleTo, which tells whether a
// widget would show along with the view; isVisible would be false throughout.
TEST(HubView, TheChartSwitchWritesItsSettingAndNamesItsKey)
{
    ChatData data;
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    HubView view(data.store(), state, People::shared());
    ASSERT_TRUE(view.chartAction());
    EXPECT_EQ(view.chartAction()->shortcut(), QKeySequence("Ctrl+Shift+F"));
    EXPECT_TRUE(view.chartAction()->toolTip().contains("Ctrl+Shift+F"));
    EXPECT_EQ(view.reading()->chart(), nullptr) << "made when first shown";
    view.chartAction()->trigger();
    EXPECT_TRUE(state.showChart());
    // Read from the Defaults rather than the state, which proves that the switch was stored and
    // not just held in memory.
    EXPECT_EQ(defaults.boolean("hub.chart"), std::optional<bool>(true));
    EXPECT_TRUE(view.reading()->chart()->isVisibleTo(&view));
    state.setChartFull(true);
    // A full chart takes the page's place, and turning it off has to bring the page back.
    EXPECT_FALSE(view.reading()->page()->isVisibleTo(&view));
    state.setChartFull(false);
    EXPECT_TRUE(view.reading()->page()->isVisibleTo(&view));

    // Its icon is drawn again in the grey of a new appearance.
    for (const bool dark : {true, false}) {
        // Dark goes first and light last, which leaves the application in the light palette when
        // the loop ends.
        QApplication::setPalette(Appearance::palette(dark));
        QCoreApplication::processEvents();
        const QColor grey = Palette::secondary(dark ? Palette::Tone::dark : Palette::Tone::light);
        // QIcon has no comparison of its own, so both icons are rendered at 16 and their pixels
        // compared.
        EXPECT_EQ(view.chartAction()->icon().pixmap(16).toImage(),
                  Symbols::icon(QStringLiteral("point.3.connected.trianglepath.dotted"), grey, 16).pixmap(16).toImage())
            << dark;
    }
}

// Beside the page the chart takes its own width where there is room and never less
// than its least; the window does not get narrow enough to cut either off.
TEST(HubView, TheChartBesideThePageHasItsWidthAndIsNeverCutOff)
{
    // The same folder serves all three widths, while the settings, state and view are made anew in
    // each round so that no width carries over.
    ChatData data;
    lay(data);
    struct Case {
        int windowWidth;
        int chartWidth;  // 0: anything from its least up to its own width
    };
    // At 1440 the chart must reach its ideal width, at 760 it is held to its least, and at 980 it
    // may lie anywhere between the two.
    const Case cases[] = {{1440, HubReadingPane::chartIdeal}, {980, 0}, {760, HubReadingPane::chartLeast}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        Defaults defaults(dir.filePath("s.json"));
        HubState state(&defaults);
        state.setSelection(HubSelection::mission("mission-news"));
        HubView view(data.store(), state, People::shared());
        view.resize(c.windowWidth, 620);
        view.show();
        // The sizes are meaningful only once the window is really on screen and laid out, so the
        // chart is switched on after this wait.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        state.setShowChart(true);
        QCoreApplication::processEvents();
        QWidget* chart = view.reading()->chart();
        QWidget* page = view.reading()->page();
        // Chart and page are mapped into the view's own coordinates; without that, contains and
        // intersects would compare rectangles with different origins.
        const QRect chartBox(chart->mapTo(&view, QPoint()), chart->size());
        const QRect pageBox(page->mapTo(&view, QPoint()), page->size());
        const std::string at = std::to_string(c.windowWidth);
        EXPECT_TRUE(view.rect().contains(chartBox)) << at;
        EXPECT_TRUE(view.rect().contains(pageBox)) << at;
        EXPECT_FALSE(chartBox.intersects(pageBox)) << at;
        EXPECT_GE(page->width(), HubReadingPane::pageLeast) << at;
        EXPECT_GE(chart->width(), HubReadingPane::chartLeast) << at;
        EXPECT_LE(chart->width(), HubReadingPane::chartIdeal) << at;
        if (c.chartWidth) {
            EXPECT_EQ(chart->width(), c.chartWidth) << at;
        }
        // The window may have grown to fit both columns, but it must not end narrower than was
        // asked.
        EXPECT_GE(view.width(), c.windowWidth) << at;

        // Another page keeps the chart's width; hiding the chart lets the window narrow again.
        const int width = chart->width();
        state.setSelection(HubSelection::shelf());
        QCoreApplication::processEvents();
        EXPECT_EQ(chart->width(), width) << at;
        // Taken while the chart is showing; hiding it must lower this minimum, though not below
        // 760.
        const int least = view.minimumWidth();
        state.setShowChart(false);
        EXPECT_LT(view.minimumWidth(), least) << at;
        EXPECT_GE(view.minimumWidth(), 760) << at;
        view.hide();
    }
}

// The mark is a file named seen in the run's folder, so the test looks at the disk: it must be
// absent while another window is active, and appear on the first call after the hub becomes
// active.
TEST(HubView, ReadMarksOnlyWhileTheHubIsTheActiveWindow)
{
    ChatData data;
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    const auto run = data.run("mission-news", "20260309-080000").status("done").kind("pull").result("Hi");
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    QWidget hub;
    hub.setWindowTitle("Teamwork");
    // A child of hub, which deletes it. State and Defaults are declared before hub and so outlive
    // the view that holds on to them.
    auto* view = new HubView(data.store(), state, People::shared(), &hub);
    QWidget other;
    other.setWindowTitle("Teamwork");  // the same title is not the hub
    hub.show();
    other.show();
    QApplication::setActiveWindow(&other);
    // Selecting the mission must not mark its run by itself while the other window is active.
    state.setSelection(HubSelection::mission("mission-news"));
    EXPECT_FALSE(QFileInfo::exists(run.dir() + "/seen"));
    view->markSeenIfShown();
    EXPECT_FALSE(QFileInfo::exists(run.dir() + "/seen"));
    QApplication::setActiveWindow(&hub);
    // Stops here if the activation did not take, since the last check would then say nothing about
    // the marks.
    ASSERT_EQ(QApplication::activeWindow(), &hub);
    view->markSeenIfShown();
    EXPECT_TRUE(QFileInfo::exists(run.dir() + "/seen"));
}

TEST(HubView, TheAgentPageWithItsToolsFromTheEngine)
{
    EngineRoot engine;
    // Scripted before the view exists, because the page asks for its tools as soon as it is made.
    engine.script("toolbox", toolboxReply());
    ChatData data;
    lay(data);
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::agent("mission-news/scout"));
    HubView view(store, state, People::shared());
    view.resize(1440, 1000);
    view.show();
    auto* page = view.findChild<AgentDashboard*>();
    ASSERT_TRUE(page);
    QSignalSpy loaded(&page->toolbox(), &ToolboxModel::loadingChanged);
    // The load may already be over, and the signal would then not come again; waiting regardless
    // would run into the time limit.
    if (page->toolbox().loading()) {
        ASSERT_TRUE(loaded.wait(10000));
    }
    QList<ToggleSwitch*> switches = page->findChildren<ToggleSwitch*>();
    // One switch for each tool in toolboxReply, found by its object name, which is the tool's id.
    ASSERT_EQ(switches.size(), 3);
    EXPECT_TRUE(page->findChild<ToggleSwitch*>("web")->isChecked());
    EXPECT_FALSE(page->findChild<ToggleSwitch*>("mail")->isEnabled());
    QStringList texts;
    for (QLabel* l : page->findChildren<QLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains("Shared by everyone on News. Off means Claude never gets that tool, from the next run."));
    EXPECT_TRUE(texts.contains("on News's team"));
    Render::save(Render::grab(&view, QSize(1440, 1000)), "Hub-agent-member");

    state.setSelection(HubSelection::agent("mission-news"));
    // Looked up again because a new selection may bring a new page, and the old pointer must not
    // be used after that. The spy is made anew for the same reason.
    page = view.findChild<AgentDashboard*>();
    ASSERT_TRUE(page);
    QSignalSpy again(&page->toolbox(), &ToolboxModel::loadingChanged);
    if (page->toolbox().loading()) {
        ASSERT_TRUE(again.wait(10000));
    }
    Render::save(Render::grab(&view, QSize(1440, 1000)), "Hub-agent-lead");

    // Switching a tool runs the engine's toolbox set.
    QSignalSpy switched(&page->toolbox(), &ToolboxModel::switched);
    // Weather is off in the scripted reply, so one click asks for "on", the last word of the call
    // expected below.
    page->findChild<ToggleSwitch*>("weather")->click();
    ASSERT_TRUE(switched.wait(10000));
    EXPECT_EQ(engine.callArgs().last(), (QStringList{"toolbox", "set", "mission-news", "weather", "on"}));

    // Kept so that the application's palette can be put back once the dark picture is drawn.
    const QPalette light = QApplication::palette();
    QApplication::setPalette(Appearance::palette(true));
    Render::save(Render::grab(&view, QSize(1440, 1000)), "Hub-agent-lead-dark");
    QApplication::setPalette(light);
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(HubView, ThePersonPageAndItsDelete)
{
    EngineRoot engine;
    ChatData data;
    lay(data);
    // The fakes are set up before the delete, which would otherwise reach the real alerts and
    // trash; the test then counts what was trashed.
    FakeAlerts alerts;
    FakeTrash trash;
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::person("ann"));
    // Attached before the view is made, so that an early end of the engine's run is not missed;
    // the wait at the end is skipped if it has already come.
    QSignalSpy ended(&data.store().launcher(), &EngineLauncher::ended);
    HubView view(data.store(), state, People::shared());
    view.resize(1440, 1000);
    auto* page = view.findChild<PersonDashboard*>();
    ASSERT_TRUE(page);
    Render::save(Render::grab(&view, QSize(1440, 1000)), "Hub-person");
    const QPalette light = QApplication::palette();
    QApplication::setPalette(Appearance::palette(true));
    Render::save(Render::grab(&view, QSize(1440, 1000)), "Hub-person-dark");
    QApplication::setPalette(light);

    page->confirmDelete();
    // The selection moves within the call, while the reading pane's route is checked only after
    // events have been processed.
    EXPECT_EQ(state.selection(), HubSelection::newAgent());
    EXPECT_EQ(trash.trashed.size(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(view.reading()->route().page, HubRoute::Page::newAgent);
    Render::save(Render::grab(&view, QSize(1440, 1400)), "Hub-new-agent");
    // Taking Ann off her mission saved it through the engine, after the claude lookup.
    if (ended.isEmpty()) {
        ASSERT_TRUE(ended.wait(10000));
    }
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(HubView, TheSidebarAsItStands)
{
    ChatData data;
    lay(data);
    data.chatRun("chat", "20260309-110000-b", "Brief", "done", QString("brief"));
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    HubView view(data.store(), state, People::shared());
    QListWidget* list = view.sidebar()->list();
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    // Just the first five rows are compared, headings included: the assistant's row stands under
    // "Your team", and "New mission" comes before the missions themselves.
    EXPECT_EQ(rows.mid(0, 5), (QStringList{"Your team", Mirel::name() + " · chief of staff", "Missions", "New mission", "News"}));
    // Nothing selected: the assistant's first conversation, which has no row.
    EXPECT_TRUE(list->selectedItems().isEmpty());
    state.setSelection(HubSelection::mission("mission-news"));
    // Asserted, because first() on an empty list is not allowed.
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(), "News");
    // The clock tick runs every 30 s while the sidebar is shown, and only then.
    EXPECT_EQ(view.sidebar()->tickTimer().interval(), 30000);
    // The view is built but not yet shown, so the timer must not have been started by the
    // constructor.
    EXPECT_FALSE(view.sidebar()->tickTimer().isActive());
    view.show();
    EXPECT_TRUE(view.sidebar()->tickTimer().isActive());
    view.hide();
    EXPECT_FALSE(view.sidebar()->tickTimer().isActive());
    Render::save(Render::grab(&view, QSize(1440, 860)), "Hub-teamwork");
}

TEST(HubView, AScreenshotForTheAssistantOpensANewChat)
{
    ChatData data;
    data.agent("chat");
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::mission("mission-news"));
    // The fleet chart fills the reading column, hiding the page and its composer.
    state.setShowChart(true);
    // Sets up the hardest starting point: another page is selected and no composer is in view, so
    // the picture's arrival has to undo both.
    state.setChartFull(true);
    HubView view(store, state, People::shared());
    view.resize(1280, 800);
    view.show();
    // Clears any picture left waiting, so that the one found after attach can only be this test's.
    store.requests().setPendingImage(std::nullopt);
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    // The buffer writes straight into png, which has to outlive it, and it must be open before
    // save can write the image there.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    store.requests().attach(store.agents(), png);
    ASSERT_TRUE(store.requests().pendingImage());
    // The hub takes up the request by way of the event loop, so the selection is checked only
    // after this.
    QCoreApplication::processEvents();
    EXPECT_EQ(state.selection(), HubSelection::newChat());
    // The composer the picture went to is in view, saying so.
    EXPECT_FALSE(state.chartFull());
    QCoreApplication::processEvents();
    QWidget* shot = nullptr;
    // More than one widget may bear this name, hidden ones among them, so a lookup of the first
    // would not do; one that would show with the view is enough.
    for (QWidget* w : view.findChildren<QWidget*>("screenshot"))
        if (w->isVisibleTo(&view)) shot = w;
    EXPECT_TRUE(shot);
}

TEST(HubView, WithoutMissionsNoChartSwitchNoBottomBarAndRowsUpdateInPlace)
{
    ChatData data;
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    {
        // This view ends with the block, before missions are turned off, so that the second view
        // is built wholly under the new setting.
        HubView view(data.store(), state, People::shared());
        QListWidget* list = view.sidebar()->list();
        // value(0) gives null for an empty result, which the assertion below catches.
        QListWidgetItem* news = list->findItems("News", Qt::MatchExactly).value(0);
        ASSERT_TRUE(news);
        // A renamed mission keeps its row.
        data.mission("mission-news", QJsonObject{{"title", "World news"}});
        data.store();
        // Read through the pointer taken before the rename: the text has to change on that same
        // item, not on a new one put in its place.
        EXPECT_EQ(news->text(), "World news");
        EXPECT_TRUE(view.sidebar()->filterButton()->parentWidget()->isVisibleTo(&view));
    }
    Features::set(Feature::missions, false);
    HubView view(data.store(), state, People::shared());
    EXPECT_FALSE(view.chartAction());
    // The filter button itself is not asked; its parent is the bottom bar, and the whole bar must
    // be gone.
    EXPECT_FALSE(view.sidebar()->filterButton()->parentWidget()->isVisibleTo(&view));
    EXPECT_TRUE(view.sidebar()->list()->findItems("New mission", Qt::MatchExactly).isEmpty());
}

TEST(HubView, TeamChatAndTheStorePointTheHubAtAnAgent)
{
    ChatData data;
    data.agent("chat");
    data.mission("mission-news", QJsonObject{{"title", "News"}});
    AgentStore& store = data.store();
    AgentWindows::install();
    // An unknown name must be refused with false, and this is tried before a known one opens the
    // window.
    EXPECT_FALSE(ShellNavigation().showInHub("mission-gone"));
    ASSERT_TRUE(ShellNavigation().showInHub("mission-news"));
    EXPECT_EQ(AgentWindows::state().selection(), HubSelection::mission("mission-news"));
    ASSERT_TRUE(AgentWindows::window());
    EXPECT_TRUE(AgentWindows::window()->isVisible());
    // The length is spelled out: one byte 0x89 and eight characters make 9. The bytes only begin
    // like a PNG and hold no picture, yet the hub must still turn to the assistant.
    store.requests().attach(store.agents(), QByteArray("\x89PNG fake", 9));  // a screenshot for the assistant
    // Attaching works in two steps: the selection is cleared within the call, and the new chat is
    // selected once events run.
    EXPECT_FALSE(AgentWindows::state().selection());  // pointed at the assistant first
    QCoreApplication::processEvents();
    EXPECT_EQ(AgentWindows::state().selection(), HubSelection::newChat());
}

TEST(HubView, TheHeaderActsOnTheMission)
{
    EngineRoot engine;
    ChatData data;
    lay(data);
    // Records what the page would reveal or open on the desktop, so the test can compare the
    // paths.
    FakeWorkspace workspace;
    AgentStore& store = data.store();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    state.setSelection(HubSelection::agent("mission-news"));
    HubView view(store, state, People::shared());
    auto* page = view.findChild<AgentDashboard*>();
    ASSERT_TRUE(page);
    page->trigger(AgentPage::Action::files);
    EXPECT_EQ(workspace.revealed, QStringList{data.agentDir("mission-news")});
    page->findChild<QPushButton*>("openPersona")->click();
    EXPECT_EQ(workspace.opened, QStringList{data.agentDir("mission-news") + "/persona.md"});

    // Attached just before the run is started, so the end it waits for is that of this pull.
    QSignalSpy ended(&store.launcher(), &EngineLauncher::ended);
    page->trigger(AgentPage::Action::runNow);
    ASSERT_TRUE(ended.wait(10000));
    // Only the command and the mission are compared; whatever arguments follow are left open.
    EXPECT_EQ(engine.callArgs().last().mid(0, 2), (QStringList{"pull", "mission-news"}));

    // The lead edits the whole mission: the form over the saved mission, here and in the
    // hub window, which the program's navigation opens.
    Navigation::install(std::make_unique<ShellNavigation>());
    // One trigger has to move two states: the local one behind this view and the static one behind
    // the AgentWindows window.
    page->trigger(AgentPage::Action::edit);
    EXPECT_EQ(state.selection(), HubSelection::editMission("mission-news"));
    // The cast gives null when the pane holds some other page, so the assertion also proves that
    // the form is what is shown.
    auto* form = qobject_cast<MissionForm*>(view.findChild<HubReadingPane*>()->page());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->model().draft().title, "News");
    EXPECT_EQ(AgentWindows::state().selection(), HubSelection::editMission("mission-news"));
    EXPECT_TRUE(AgentWindows::window()->isVisible());
    settlePlugins(engine, 1);
}

namespace {

// Null when there is no reading pane or its page is not a mission form. Callers ask again after
// each change of selection, because the form may have been replaced.
MissionForm* formOf(QWidget* root)
{
    HubReadingPane* pane = root->findChild<HubReadingPane*>();
    return pane ? qobject_cast<MissionForm*>(pane->page()) : nullptr;
}

}  // namespace

TEST(HubView, EditAndNewMissionOpenTheHubOnTheForm)
{
    EngineRoot engine;
    ChatData data;
    data.agent("chat");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.mission("mission-news", QJsonObject{{"title", "News"}, {"lead", "ann"}});
    AgentStore& store = data.store();
    People::shared().load();
    HubState& state = AgentWindows::state();
    // Goal and gallery tab get known values first, so the checks below can tell what editing keeps
    // and what a new mission resets.
    state.setGoal("Follow prices");
    state.setGalleryTab("Watch");

    AgentWindows::editMission(*store.views().agentNamed("mission-news"));
    const HubSelection editing = HubSelection::editMission("mission-news");
    EXPECT_EQ(state.selection(), editing);
    ASSERT_TRUE(AgentWindows::window());
    EXPECT_TRUE(AgentWindows::window()->isVisible());
    MissionForm* form = formOf(AgentWindows::window());
    ASSERT_TRUE(form);
    // Compares addresses: the form on screen and the state must share one model, or edits in the
    // form would not reach the state's draft.
    EXPECT_EQ(&form->model(), state.form());
    EXPECT_EQ(state.draft().name, std::optional<QString>("mission-news"));
    EXPECT_EQ(state.draft().title, "News");
    // The saved mission names a lead and no satellites; its draft carries that lead as the first
    // satellite, so entry 0 is Ann.
    EXPECT_EQ(state.draft().satellites.value(0).person, std::optional<QString>("ann"));
    EXPECT_EQ(state.galleryTab(), "Watch");  // editing leaves the gallery and the goal alone
    EXPECT_EQ(state.goal(), "Follow prices");

    // Unsaved edits are dropped by a new mission, which is another selection.
    form->model().edit([](MissionDraft& d) { d.title = "Changed"; });
    AgentWindows::newMission();
    EXPECT_EQ(state.selection(), HubSelection::editMission());
    EXPECT_NE(*state.selection(), editing);
    EXPECT_FALSE(state.draft().name);
    // A new mission starts from the blank template, which has one satellite with no person yet,
    // and moves the gallery to its tab.
    EXPECT_EQ(state.draft().templateId, std::optional<QString>("blank"));
    EXPECT_EQ(state.draft().satellites.size(), 1);
    EXPECT_FALSE(state.draft().satellites.first().person);
    EXPECT_EQ(state.galleryTab(), "Blank");
    form = formOf(AgentWindows::window());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->model().draft().title, "");

    // Cancel on a saved mission's form goes back to its page; on a new one, to nothing.
    AgentWindows::editMission(*store.views().agentNamed("mission-news"));
    state.form()->cancel();
    EXPECT_EQ(state.selection(), HubSelection::mission("mission-news"));
    AgentWindows::newMission();
    state.form()->cancel();
    EXPECT_FALSE(state.selection());
    // Four forms were opened above: edit, new, edit, new. Each asks for its plugins.
    settlePlugins(engine, 4);
}

TEST(HubView, TheFormCreatesAMissionAndTheHubSelectsTheFolderUsed)
{
    EngineRoot engine;
    // An empty list is no usable draft, so this reply makes the drafting below end in its error
    // text.
    engine.script("draft-mission", QJsonObject{{"stdout", "[]"}});
    ChatData data;
    data.agent("chat");
    data.mission("mission-daily-ai-news", QJsonObject{{"title", "Daily AI news"}});  // the name is taken
    AgentStore& store = data.store();
    Features::set(Feature::missions, true);
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    // The draft is set before the selection, so that the form finds it when the view is built.
    state.setDraft(MissionFormModel::blankDraft());
    state.setSelection(HubSelection::editMission());
    HubView view(store, state, People::shared());
    MissionForm* form = formOf(&view);
    ASSERT_TRUE(form);

    // The goal's drafting shows in the hub's state while it runs and when it fails.
    QSignalSpy changed(&state, &HubState::draftChanged);
    state.setGoal("Follow the AI news");
    ASSERT_TRUE(form->model().draftFromGoal());
    // The flag must be up as soon as the call returns; the engine's answer comes later, and the
    // wait below sees the flag fall.
    EXPECT_TRUE(state.drafting());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.drafting(); }, 30000));
    EXPECT_EQ(state.draftError(), std::optional<QString>(GoalDrafting::errorText()));
    EXPECT_GE(changed.count(), 3);

    form->model().edit([](MissionDraft& d) {
        d.title = "Daily AI news";
        // Without an immediate start, mission-init is expected to stay the last call to the
        // engine.
        d.startNow = false;
    });
    form->save();
    // The title gives mission-daily-ai-news, which is taken, so the folder becomes
    // mission-daily-ai-news-2, and the selection must name the folder really used.
    EXPECT_EQ(state.selection(), HubSelection::mission("mission-daily-ai-news-2"));
    EXPECT_TRUE(QFileInfo::exists(data.agentDir("mission-daily-ai-news-2") + "/mission.json"));
    // Drafting made one call and saving makes another, which starts some time after save returns,
    // hence the wait for two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.callArgs().size() >= 2; }, 30000));
    EXPECT_EQ(engine.callArgs().last(), (QStringList{"mission-init", "mission-daily-ai-news-2"}));
    EXPECT_TRUE(engine.waitUntilDone());
}
