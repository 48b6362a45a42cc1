/*
 * Builds a dock to test without the real clock, keyboard, speech or permissions. The bench writes
 * agents and finished runs to the data folder, then makes a store over them and the voice agent
 * and permissions beside it; its view() lays out an OverlayView on all of these. Tests find a tile
 * by its agent's name, read menus as lists of text, and see which windows the dock asked for from
 * a recording navigation. A view refers to the bench and its overlay, so it must be destroyed
 * before them.
 */
#pragma once
#include "agents/AgentStore.h"
#include "agents/StoreViews.h"
#include "app/AppName.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/LoggingNavigation.h"
#include "app/Permissions.h"
#include "claudeapp/DockTiles.h"
#include "claudeapp/Highlighter.h"
#include "claudeapp/Overlay.h"
#include "claudeapp/view/AgentButton.h"
#include "claudeapp/view/DockIcon.h"
#include "claudeapp/view/DockTileButton.h"
#include "claudeapp/view/LensRow.h"
#include "claudeapp/view/OverlayPicture.h"
#include "claudeapp/view/OverlayView.h"
#include "claudeapp/view/ScreenshotButton.h"
#include "claudeapp/view/SessionButton.h"
#include "claudeapp/view/SquareTile.h"
#include "claudeapp/view/TeamChatTile.h"
#include "claudeapp/view/UnreadList.h"
#include "claudeapp/view/WideTile.h"
#include "platform/Defaults.h"
#include "settings/view/SettingsWindow.h"
#include "shell/ShellNavigation.h"
#include "support/ClockTimers.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeModifierKeys.h"
#include "support/FakePermissionProbe.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/Render.h"
#include "support/ScopedEnv.h"
#include "base/Files.h"
#include "shell/Rendering.h"
#include "teamchat/list/Summaries.h"
#include "ui/Snapshot.h"
#include "ui/Symbol.h"
#include "support/TestHome.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/TeamChatState.h"
#include "voice/Voice.h"
#include "voice/VoiceAgent.h"
#include <QLabel>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMenu>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

// The dock over a store of agents and unread runs, shared by the dock's tests.

namespace dockbench {

inline void settle()
{
    // Handling one layout request can post another for the widget around it, so several rounds let
    // a change travel outwards through nested layouts. Only this kind of event is sent; others
    // stay queued.
    for (int i = 0; i < 4; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Records the windows the dock opens.
class OverlayWindows final : public LoggingNavigation {
public:
    // One entry for each request, in the order they came, so a test can check repeats as well as
    // order.
    QStringList calls;
    void openEnhance() override { calls << "enhance"; }
    void newStatusPanel() override { calls << "status panel"; }
    void toggleCommands() override { calls << "commands"; }
    void toggleUsage() override { calls << "usage"; }
    void toggleHistory() override { calls << "history"; }
    void toggleSettings() override { calls << "settings"; }
    void toggleWorkspaceChecklist() override { calls << "workspace checklist"; }
    void toggleTeamChat() override { calls << "team chat"; }
    void openLenses() override { calls << "lenses"; }
};

inline QStringList texts(const QMenu* menu)
{
    QStringList out;
    // A separator without text becomes "---", while one with text, as a titled section has, gives
    // its title.
    for (QAction* a : menu->actions()) out << (a->isSeparator() && a->text().isEmpty() ? QString("---") : a->text());
    return out;
}

// The store over the edition's data folder with agents and unread runs, a voice
// agent on a stand-in recogniser, and permissions the test sets.
struct Bench {
    // Declared in the order they are needed: the timers refer to the clock and the voice to the
    // recogniser. The objects held by pointer are made in the constructor, once the data is on
    // disk.
    FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(15, 0))};
    ClockTimers timers{clock};
    FakePermissionProbe probe;
    FakeSpeechRecognizer recognizer;
    FakeModifierKeys keys;
    EngineRoot root;
    DataFolder data{TestHome::dataFolder()};
    std::unique_ptr<AgentStore> store;
    Voice voice{recognizer};
    std::unique_ptr<VoiceAgent> agent;
    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<Highlighter> highlighter;

    // At most five agents, since there are five names and at() does not allow an index past the
    // end. The default of 3 gives chat, scout and writer.
    explicit Bench(int agents = 3)
    {
        probe.setScreen(true);
        probe.setAccessibility(true);
        const QStringList names{"chat", "scout", "writer", "tracker", "helper"};
        for (int i = 0; i < agents; ++i) data.agent(names.at(i), "Agent " + names.at(i) + ".");
        // Two runs for scout and one for chat, whatever the number of agents, so the two differ in
        // how many runs they have.
        data.run("scout", "20261214-090000").status("done");
        data.run("scout", "20261213-090000").status("done");
        data.run("chat", "20261214-100000").status("done");
        // Made after the agents and runs are written, so they are there from its first reading.
        store = std::make_unique<AgentStore>(TestHome::dataFolder(), root.path());
        // The speech functions do nothing and the last returns no value, so no test makes a sound.
        agent = std::make_unique<VoiceAgent>(voice, VoiceAgent::Speech{[] {}, [](const QString&) {}, [](const QString&) {}, [] {},
                                                                        [] { return std::optional<QString>(); }},
                                             *store, keys, timers.schedule());
        permissions = std::make_unique<Permissions>(probe);
        highlighter = std::make_unique<Highlighter>();
        QCoreApplication::processEvents();
    }
    ~Bench()
    {
        // The voice agent goes first, while the store, voice and keys it was given still exist.
        // Then the engine's work is waited for before its folder goes.
        agent.reset();
        root.waitUntilDone();
    }
    std::unique_ptr<OverlayView> view(Overlay& overlay)
    {
        auto v = std::make_unique<OverlayView>(overlay, *store, *agent, voice,
                                               OverlayView::Wiring{highlighter.get(), permissions.get()});
        // The layout is settled before the view is handed out, so a test can measure tiles at
        // once.
        v->refresh();
        settle();
        return v;
    }
};

inline AgentButton* tileOf(const OverlayView& view, const QString& name)
{
    for (AgentButton* b : view.agentTiles())
        if (b->agent().name == name) return b;
    // No tile bears the name, so a caller has to check for null before using the result.
    return nullptr;
}

}  // namespace dockbench
