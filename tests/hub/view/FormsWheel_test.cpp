// The mouse wheel over the forms and sheets of agents and missions, delivered as the
// window system delivers it (spontaneous, to the widget under the pointer, handed on
// to the parents). Each form stands in a window of its own making, as in the hub.
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/view/PersonForm.h"
#include "app/Features.h"
#include "hub/HubState.h"
#include "hub/view/AgentEditor.h"
#include "missions/MissionFormModel.h"
#include "missions/view/MissionForm.h"
#include "missions/view/MissionQuickEdit.h"
#include "profiles/StatusFixture.h"
#include "profiles/view/StatusSheet.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/TestHome.h"
#include "support/WheelNotch.h"
#include "teamchat/ChatData.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QJsonArray>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace formswheel {

QScrollArea* scrollHolding(QWidget* w)
{
    for (QWidget* up = w->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(up)) return scroll;
    return nullptr;
}

struct Turned {
    int controls = 0;  // met by the wheel
    int scrolled = 0;  // of those, where the page scrolled under them
};

// One notch over every control of `form` that the wheel could turn: none changes or
// takes the focus, and a page that scrolls scrolls instead.
Turned turnOverEvery(QWidget* form, const std::string& name)
{
    Turned turned;
    QWidget* window = form->window();
    window->activateWindow();
    QApplication::processEvents();
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (!WheelNotch::turns(control) || !control->isVisibleTo(window)) continue;
        QScrollArea* scroll = scrollHolding(control);
        if (scroll) scroll->ensureWidgetVisible(control);
        QCoreApplication::processEvents();
        const QPoint at = control->mapTo(window, control->rect().center());
        QWidget* under = window->childAt(at);
        if (under != control && !control->isAncestorOf(under)) continue;  // behind a floating button
        ++turned.controls;
        QScrollBar* bar = scroll ? scroll->verticalScrollBar() : nullptr;
        const int was = bar ? bar->value() : 0;
        // Down unless the page is already at its end; where nothing scrolls, the way
        // the control would turn (a drop-down on its first entry only goes down).
        const auto* box = qobject_cast<QComboBox*>(control);
        const int notches = bar && bar->maximum() > 0 ? (was < bar->maximum() ? -1 : 1) : (box && box->currentIndex() == 0 ? -1 : 1);
        const std::string value = WheelNotch::value(control);
        WheelNotch::at(window, at, notches);
        QCoreApplication::processEvents();
        const std::string what = name + " / " + control->metaObject()->className() + " " + control->objectName().toStdString();
        EXPECT_EQ(WheelNotch::value(control), value) << what;
        EXPECT_FALSE(control->hasFocus()) << what;
        if (bar && bar->maximum() > 0) {
            EXPECT_EQ(bar->value() > was, notches < 0) << what << ": the page did not scroll";
            turned.scrolled += bar->value() != was;
        }
    }
    return turned;
}

// A form in a plain window, short enough that its page scrolls.
struct Host {
    QWidget window;
    explicit Host(QWidget* form)
    {
        auto* v = new QVBoxLayout(&window);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(form);
        window.setAttribute(Qt::WA_DontShowOnScreen, true);
        window.resize(720, 420);
        window.show();
        QApplication::processEvents();
    }
};

QDialog* openStatusDialog()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "statusDialog" && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

}  // namespace formswheel

using namespace formswheel;

// Turning the wheel over a drop-down, date or number field of the person form, the
// mission form, the mission's quick edit, the agent form and the status sheets changes
// nothing: the page under it scrolls where it can.
TEST(FormsWheel, TheWheelOverEveryFormScrollsItAndChangesNoField)
{
    FakeClock clock(StatusFixture::local("2026-03-10T09:00:00"));
    Features::set(Feature::missions, true);
    ChatData data;
    StatusFixture::pausedAwayIdle(data);
    data.person("ann", DataFolder::personObject("ann", "Ann", {{"vacation", "2026-03-20T00:00:00"}}));
    // Weekly at a time, until a date: every row of the quick edit's schedule card shows.
    const qint64 june = QDateTime(QDate(2026, 6, 1), QTime(0, 0)).toSecsSinceEpoch();
    data.mission("mission-weekly", QJsonObject{{"title", "Weekly"},
                                               {"schedule", QJsonObject{{"dailyAt", "08:00"}, {"weekdays", QJsonArray{2}}, {"endAt", june}}}});
    AgentStore& shared = data.store();

    struct Row {
        const char* name;
        bool scrolls;
        std::function<Turned()> turn;
    };
    const auto sheet = [&](const std::function<void()>& open, const char* name) {
        open();
        QPointer<QDialog> dialog = openStatusDialog();
        EXPECT_TRUE(dialog) << name;
        if (!dialog) return Turned();
        const Turned turned = turnOverEvery(dialog->findChild<StatusSheet*>(), name);
        dialog->reject();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog; }, 5000));
        return turned;
    };
    const QList<Row> rows{
        {"person form", true,
         [&] {
             People people(TestHome::dataFolder());
             auto* form = new PersonForm(people, std::nullopt, {}, [](const std::optional<Person>&) {});
             Host host(form);
             return turnOverEvery(form, "person form");
         }},
        {"mission form", true,
         [&] {
             EngineRoot root;
             AgentStore store(TestHome::dataFolder(), root.path());
             store.claude().setSearch({{}, {}, 5000});
             People people(TestHome::dataFolder());
             people.setStore(People::storeOf(store));
             MissionFormModel model(store, people);
             model.open(MissionFormModel::blankDraft());
             Turned turned;
             {
                 auto* form = new MissionForm(model);
                 Host host(form);
                 turned = turnOverEvery(form, "mission form");
             }
             // The form asks the engine for its plugins when it shows.
             EXPECT_TRUE(QTest::qWaitFor([&] { return root.callArgs().contains(QStringList{"plugins"}); }, 20000));
             EXPECT_TRUE(root.waitUntilDone());
             return turned;
         }},
        {"mission quick edit", false,
         [&] {
             HubState state;
             auto* quick = new MissionQuickEdit(*shared.views().agentNamed("mission-weekly"), shared, state);
             Host host(quick);
             return turnOverEvery(quick, "mission quick edit");
         }},
        {"agent form", false,
         [&] {
             AgentEditor editor(AgentEditTarget{QUuid::createUuid(), std::nullopt, std::nullopt, MissionDraft::Satellite()},
                                false, [](const std::optional<MissionDraft::Satellite>&) {});
             editor.setAttribute(Qt::WA_DontShowOnScreen, true);
             editor.show();
             QApplication::processEvents();
             return turnOverEvery(&editor, "agent form");
         }},
        {"an agent's status sheet", false,
         [&] {
             return sheet([&] { StatusSheet::open(*shared.views().agentNamed("mission-away"), shared); },
                          "an agent's status sheet");
         }},
        {"a person's status sheet", false,
         [&] { return sheet([&] { StatusSheet::open(*People::shared().person("ann"), shared); }, "a person's status sheet"); }},
    };
    for (const Row& row : rows) {
        const Turned turned = row.turn();
        EXPECT_GE(turned.controls, 1) << row.name << ": the wheel met no control";
        if (row.scrolls) EXPECT_GE(turned.scrolled, 1) << row.name << ": the page never scrolled";
    }
}
