/*
 * Fills a test home with sample data and brings the program's windows up over it, one state at a
 * time, for a caller to look at. The constructor writes the data before it installs navigation and
 * makes the dock. steps() only returns closures; walk() runs them, hiding the windows before each
 * and settling events after it. What the steps change (the hub's selection, the team chat state,
 * the commands tab) is shared state that outlives a step, so a step sets what it depends on
 * itself.
 */
#include "RealWindows.h"

#include "app/SettingsNav.h"
#include "app/SettingsPane.h"
#include "base/Files.h"
#include "claudeapp/view/DockEntry.h"
#include "agents/AgentStore.h"
#include "fleet/FleetLayout.h"
#include "history/HistoryModel.h"
#include "hub/HubState.h"
#include "prompts/LensEditor.h"
#include "prompts/view/LensWindow.h"
#include "reports/HubLists.h"
#include "history/view/HistoryScene.h"
#include "history/view/HistoryWindow.h"
#include "prompts/CommandsModel.h"
#include "prompts/LensStore.h"
#include "prompts/view/CommandsWindow.h"
#include "shell/LaunchSteps.h"
#include "shell/LaunchWork.h"
#include "shell/SettingsPanesLive.h"
#include "shell/ShellNavigation.h"
#include "ShellTest.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatAttachment.h"
#include "teamchat/view/TeamChatWindow.h"
#include "ui/WindowRole.h"

#include <QApplication>
#include <QJsonArray>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Two missions with members, people, a group chat and a one-to-one chat, a report,
// and a reply in Markdown with a reaction in the assistant's chat.
void layOutWindowsData(ChatData& data)
{
    data.agent("chat", "Your chief of staff.").agent("person-ann").agent("person-bo");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.person("bo", DataFolder::personObject("bo", "Bo"));
    data.mission("mission-ai-agents", QJsonObject{{"title", "AI agents"}, {"brief", "Follow the agent news"},
                                                  {"satellites", QJsonArray{ChatData::satellite("hn")}}});
    data.mission("mission-b", QJsonObject{{"title", "Beta"}, {"satellites", QJsonArray{ChatData::satellite("scout")}}});
    data.chatRun("chat", "20260309-090000", "What's on my plate today?")
        .sessionID("s1")
        .result("Three things:\n\n- the **release** notes\n- a review\n- lunch with `Ann`")
        .file("reaction", "\u2764\uFE0F\n");
    data.run("mission-ai-agents", "20260310-100000", "Pull").status("done").report("pull").result("Quiet weekend.");
    // Both runs get a "group" file with the same id, although each belongs to a different person's
    // agent.
    for (const auto& [agent, id, party] : QList<std::tuple<QString, QString, QString>>{
             {"person-ann", "20260309-090001", "person:ann"}, {"person-bo", "20260309-090002", "person:bo"}}) {
        data.dmRun(agent, id, party).file("group", "group-0000000a");
    }
}

// The flags alone, run with the program's callees until every delay has passed.
void openWithFlags(const QStringList& arguments)
{
    StartupSchedule schedule;
    FakeTimers timers;
    // The fake clock goes in before any step is added or started, so the delays pass at once in
    // advanceTo() and not in real time.
    schedule.setArm(timers.arm());
    // windowFlags() is handed a bare pointer, so this owner has to stay alive until advanceTo()
    // has run the last delayed step.
    const std::unique_ptr<LaunchWork> work = LaunchWork::program();
    LaunchSteps::windowFlags(schedule, arguments, {work.get()});
    schedule.start();
    timers.advanceTo(5000);
}

// Team chat on the assistant's thread, with `change` made to what it shows.
void chatWith(const std::function<void(TeamChatState&)>& change)
{
    TeamChatWindows::open(ChatID::mirel());
    // The state is shared by all the team chat steps, so it is put back to a plain thread first.
    // Without that, the "Mi" typed by the search step would still filter the attachment step after
    // it. `change` comes last so that nothing here overwrites it.
    TeamChatState& state = TeamChat::state();
    state.setSearch({});
    state.setAttachment(std::nullopt);
    state.setDraft(ChatID::mirel(), {});
    state.setPane(TeamChatState::Pane::thread);
    change(state);
}

}  // namespace

RealWindows::RealWindows()
{
    WindowRole::install();
    layOutData(m_engine);
    Navigation::install(std::make_unique<ShellNavigation>());
    SettingsPanesLive::install();  // as a start does: the panes other areas build
    m_dock.reset(DockEntry::create());
    settle();
}

void RealWindows::layOutData(EngineRoot& engine)
{
    HistoryScene::layOut(engine, QDateTime::currentDateTime());
    ChatData data;
    layOutWindowsData(data);
    data.store();
    // The folder "Work" is the set that the lens step chooses by name, so the two must stay the
    // same.
    EXPECT_TRUE(Files::writeAtomic(LensStore::userRoot() + "/Work/standup.md", "---\nsummary: Daily\n---\nToday:", Files::Private));
}

RealWindows::~RealWindows()
{
    // The order matters: hiding goes through the dock's switch, so the dock must still exist, and
    // the dock goes before the navigation is taken away. The engine is waited for last, while its
    // root is still there; members are destroyed only after this body.
    hideEveryWindow();
    m_dock.reset();
    Navigation::install(nullptr);
    EXPECT_TRUE(m_engine.waitUntilDone());
}

// Opens nothing itself. The closures capture by value, because the loop variables and lists they
// come from are gone by the time walk() calls them. An ASSERT inside a closure leaves only that
// closure: the test is marked failed, but walk() still goes on to look at the windows and to the
// next step.
QList<RealWindows::Step> RealWindows::steps()
{
    QList<Step> out;
    // The dock shows from the start; its flag opens it out.
    out.append({"--dock-open", [] {
                    // walk() has just switched the dock off, so it is switched on again before the
                    // flag is tried.
                    DockEntry::setVisible(true);
                    openWithFlags({"--dock-open"});
                }});
    // The mission's id must be one that layOutWindowsData() wrote. The joined flags become the
    // step's name, as in "--mission mission-ai-agents".
    for (const QStringList& flags : QList<QStringList>{{"--mission", "mission-ai-agents"}, {"--fleet"}, {"--team-chat"},
                                                      {"--history"}, {"--usage"}, {"--settings"}, {"--mirel"}, {"--lenses"}})
        out.append({flags.join(' '), [flags] {
                        openWithFlags(flags);
                        // History asks the engine for its sessions: shown once they are in.
                        if (flags.first() == "--history") HistoryFixtures::settle(HistoryWindow::model());
                    }});
    // The fleet chart in each of its layouts.
    for (const FleetLayout layout : FleetLayout::all())
        out.append({"--fleet " + layout.rawValue(), [layout] { openWithFlags({"--fleet", layout.rawValue()}); }});
    // The hub at the assistant's thread, from the chats on this computer.
    out.append({"the hub at the assistant's chat", [] {
                    openWithFlags({"--fleet"});
                    HubState& hub = AgentWindows::state();
                    hub.setSelection(HubSelection::channel(QStringLiteral("Mac")));
                    const QList<Conversation> talks = HubLists::talks(AgentStore::shared());
                    // Guards the first() below, which must not be called on an empty list.
                    ASSERT_FALSE(talks.isEmpty());
                    hub.setSelection(HubSelection::chat(talks.first().id));
                }});
    // The lens editor on a lens.
    out.append({"the lenses on a lens", [] {
                    openWithFlags({"--lenses"});
                    LensEditor* editor = LensWindow::editor();
                    ASSERT_TRUE(editor);
                    editor->chooseSet(QStringLiteral("Work"));
                    ASSERT_FALSE(editor->shownLenses().isEmpty());
                    editor->chooseLens(editor->shownLenses().first().id());
                    // Choosing a lens may post events, so they are run before the form is checked.
                    settle();
                    ASSERT_TRUE(editor->showsForm());
                }});
    for (const SettingsPane& pane : SettingsPane::visible())
        out.append({"settings " + pane.rawValue(), [pane] {
                        SettingsNav::shared().setPane(pane);
                        Navigation::shared().openSettings();
                    }});
    out.append({"history on a session", [] {
                    // A toggle opens the window only because walk() has hidden it beforehand;
                    // called with the window showing, this step would not do its job.
                    Navigation::shared().toggleHistory();
                    HistoryModel& history = HistoryWindow::model();
                    // Settled twice, as the data comes in two stages: first the sessions, then,
                    // once one is selected, its turns. Each list is checked before its first entry
                    // is taken.
                    HistoryFixtures::settle(history);
                    ASSERT_FALSE(history.sessions().isEmpty());
                    history.setSelected(history.sessions().first());
                    HistoryFixtures::settle(history);
                    ASSERT_FALSE(history.turns().isEmpty());
                    history.setTurn(history.turns().first());
                }});
    // Each entry is a name and the one change that chatWith() makes to the plain thread; the first
    // changes nothing and so shows the thread itself.
    const QList<std::pair<QString, std::function<void(TeamChatState&)>>> chats = {
        {"a thread", [](TeamChatState&) {}},
        {"a message typed", [](TeamChatState& s) { s.setDraft(ChatID::mirel(), "And tomorrow?"); }},
        {"a search", [](TeamChatState& s) { s.setSearch("Mi"); }},
        {"an attachment", [](TeamChatState& s) { s.setAttachment(TeamChatAttachment{"notes.txt", std::nullopt, QString("a note")}); }},
        {"the profile", [](TeamChatState& s) { s.setPane(TeamChatState::Pane::profile); }},
        {"a new agent", [](TeamChatState& s) { s.setPane(TeamChatState::Pane::newAgent); }},
        {"members to add", [](TeamChatState& s) { s.setPane(TeamChatState::Pane::addMembers); }},
    };
    for (const auto& chat : chats) out.append({"team chat, " + chat.first, [change = chat.second] { chatWith(change); }});
    // Tabs count from 0 and the names from 1, so tab 2 is "page 3".
    for (int tab = 0; tab < 3; ++tab)
        out.append({"commands, page " + QString::number(tab + 1), [tab] {
                        Navigation::shared().toggleCommands();
                        CommandsWindow::model().setTab(tab);
                    }});
    return out;
}

void RealWindows::walk(const std::function<void(const QString& name, QWidget* window)>& look)
{
    // Hiding first keeps a window left over from the step before from being reported under this
    // step's name. A step that leaves several windows up calls `look` once for each.
    for (const Step& step : steps()) {
        hideEveryWindow();
        step.open();
        settle();
        for (QWidget* w : shown()) look(step.name + " (" + w->metaObject()->className() + ")", w);
    }
}

QList<QWidget*> RealWindows::shown()
{
    QList<QWidget*> out;
    // hideEveryWindow() goes by this same list, so it does not hide pop-ups and tool tips itself
    // either.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) out << w;
    return out;
}

void RealWindows::settle()
{
    // Handling one event can post another, and a layout can ask its parent for a new one, hence
    // several rounds. The number is fixed and nothing here sleeps, so a timer that is not yet due
    // stays unfired.
    for (int i = 0; i < 8; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Every window out of sight; the dock through its own switch, which its panel follows.
void RealWindows::hideEveryWindow()
{
    DockEntry::setVisible(false);
    for (QWidget* w : shown()) w->hide();
    settle();
}
