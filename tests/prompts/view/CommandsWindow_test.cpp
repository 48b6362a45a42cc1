// The one "Vuzeze Zedireri" window: made once, hidden on close, reloaded on every
// showing with its tab and search kept; its tabs drawn from the model.
#include "prompts/CommandsModel.h"
#include "prompts/view/CommandRows.h"
#include "prompts/view/CommandsView.h"
#include "prompts/view/CommandsWindow.h"

#include "platform/ClaudeMatch.h"
#include "support/EngineRoot.h"
#include "support/FakeAccessibility.h"
#include "support/FakeAppRegistry.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "ui/LinkButton.h"
#include "ui/Segments.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using A = Accessibility;
constexpr int kEventWait = 30000;  // a bound on events; nothing waits for time to pass
// The same number goes into the app registry and the accessibility double, so both describe one
// running app.
constexpr qint64 kClaudeApp = 777;

// Builds the JSON that the scripted engine prints for `commands`. The expected rows in both tests
// come from these strings: command("/clear", ...) gets the usage "/clear [args]", and action(...,
// "chat:submit", ...) gets the text "does chat:submit". A change here has to be matched there.
QJsonObject document()
{
    const auto command = [](const char* name, const char* kind, const char* what) {
        return QJsonObject{{"name", name}, {"usage", QString(name) + " [args]"}, {"kind", kind}, {"what", what}};
    };
    const auto action = [](const char* group, const char* name, const char* keys, bool custom) {
        return QJsonObject{{"group", group}, {"action", name}, {"keys", keys}, {"what", QString("does ") + name}, {"custom", custom}};
    };
    // The three commands have different kinds, and of the three actions one is custom and one is
    // unbound, so each way of drawing a row has an example.
    return {{"fetched", "2 March"},
            {"keybindings", true},
            {"commands", QJsonArray{command("/clear", "built-in", "Start a new conversation"),
                                    command("/deploy", "your command", "Ship the branch"),
                                    command("/review", "plugin", "Review the changes")}},
            {"actions", QJsonArray{action("Chat", "chat:submit", "Enter", false), action("Chat", "chat:stash", "Ctrl+S", true),
                                   action("Global", "app:quit", "(unbound)", false)}},
            {"quick", QJsonArray{QJsonObject{{"keys", "!"}, {"what", "Run a shell command"}}}}};
}

int commandsCalls(const EngineRoot& engine)
{
    int n = 0;
    // The whole argument list is compared, so a `commands refresh` call is not counted here.
    for (const QStringList& args : engine.callArgs())
        if (args == QStringList{"commands"}) ++n;
    return n;
}

// Claude with two menus on the accessibility double.
struct ClaudeWithMenus {
    FakeAccessibility access;
    FakeAppRegistry apps;
    // Registers the app, then builds its tree from the top down, because each add needs the id of
    // its parent: application, active frame, menu bar, menu title, popup menu, entries.
    ClaudeWithMenus()
    {
        apps.apps = {{kClaudeApp, ClaudeMatch::appId, "Claude"}};
        const QString window = access.add(access.addApp(kClaudeApp), {.role = A::roleFrame, .states = A::bit(A::stateActive)});
        const QString bar = access.add(window, {.role = A::roleMenuBar});
        const auto menu = [&](const QString& title, const QList<std::pair<QString, QString>>& items) {
            // The inner add returns the id of the title's item, which becomes the parent of the
            // popup. The entries hang under the popup, not directly under the title.
            const QString menu = access.add(access.add(bar, {.role = A::roleMenuItem, .name = title}), {.role = A::rolePopupMenu});
            for (const auto& [name, key] : items)
                access.add(menu, {.role = A::roleMenuItem, .states = A::bit(A::stateEnabled), .name = name,
                                  .actions = {"Press"}, .keyBinding = key});
        };
        // Quit is here so that the test can see it left out: the rows expected for File end with
        // the new window entry.
        menu("File", {{"New Session", "<Control>n"}, {"New Session in New Window", "<Control><Shift>n"}, {"Quit", "<Control>q"}});
        menu("Edit", {{"Undo", "<Control>z"}, {"Paste", "<Control>v"}});
    }
};

// Brings pending layouts to rest before a picture is taken. Handling one layout request can post
// another for a parent or child, hence the three rounds. The null receiver delivers the requests
// of all widgets, not just those of the view passed in.
void settle(CommandsView* view)
{
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    (void)view;
}

}  // namespace

TEST(CommandsWindow, OpensLoadsBothListsAndKeepsTabAndSearchBetweenShowings)
{
    // The engine script and the menus must stand before the first toggle, because showing the
    // window starts both loads.
    EngineRoot engine;
    engine.script("commands", QJsonObject{{"stdout", QString::fromUtf8(QJsonDocument(document()).toJson())}});
    ClaudeWithMenus claude;
    // Holds only as long as nothing earlier in this process has opened the window, since the
    // instance outlives a close.
    EXPECT_EQ(CommandsWindow::existing(), nullptr);
    CommandsWindow::toggle();
    CommandsWindow* window = CommandsWindow::existing();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Vuzeze Zedireri");
    EXPECT_EQ(window->size(), QSize(720, 640));
    EXPECT_EQ(window->minimumSize(), QSize(600, 420));
    EXPECT_TRUE(window->isVisible());
    CommandsModel& model = CommandsWindow::model();
    CommandsView* view = window->view();
    // The menus and the document are loaded separately and either can arrive first, so the wait is
    // for both. It also runs the event loop that delivers them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.menus().isEmpty() && !model.code().isEmpty(); }, kEventWait));
    EXPECT_EQ(commandsCalls(engine), 1);
    settle(view);

    // The Claude app tab: sections by menu, Quit left out, no Refresh, no hint.
    EXPECT_EQ(view->tabs()->current(), "0");
    EXPECT_FALSE(view->refreshButton()->isVisible());
    EXPECT_FALSE(view->hint()->isVisible());
    // Section titles carry a leading section sign. Key bindings are rewritten for reading:
    // "<Control><Shift>n" becomes "Ctrl+Shift+N".
    EXPECT_EQ(view->shownRows(), (QStringList{"\u00A7 File", "New Session \u00B7 Ctrl+N",
                                              "New Session in New Window \u00B7 Ctrl+Shift+N", "\u00A7 Edit",
                                              "Undo \u00B7 Ctrl+Z", "Paste \u00B7 Ctrl+V"}));
    Render::save(window->grab().toImage(), "commands-menus");

    // The commands tab, searched with blanks around the word.
    view->tabs()->button("1")->click();
    EXPECT_EQ(model.tab(), 1);
    EXPECT_TRUE(view->refreshButton()->isVisible());
    EXPECT_EQ(view->refreshButton()->text(), "Refresh from docs");
    // A row reads usage, text, then kind. A built-in command has no third part, and the user's own
    // command has "yours" put before its kind.
    EXPECT_EQ(view->shownRows(), (QStringList{"/clear [args] | Start a new conversation",
                                              "/deploy [args] | Ship the branch | yours \u00B7 your command",
                                              "/review [args] | Review the changes | plugin"}));
    EXPECT_TRUE(view->footnote(1)->text().endsWith("Keys include your ~/.claude/keybindings.json."));
    // The cast gives null both for a missing row and for a row of another type, so the assertion
    // must come before the row is used.
    auto* deploy = dynamic_cast<CommandRows::CommandRow*>(view->rowNamed("/deploy [args] | Ship the branch | yours \u00B7 your command"));
    ASSERT_TRUE(deploy);
    EXPECT_EQ(deploy->pasteButton()->toolTip(), "Put /deploy in Claude's message box. You press Enter");
    // The user's own commands stand out by having their kind drawn in the highlight colour.
    EXPECT_EQ(deploy->kindLabel()->palette().color(QPalette::WindowText), deploy->palette().color(QPalette::Highlight));
    // The model keeps the text just as typed, while matching ignores outer blanks and case: "
    // SHIP\t" finds "Ship the branch" and drops the other two rows.
    view->searchField()->setText("  SHIP\t");
    EXPECT_EQ(model.search(), "  SHIP\t");
    EXPECT_EQ(view->shownRows(), QStringList{"/deploy [args] | Ship the branch | yours \u00B7 your command"});
    settle(view);
    Render::save(window->grab().toImage(), "commands-code");

    // Closed while in front; the next toggle shows the same window, tab and search, and reloads.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(window->isActiveWindow());
    CommandsWindow::toggle();
    EXPECT_FALSE(window->isVisible());
    // Hiding starts no load. The count stays at 1 until the window is shown again.
    EXPECT_EQ(commandsCalls(engine), 1);
    CommandsWindow::toggle();
    EXPECT_EQ(CommandsWindow::existing(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(view->tabs()->current(), "1");
    EXPECT_EQ(view->searchField()->text(), "  SHIP\t");
    // The reload runs in the background, so the second call is waited for instead of being checked
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return commandsCalls(engine) == 2; }, kEventWait));

    // Open behind another window: brought forward, not closed.
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(window->isActiveWindow());
    CommandsWindow::toggle();
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return commandsCalls(engine) == 3; }, kEventWait));
    window->close();
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(CommandsWindow, TheKeysTabAndTheRefreshButton)
{
    EngineRoot engine;
    // The same document serves the first load and the reload after the refresh.
    const QString printed = QString::fromUtf8(QJsonDocument(document()).toJson());
    // commands, then commands refresh, then commands again.
    engine.script("commands", QJsonArray{QJsonObject{{"stdout", printed}}, QJsonObject{{"gate", engine.path() + "/go"}},
                                         QJsonObject{{"stdout", printed}}});
    FakeAppRegistry apps;  // no Claude
    CommandsModel model;
    // The tab is chosen before the view exists, so the view has to take its first state from the
    // model and not from a change signal.
    model.setTab(2);
    CommandsView view(model);
    view.resize(720, 640);
    view.show();
    // The view stands here without its window, so the test asks for the load itself.
    model.loadDoc();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.actions().isEmpty(); }, kEventWait));
    // Quick keys come first under a heading of their own, then the actions by group. A key row
    // starts with the keys, then the text, and a custom binding adds "custom" at the end.
    EXPECT_EQ(view.shownRows(), (QStringList{"\u00A7 Typed at the start of a message", "! | Run a shell command",
                                             "\u00A7 Chat", "Enter | does chat:submit", "Ctrl+S | does chat:stash | custom",
                                             "\u00A7 Global", "(unbound) | does app:quit"}));
    auto* unbound = dynamic_cast<CommandRows::KeyRow*>(view.rowNamed("(unbound) | does app:quit"));
    auto* bound = dynamic_cast<CommandRows::KeyRow*>(view.rowNamed("Enter | does chat:submit"));
    ASSERT_TRUE(unbound && bound);
    // Unbound keys are drawn in a partly transparent text colour, while bound ones keep the full
    // alpha of 1.0.
    EXPECT_LT(unbound->keysLabel()->palette().color(QPalette::WindowText).alphaF(), 1.0);
    EXPECT_EQ(bound->keysLabel()->palette().color(QPalette::WindowText).alphaF(), 1.0);
    settle(&view);
    Render::save(view.grab().toImage(), "commands-keys");

    // A search matching no quick key drops that section.
    model.setSearch("stash");
    EXPECT_EQ(view.searchField()->text(), "stash");
    EXPECT_EQ(view.shownRows(), (QStringList{"\u00A7 Chat", "Ctrl+S | does chat:stash | custom"}));
    model.setSearch({});

    // Refresh: busy and disabled until the engine's refresh has ended.
    ASSERT_TRUE(view.refreshButton()->isVisible());
    view.refreshButton()->click();
    // The label changes within the click itself, before the event loop has run.
    EXPECT_EQ(view.refreshButton()->text(), "Refreshing\u2026");
    EXPECT_FALSE(view.refreshButton()->isEnabled());
    // Two calls mean that the refresh has started. It is held at the gate, so the button must
    // still be disabled after the pending events are handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.calls().size() == 2; }, kEventWait));
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.refreshButton()->isEnabled());
    // The refresh waits for this file to exist. An empty one will do, but its path must be the one
    // given as "gate" in the script.
    QFile gate(engine.path() + "/go");
    ASSERT_TRUE(gate.open(QIODevice::WriteOnly));
    gate.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.refreshButton()->isEnabled(); }, kEventWait));
    EXPECT_EQ(view.refreshButton()->text(), "Refresh from docs");
    // The reload is a call of its own, after the refresh, so it gets its own wait even though the
    // button is already enabled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.calls().size() == 3; }, kEventWait));
    EXPECT_EQ(engine.callArgs(), (QList<QStringList>{{"commands"}, {"commands", "refresh"}, {"commands"}}));

    // Without Claude the first tab shows the hint over an empty list.
    model.setTab(0);
    // The app registry is empty, so this read finds no Claude and the menu list stays empty.
    model.readMenus();
    EXPECT_TRUE(view.hint()->isVisible());
    EXPECT_EQ(view.hint()->text(), "Open the Claude app to see its menus and shortcuts here.");
    EXPECT_TRUE(view.shownRows().isEmpty());
    EXPECT_FALSE(view.refreshButton()->isVisible());
    EXPECT_TRUE(view.footnote(0)->text().startsWith("Read live from the Claude app's menus."));
    settle(&view);
    Render::save(view.grab().toImage(), "commands-no-claude");
    EXPECT_TRUE(engine.waitUntilDone());
}
