/*
 * Drives the mission form through its child widgets, found by object name, and checks the rows
 * shown, the model's draft, the saved file and the engine calls that follow. A Page opens the
 * draft in the model first, and show() then builds the form over it. Engine runs end later than
 * the click that starts them, so the tests wait for a signal or for the recorded calls before
 * reading results. Showing the form also requests the plugin list, which calls() leaves out and
 * the Page's destructor waits for.
 */
#include "agents/AgentStore.h"
#include "agents/TeamsFile.h"
#include "agents/People.h"
#include "ui/GrowingTextEdit.h"
#include "app/Appearance.h"
#include "app/Features.h"
#include "base/Files.h"
#include "base/Json.h"
#include "missions/GoalDrafting.h"
#include "missions/MissionFormModel.h"
#include "missions/view/CustomRepeat.h"
#include "missions/view/DraftRoster.h"
#include "missions/view/MissionForm.h"
#include "missions/view/TemplateGallery.h"
#include "platform/Defaults.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

const QDateTime tuesdayNoon(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);

// A form page over the stand-in engine, shown offscreen.
struct Page {
    // Declared first, so the faked noon is in place before the other members are built and lasts
    // until they are gone.
    FakeClock clock{tuesdayNoon};
    EngineRoot root;
    DataFolder data{TestHome::dataFolder()};
    AgentStore store{TestHome::dataFolder(), root.path()};
    People people{TestHome::dataFolder()};
    // Built from the store and the people, so it has to stay below both. The form comes after it
    // and goes before it.
    MissionFormModel model{store, people};
    std::unique_ptr<MissionForm> form;
    // Counts the calls to show(), each of which must lead to a plugins run before the page may go.
    qsizetype shows = 0;

    explicit Page(const MissionDraft& draft = MissionFormModel::blankDraft())
    {
        Features::set(Feature::missions, true);
        store.claude().setSearch({{}, {}, 5000});
        people.setStore(People::storeOf(store));
        // The draft is open before any form exists, so the form built in show() starts from a
        // filled model.
        model.open(draft);
    }
    // The form goes first because the waits below run the event loop, which could otherwise still
    // deliver engine results to it.
    ~Page()
    {
        form.reset();
        // Each appearance asks for the plugins; that run is known only once it has started.
        EXPECT_TRUE(QTest::qWaitFor([&] { return root.callArgs().count(QStringList{"plugins"}) >= shows; }, 20000));
        // Waits for the end of runs known to have started. Asked before the wait above, it could
        // return while a plugins run was still to come.
        EXPECT_TRUE(root.waitUntilDone());
    }
    void show()
    {
        ++shows;
        form = std::make_unique<MissionForm>(model);
        // Must be set before show(): the form then gets its show event and layout as usual, but no
        // window appears on the screen.
        form->setAttribute(Qt::WA_DontShowOnScreen, true);
        form->resize(760, 1000);
        form->show();
        QApplication::processEvents();
    }
    // A missing widget is reported by name and returned as null; the test itself is not stopped
    // here.
    template <class W>
    W* child(const QString& name) const
    {
        W* w = form->findChild<W*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // Asks whether the widget would be visible if the form were, so it tests the row's own state
    // and that of its parents up to the form. A missing widget reports a failure and counts as not
    // shown.
    bool shown(const QString& name) const
    {
        QWidget* w = form->findChild<QWidget*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w && w->isVisibleTo(form.get());
    }
    // Chooses by the item's data rather than its label. Qt emits activated only for a user's
    // choice, not for setCurrentIndex, so the signal is sent by hand to reach the form's handler.
    void pick(const QString& combo, const QVariant& value) const
    {
        auto* box = child<QComboBox>(combo);
        box->setCurrentIndex(box->findData(value));
        Q_EMIT box->activated(box->currentIndex());
    }
    // The engine calls other than the plugin list that every appearance asks for.
    QList<QStringList> calls() const
    {
        QList<QStringList> out;
        for (const QStringList& args : root.callArgs())
            if (args.value(0) != "plugins") out << args.mid(0, 2);
        // Keeps the command and its first argument, such as "pull" and the mission's name; further
        // arguments are cut off so the comparisons don't depend on them.
        return out;
    }
};

}  // namespace

// Follows one mission from typed title to engine calls. The title alone enables the button, and
// the mission's folder name is derived from it: "Daily AI news" becomes "mission-daily-ai-news".
TEST(MissionForm, DailyAiNewsIsCreatedThroughTheForm)
{
    Page p;
    p.show();
    QSignalSpy selected(&p.model, &MissionFormModel::selectionRequested);
    auto* create = p.child<QPushButton>("create");
    EXPECT_FALSE(create->isEnabled());
    QTest::keyClicks(p.child<QLineEdit>("title"), "Daily AI news");
    EXPECT_TRUE(create->isEnabled());
    p.pick("kind", "orbit");
    // Repeat 5 is the daily one: it needs a time and may end, but has no weekday. With 7:05 set
    // below, it is saved as dailyAt "07:05", padded to two digits.
    p.pick("repeat", 5);
    EXPECT_TRUE(p.shown("atRow"));
    EXPECT_TRUE(p.shown("endsRow"));
    EXPECT_FALSE(p.shown("onRow"));
    p.child<QTimeEdit>("at")->setTime(QTime(7, 5));
    p.pick("startNow", true);
    EXPECT_EQ(create->text(), "Create and run now");

    create->click();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().toString(), "mission-daily-ai-news");
    const QJsonObject file =
        Json::parseObject(Files::read(p.data.agentDir("mission-daily-ai-news") + "/mission.json").value_or("")).value_or(QJsonObject());
    // QJsonObject returns its keys sorted, hence the alphabetical list. The match is exact, so a
    // start or end setting written to the file would fail here.
    EXPECT_EQ(file.keys(), (QStringList{"brief", "icon", "lead", "schedule", "sources", "title"}));
    EXPECT_EQ(file.value("title"), "Daily AI news");
    EXPECT_EQ(file.value("schedule"), (QJsonObject{{"dailyAt", "07:05"}}));
    // The pull comes from choosing to start now and has to follow mission-init, so the test waits
    // for both calls before comparing their order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.calls().size() >= 2; }, 30000));
    EXPECT_EQ(p.calls(), (QList<QStringList>{{"mission-init", "mission-daily-ai-news"}, {"pull", "mission-daily-ai-news"}}));
}

// The first reply fills the form and leaves a blank to complete; the second can't be used and must
// change nothing but the error label.
TEST(MissionForm, AGoalIsDraftedIntoTheFormAndAFailureKeepsTheDraft)
{
    Page p;
    // Two replies for two runs of the same command, used in order: a complete draft, then an array
    // where an object is expected.
    p.root.script("draft-mission",
                  QJsonArray{QJsonObject{{"stdout", R"({"title": "Price of ____", "kind": "watch",
                      "until": "it drops below ____", "schedule": "daily18",
                      "agents": [{"name": "shop", "web": ["____ price"]}, {"name": "forum", "reddit": ["deals"]}]})"}},
                             QJsonObject{{"stdout", "[]"}}});
    p.show();
    auto* draftIt = p.child<QPushButton>("draftIt");
    EXPECT_FALSE(draftIt->isEnabled());
    auto* goal = p.child<GrowingTextEdit>("goal");
    goal->setFocus();
    // The spaces at both ends are dropped: the engine call and the brief below both hold the
    // trimmed goal.
    QTest::keyClicks(goal, "  Tell me when it gets cheap ");
    EXPECT_TRUE(draftIt->isEnabled());
    QTest::keyClick(goal, Qt::Key_Return, Qt::ControlModifier);  // Ctrl+Return is "Draft it"
    EXPECT_TRUE(p.model.drafting());
    EXPECT_FALSE(draftIt->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !p.model.drafting(); }, 30000));

    EXPECT_EQ(p.calls().value(0), (QStringList{"draft-mission", "Tell me when it gets cheap"}));
    // Each "____" turns into {detail}. Title and until share that one name, so a single field,
    // "blank-detail", stands for both.
    EXPECT_EQ(p.child<QLineEdit>("title")->text(), "Price of {detail}");
    EXPECT_EQ(p.child<QLineEdit>("until")->text(), "it drops below {detail}");
    EXPECT_EQ(p.child<GrowingTextEdit>("brief")->toPlainText(), "Tell me when it gets cheap");
    EXPECT_EQ(p.child<QComboBox>("kind")->currentData().toString(), "watch");
    EXPECT_TRUE(p.shown("untilRow"));
    EXPECT_TRUE(p.shown("blank-detail"));
    // The reply's "daily18" ends up as a time of 18:00 in the picker.
    EXPECT_EQ(p.child<QTimeEdit>("at")->time(), QTime(18, 0));
    QStringList agents;
    for (const DraftTiles::Tile& t : p.form->roster()->tiles()) agents << t.name;
    EXPECT_EQ(agents, (QStringList{"shop", "forum"}));
    auto* create = p.child<QPushButton>("create");
    EXPECT_EQ(create->text(), "Create and check now");
    // The draft has a title, but the open blank still holds the button back, and the tooltip says
    // why.
    EXPECT_FALSE(create->isEnabled());
    EXPECT_EQ(create->toolTip(), "Fill in the fields under Fill in first");
    EXPECT_FALSE(p.shown("draftError"));

    // A reply that is no object: the error shows and the draft stays.
    const MissionDraft before = p.model.draft();
    draftIt->click();
    // Waits for the second recorded call as well as the end of drafting, so the first run's result
    // can't be mistaken for this one's.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.calls().size() == 2 && !p.model.drafting(); }, 30000));
    EXPECT_TRUE(p.shown("draftError"));
    EXPECT_EQ(p.child<QLabel>("draftError")->text(), GoalDrafting::errorText());
    EXPECT_EQ(p.model.draft(), before);
    EXPECT_EQ(p.child<QLineEdit>("title")->text(), "Price of {detail}");

    // Filling the only blank enables the button and clears its tooltip, even after the failed
    // second draft.
    QTest::keyClicks(p.child<QLineEdit>("blank-detail"), "a phone");
    EXPECT_TRUE(create->isEnabled());
    EXPECT_EQ(create->toolTip(), "");
}

// Store changes must reach the menus without touching the text being typed.
TEST(MissionForm, AStoreRefreshKeepsWhatIsTypedAndFeedsTheMenus)
{
    Page p;
    p.root.script("plugins", QJsonObject{{"stdout", R"([{"name": "security", "title": "Security", "description": "",
        "skills": ["audit", "scan"]}, {"name": "design", "title": "Design", "description": "", "skills": ["ui"]}])"}});
    p.data.mission("mission-app", QJsonObject{{"title", "App"}, {"circle", "Tech"}});
    TeamsFile::setObjective(TeamsFile::editionFile(), "Tech", "Ship the app");
    // Created before show(), which starts the plugins run, so the signal can't slip past.
    QSignalSpy plugins(&p.store, &AgentStore::pluginsChanged);
    p.show();  // appearing loads the plugins
    ASSERT_TRUE(plugins.wait(30000));

    auto* title = p.child<QLineEdit>("title");
    QTest::keyClicks(title, "Daily AI");
    // A cursor in the middle reveals a rewrite: setting the same text again would leave the words
    // alike but move the cursor to the end.
    title->setCursorPosition(3);
    p.store.refresh();
    p.form->hide();
    p.form->show();  // and a second appearance loads them again
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.root.callArgs().size() == 2; }, 30000));
    // The second run must have ended and its events been handled before the title is checked, or
    // the check would come before the refresh it is meant to survive.
    ASSERT_TRUE(p.root.waitUntilDone());
    QApplication::processEvents();
    EXPECT_EQ(title->text(), "Daily AI");
    EXPECT_EQ(title->cursorPosition(), 3);
    EXPECT_EQ(p.root.callArgs().last(), QStringList{"plugins"});

    // The group opens by hand; the team menu and the skills come from the store.
    EXPECT_FALSE(p.shown("objective"));
    p.child<QToolButton>("groupToggle")->click();
    EXPECT_TRUE(p.shown("objective"));
    EXPECT_TRUE(p.shown("skills"));
    EXPECT_FALSE(p.shown("noPlugins"));
    auto* teams = p.child<QToolButton>("yourTeams");
    EXPECT_TRUE(teams->isVisibleTo(p.form.get()));
    ASSERT_EQ(teams->menu()->actions().size(), 1);
    // Typed first to show that picking a team replaces an objective already entered, along with
    // the circle.
    QTest::keyClicks(p.child<QLineEdit>("objective"), "typed");
    teams->menu()->actions().first()->trigger();
    EXPECT_EQ(p.child<QLineEdit>("circle")->text(), "Tech");
    EXPECT_EQ(p.child<QLineEdit>("objective")->text(), "Ship the app");

    auto* skills = p.child<QToolButton>("skills");
    EXPECT_EQ(skills->text(), "None");
    const QList<QAction*> items = skills->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0)->text(), "Security \u00b7 2 skills");
    items.at(0)->trigger();
    items.at(1)->trigger();
    // Security was picked first, yet the button lists design before it: the names are sorted,
    // while the menu keeps the order of the engine's reply.
    EXPECT_EQ(skills->text(), "design, security");
    EXPECT_TRUE(items.at(1)->isChecked());
}

// The style is changed while the form is open, so the picker has to rewrite 18:30 as 6:30 PM
// without being rebuilt.
TEST(MissionForm, TheTimePickerFollowsTheClockStyle)
{
    MissionDraft d;
    d.schedule = 5;
    d.time = QDateTime(tuesdayNoon.date(), QTime(18, 30), Qt::LocalTime);
    Page p(d);
    Defaults::shared().setText("clock.style", "24");
    p.show();
    auto* at = p.child<QTimeEdit>("at");
    EXPECT_EQ(at->text(), "18:30");
    Defaults::shared().setText("clock.style", "12");
    EXPECT_EQ(at->text(), "6:30 PM");
    // These defaults are shared by the whole process, so the key is removed to keep the 12-hour
    // style out of later tests.
    Defaults::shared().remove("clock.style");
}

// A draft with a name is an existing mission: the goal and the gallery disappear and the button
// saves. Being a task that doesn't start now, it shows a start moment but no repeat.
TEST(MissionForm, EditingASavedMission)
{
    MissionDraft d;
    d.name = "mission-news";
    d.title = "News";
    d.kind = "task";
    d.startNow = false;
    Page p(d);
    p.show();
    EXPECT_FALSE(p.shown("goal"));
    EXPECT_FALSE(p.form->findChild<TemplateGallery*>()->isVisibleTo(p.form.get()));
    EXPECT_EQ(p.child<QPushButton>("create")->text(), "Save");
    EXPECT_TRUE(p.shown("startAt"));
    EXPECT_FALSE(p.shown("repeatRow"));
    QSignalSpy selected(&p.model, &MissionFormModel::selectionRequested);
    // Cancelling leads back to the mission being edited, by asking for its name to be selected.
    p.child<QPushButton>("cancel")->click();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.first().first().toString(), "mission-news");
}

TEST(MissionForm, Renders)
{
    MissionDraft price;
    DraftTemplates::templateNamed("price")->apply(price);
    price.templateId = "price";
    price.schedule = 7;
    price.role = "CFO";
    Page p(price);
    p.model.setGalleryTab("Watch");
    // Built directly on the page's model, so the page's own form stays empty and its count at
    // zero. Declared after the page, it is destroyed before the model it shows.
    MissionForm form(p.model);
    const QImage light = Render::grab(&form, QSize(760, 1900));
    Render::save(light, "MissionForm-new");
    const QPalette before = QApplication::palette();
    // The palette belongs to the whole application, so the old one is kept and put back once the
    // dark picture is taken.
    QApplication::setPalette(Appearance::palette(true));
    Render::save(Render::grab(&form, QSize(760, 1900)), "MissionForm-new-dark");
    QApplication::setPalette(before);

    MissionDraft saved = MissionFormModel::blankDraft();
    saved.name = "mission-news";
    saved.title = "Morning news";
    saved.schedule = 8;
    saved.customUnit = "days";
    saved.customN = 3;
    // Opens a saved mission under the same form, which has to switch from creating to editing
    // without being rebuilt.
    p.model.open(saved);
    QApplication::processEvents();  // the closed group's rows settle
    Render::save(Render::grab(&form, QSize(760, 1100)), "MissionForm-edit");
    // The page's background is the window's colour, not black.
    EXPECT_NE(light.pixelColor(5, 5), QColor(Qt::black));
}
