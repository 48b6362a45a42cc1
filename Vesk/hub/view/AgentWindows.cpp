#include "hub/view/AgentWindows.h"

#include "agents/AgentStore.h"
#include "agents/EngineStatus.h"
#include "agents/People.h"
#include "app/Flavor.h"
#include "hub/HubState.h"
#include "missions/MissionFormModel.h"
#include "hub/view/HubView.h"
#include "ui/NoteBar.h"
#include "ui/WindowFill.h"
#include "ui/SingleWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace AgentWindows {
namespace {
// The one hub window, held with the models it shows so it goes before them.
class HubFrame : public QWidget {
public:
    using QWidget::QWidget;
};

HubFrame* made() { return SingleWindow::kept<HubFrame>(); }

// Once per owner: the store the connection is made on is the owner's.
struct Installed {};
}  // namespace

QString title()
{
    return Flavor::current() == Flavor::ostrilla ? QStringLiteral("Workspace") : QStringLiteral("Teamwork");
}

QWidget* window() { return made(); }

void show()
{
    bool fresh = false;
    if (!made()) {
        fresh = true;
        auto* w = SingleWindow::keep(new HubFrame);
        w->setObjectName(QStringLiteral("hubWindow"));
        w->setWindowTitle(title());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The agents and their missions run on the engine: without it, said above them.
        layout->addWidget(new NoteBar([] { return EngineStatus::missing(); }, w));
        layout->addWidget(new HubView(AgentStore::shared(), state(), People::shared()));
        w->resize(980, 620);
        SingleWindow::centre(w);
    }
    QWidget* w = made();
    SingleWindow::bringForward(w);
    if (fresh && !WindowFill::isFilled(w)) QTimer::singleShot(0, w, [w] { WindowFill::toggle(w); });
}

void newMission()
{
    HubState& hub = state();
    hub.setDraft(MissionFormModel::blankDraft());
    hub.setGalleryTab(QStringLiteral("Blank"));
    hub.setSelection(HubSelection::editMission());
    show();
}

void editMission(const Agent& agent)
{
    HubState& hub = state();
    hub.setDraft(MissionDraft(agent, People::shared()));
    hub.setSelection(HubSelection::editMission(agent.name));
    show();
}

void showAgent(const Agent& agent)
{
    state().select(agent);
    show();
}

void install()
{
    if (Owner::current().find<Installed>()) return;
    Owner::current().get<Installed>([] { return new Installed; });
    QObject::connect(&AgentStore::shared(), &AgentStore::showInHub, &AgentStore::shared(), showAgent);
}

void showShelf()
{
    // The chart is on while the window comes up, and the switch is left off.
    HubState& hub = state();
    hub.setSelection(HubSelection::shelf());
    hub.setShowChart(true);
    show();
    hub.setShowChart(false);
}

void showMission(const Agent& agent, bool allStatuses)
{
    HubState& hub = state();
    if (allStatuses) hub.setStatus(QStringLiteral("all"));
    hub.setSelection(HubSelection::mission(agent.name));
    hub.select(agent);
    show();
}

void showFleet()
{
    // The chart beside the page, in the layout "--fleet" may have stored.
    state().setShowChart(true);
    show();
}

void missionForm(const QString& agent)
{
    if (const std::optional<Agent> found = AgentStore::shared().views().agentNamed(agent); found && found->mission)
        editMission(*found);
}

}  // namespace AgentWindows
