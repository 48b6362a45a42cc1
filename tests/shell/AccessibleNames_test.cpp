// What a screen reader hears: every window of the program, drawn by the render mode's
// scenes or opened as the user opens it, walked widget by widget. A control that takes
// the keyboard's focus has a name in words (not a symbol's name such as "sparkles" or
// "leaf.fill"), and a window says it is a window.
#include "base/Files.h"
#include "prompts/LensStore.h"
#include "prompts/view/LensWindow.h"
#include "shell/RenderScenes.h"
#include "support/EngineRoot.h"
#include "support/FakeColorScheme.h"
#include "support/ScopedEnv.h"
#include "teamchat/ChatData.h"
#include "ui/Symbols.h"
#include "ui/WindowRole.h"
#include "usage/view/UsageWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QRegularExpression>
#include <QWidget>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Two missions with members, a person, a group chat and a one-to-one chat.
void layOutForNames(ChatData& data)
{
    data.agent("chat", "Your chief of staff.").agent("person-ann").agent("person-bo");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.person("bo", DataFolder::personObject("bo", "Bo"));
    data.mission("mission-ai-agents", QJsonObject{{"title", "AI agents"}, {"brief", "Follow the agent news"},
                                                  {"satellites", QJsonArray{ChatData::satellite("hn")}}});
    data.mission("mission-b", QJsonObject{{"title", "Beta"}, {"satellites", QJsonArray{ChatData::satellite("scout")}}});
    data.chatRun("chat", "20260309-090000", "What's on my plate today?").sessionID("s1").result("Three things.");
    data.run("mission-ai-agents", "20260310-100000", "Pull").status("done").report("pull").result("Quiet weekend.");
    for (const auto& [agent, id, party] : QList<std::tuple<QString, QString, QString>>{
             {"person-ann", "20260309-090001", "person:ann"}, {"person-bo", "20260309-090002", "person:bo"}}) {
        data.dmRun(agent, id, party).file("group", "group-0000000a");
    }
}

void turnEvents()
{
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

bool symbolName(const QString& name)
{
    static const QRegularExpression dotted("^[a-z]+(\\.[a-z]+)+$");
    return Symbols::names().contains(name) || dotted.match(name).hasMatch();
}

QString describe(QWidget* w)
{
    QString out = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) out += " #" + w->objectName();
    if (!w->toolTip().isEmpty()) out += " tip \"" + w->toolTip().left(40) + "\"";
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p->parentWidget() == nullptr || p->metaObject()->className()[0] != 'Q') {
            out += " in " + QString::fromLatin1(p->metaObject()->className());
            break;
        }
    return out;
}

// The faults of one window: its role, and each focusable control shown without words.
QStringList faultsOf(const QString& where, QWidget* window)
{
    QStringList faults;
    if (QAccessibleInterface* i = QAccessible::queryAccessibleInterface(window); !i || i->role() == QAccessible::Client)
        faults << where + ": the window says it is a " + (i ? "client (a filler)" : "nothing");
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(window) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        // A bare scroll area is a pane its contents speak for, not a control.
        if (qstrcmp(w->metaObject()->className(), "QScrollArea") == 0) continue;
        // A part that hands its focus on (a spin box's field) is named by its owner.
        QWidget* named = w;
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (p->focusProxy() == w) named = p;
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(named);
        const QString name = i ? i->text(QAccessible::Name).trimmed() : QString();
        if (name.isEmpty()) faults << where + ": no name: " + describe(named);
        else if (symbolName(name)) faults << where + ": a symbol's name \"" + name + "\": " + describe(named);
    }
    faults.removeDuplicates();
    return faults;
}

// Each scene that draws a window or a part of one, and the agents the call scenes show.
struct NamedScene {
    const char* name;
    const char* agents = nullptr;
};
const NamedScene namedScenes[] = {
    {"mirel"}, {"site-"}, {"orgchart-team"}, {"teamchat"}, {"teamchat:first:profile:short:w=1400"},
    {"teamchat:team:orgchart"}, {"teamchat:groupdm:pins:react"}, {"teamchat:mirel:quote"}, {"teamchat:x:list-cards"},
    {"teamchat:first:chips"}, {"teamchat:mirel:advanced"}, {"teamchat:first:newagent"}, {"teamchat:mirel::emoji"},
    {"teamchat:mirel:call", "3"}, {"teamchat:mirel:screencall", "8"}, {"pair"}, {"pin"}, {"dock"}, {"history"},
    {"settings-screenshots"}, {"settings-support"}, {"settings-chats"}, {"settings-voice"}, {"setup"}, {"setup-fresh"},
    {"group-name"}, {"status"}, {"status-picked"}, {"commands"}, {"screenshots"}, {"workspace-edit:mission-b"},
    {"workspace-new-agent"}, {"workspace-person:ann"}, {"workspace-agent:mission-b"}, {"teamwork"}, {"Status"},
};

}  // namespace

TEST(AccessibleNames, EveryWindowsControlsHaveNamesInWords)
{
    WindowRole::install();
    FakeColorScheme desktop;
    EngineRoot engine;
    ChatData data;
    layOutForNames(data);
    data.store();

    QStringList faults;
    for (const NamedScene& scene : namedScenes) {
        std::optional<ScopedEnv> agents;
        if (scene.agents) agents.emplace("VESK_RENDER_AGENTS", scene.agents);
        const RenderScene& row = RenderScenes::match(scene.name);
        ASSERT_TRUE(bool(row.build)) << scene.name;
        RenderScene::Drawn drawn = row.build(scene.name);
        ASSERT_TRUE(drawn.view) << scene.name;
        drawn.view->resize(drawn.size.isEmpty() ? row.size : drawn.size);
        drawn.view->show();
        turnEvents();
        faults << faultsOf(scene.name, drawn.view.get());
    }

    // The windows no scene draws: the lenses with their sets, and usage.
    ASSERT_TRUE(Files::writeAtomic(LensStore::userRoot() + "/Work/standup.md", "---\nsummary: Daily\n---\nToday:", Files::Private));
    LensWindow::open(LensStore::locate());
    turnEvents();
    ASSERT_TRUE(LensWindow::existing());
    faults << faultsOf("lenses", LensWindow::existing());
    UsageWindow::toggle();
    turnEvents();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && qobject_cast<UsageWindow*>(w)) faults << faultsOf("usage", w);

    EXPECT_EQ(faults.join('\n').toStdString(), "");
    EXPECT_TRUE(engine.waitUntilDone());
}
