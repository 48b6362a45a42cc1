// The agent inspector over real folders and the shared store: its rows, its
// two pickers of one width, and its choices saved once, together, as it goes.
#include "fleet/view/AgentInspector.h"

#include "agents/AgentStore.h"
#include "agents/RoleSettings.h"
#include "agents/EffortChoices.h"
#include "agents/ModelChoices.h"
#include "app/AppName.h"
#include "app/Appearance.h"
#include "app/Fuel.h"
#include "base/Files.h"
#include "fleet/ModelPick.h"
#include "fleet/view/PopUp.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/LogLines.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "ui/IconTile.h"
#include "ui/Popover.h"

#include <QApplication>
#include <QFontMetrics>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Builds agent inspectors for a mission's lead and its members from the shared store, and checks
// their texts, buttons, widths and saves. A choice made in a picker stays in the card until the
// card goes away; then it is written to mission.json, and another card shows it once the store has
// been refreshed. Saves are counted from log lines, so a test compares the count before and after.
// Ages such as "2 hours ago" are measured from the fixed moment here.
const QDateTime inspectedAt(QDate(2026, 3, 11), QTime(10, 0), Qt::LocalTime);

// The lead gets one run, at 08:00, with 1000 tokens. The scout gets two, with 2000 + 500 = 2500
// tokens, the newest at 07:00. The writer gets none. The History rows checked below follow from
// these numbers and the clock at 10:00, so a change here changes those texts.
void layTeam(ChatData& data)
{
    const QJsonArray team{ChatData::satellite("scout", {{"sources", QJsonObject{{"reddit", QJsonArray{"ClaudeAI"}}}}}),
                          ChatData::satellite("writer")};
    data.mission("mission-t", QJsonObject{{"title", "Research desk"}, {"satellites", team}});
    // The lead's Tools row joins both lists, the tools first and then the mcp names.
    data.agentFile("mission-t", "agent.json", R"({"tools": ["WebSearch"], "mcp": ["calendar"]})");
    data.run("mission-t", "20260311-080000").report("report", 0.25, 1000);
    data.run("mission-t", "20260311-070000").report("pull", 0.5, 2000).satellite("scout");
    // This run names its member through a file called "satellite" written by hand, where the run
    // above uses the helper; both must count as the scout's.
    data.run("mission-t", "20260310-070000").report("pull", 0.5, 500).file("satellite", "scout");
}

// Relies on the menu listing its actions in the order of `options`: the index of the id is the
// index of the action. Triggering the action does what a click on it would do, without opening the
// menu. FAIL leaves only this helper, so the calling test carries on.
void choose(PopUp* popUp, const QString& id, const QList<std::pair<QString, QString>>& options)
{
    for (int i = 0; i < options.size(); ++i)
        if (options.at(i).first == id) return popUp->menu()->actions().at(i)->trigger();
    FAIL() << "no option " << id.toStdString();
}

// The log keeps earlier saves too, so only the difference between two calls means something.
qsizetype saves() { return TestHome::logLines("mission saved: mission-t").size(); }

// The store brought up to date until the scout's stored model is `model`.
void refreshed(AgentStore& store, const std::optional<QString>& model)
{
    // The result of a refresh arrives through the event loop, so the helper keeps events running
    // until the model matches, for at most five seconds. An empty `model` waits for a scout with
    // no model stored.
    store.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return RoleSettings::model(*store.views().agentNamed("mission-t"), "scout") == model; }, 5000));
}

}  // namespace

// "Extra high" is not among the options, yet it sets the width: a pop-up can be told of texts it
// never shows, so that two pop-ups with different options come out equally wide.
TEST(PopUp, KeepsTheWidthOfItsWidestText)
{
    const QList<PopUp::Option> options{{"", "Default"}, {"low", "Low"}};
    auto label = [&](const QString& id) { return id.isEmpty() ? QString("Default") : QString("Low"); };
    PopUp popUp("", options, label, {"Extra high"}, {});
    const int wide = popUp.sizeHint().width();
    const QFontMetrics metrics(popUp.font());
    // The widest text plus a fixed 33 pixels, whatever text is showing.
    EXPECT_EQ(wide, 8 + metrics.horizontalAdvance("Extra high") + 6 + 16 + 3);
    popUp.setValue("low");
    EXPECT_EQ(popUp.shown(), "Low");
    EXPECT_EQ(popUp.sizeHint().width(), wide);
    QString picked;
    // The callback gets the id, "low", not the label "Low" that the menu displays.
    PopUp chooser("", options, label, {}, [&](const QString& id) { picked = id; });
    ASSERT_EQ(chooser.menu()->actions().size(), 2);
    EXPECT_EQ(chooser.menu()->actions().at(1)->text(), "Low");
    chooser.menu()->actions().at(1)->trigger();
    EXPECT_EQ(picked, "low");
}

TEST(AgentInspector, TheLeadAndAMember)
{
    FakeClock clock(inspectedAt);
    EngineRoot engine;
    ChatData data;
    layTeam(data);
    // The History texts below are in tokens, so a unit left in the shared settings must not be in
    // force.
    Defaults::shared().remove(Fuel::unitKey);
    AgentStore& store = data.store();
    // A copy, so the cards below are all built from the same agent.
    const Agent agent = *store.views().agentNamed("mission-t");

    bool edited = false, opened = false;
    // No member name means the lead. The two callbacks are "open" and "edit", in that order, and a
    // button exists only where its callback was given: the lead here has Edit but no Open, and the
    // scout below has Open but no Edit.
    AgentInspector lead(agent, std::nullopt, store, {}, [&] { edited = true; });
    EXPECT_EQ(lead.width(), 380);
    EXPECT_EQ(lead.titleLabel()->text(), "lead");
    EXPECT_EQ(lead.subtitleLabel()->text(), "in Research desk");
    EXPECT_EQ(lead.icon()->symbol(), "person.2.fill");
    EXPECT_EQ(lead.value("Role")->text(), "Lead · writes one report from the team's pulls");
    EXPECT_EQ(lead.value("Reads")->text(), "scout, writer (its team)");
    EXPECT_EQ(lead.value("Tools")->text(), "WebSearch, calendar (" + AppName::shown() + ")");
    // Only the lead's own report run counts. The scout's pulls belong to the scout, though they
    // lie in the same mission.
    EXPECT_EQ(lead.value("History")->text(), "1 runs · last 2 hours ago · fuel 1.0k tokens");
    // The lead has no stored choice, so the picker shows the label of the empty id.
    EXPECT_EQ(lead.modelPicker()->shown(), ModelChoices::label(QString()));
    EXPECT_EQ(lead.effortPicker()->shown(), "Default");
    ASSERT_TRUE(lead.editButton());
    EXPECT_FALSE(lead.openButton());
    lead.editButton()->click();
    EXPECT_TRUE(edited);
    const QImage leadShot = Render::grab(&lead);
    Render::save(leadShot, "AgentInspector-lead");
    EXPECT_EQ(leadShot.width(), 380);
    // Each picker reserves the other's labels too: one width.
    EXPECT_EQ(lead.modelPicker()->width(), lead.effortPicker()->width());
    EXPECT_EQ(lead.modelPicker()->sizeHint(), lead.effortPicker()->sizeHint());

    AgentInspector scout(agent, QString("scout"), store, [&] { opened = true; });
    EXPECT_EQ(scout.titleLabel()->text(), "scout");
    EXPECT_EQ(scout.icon()->symbol(), "person.fill");
    EXPECT_EQ(scout.value("Reads")->text(), "r/ClaudeAI");
    EXPECT_EQ(scout.value("History")->text(), "2 runs · last 3 hours ago · fuel 2.5k tokens");
    EXPECT_FALSE(scout.editButton());
    ASSERT_TRUE(scout.openButton());
    EXPECT_EQ(scout.openButton()->text(), "Open Research desk");
    scout.openButton()->click();
    EXPECT_TRUE(opened);
    Render::save(Render::grab(&scout), "AgentInspector-member");
    {
        // The palette belongs to the whole application, so it is put back before the checks go on.
        // The dark cards are made only after it is set.
        const QPalette before = QApplication::palette();
        QApplication::setPalette(Appearance::palette(true));
        AgentInspector darkLead(agent, std::nullopt, store, {}, [] {});
        AgentInspector darkScout(agent, QString("scout"), store, [] {});
        Render::save(Render::grab(&darkLead), "AgentInspector-lead-dark");
        Render::save(Render::grab(&darkScout), "AgentInspector-member-dark");
        QApplication::setPalette(before);
    }

    // A member without runs, and a mission folder without agent.json.
    QFile::remove(data.agentDir("mission-t") + "/agent.json");
    // The agent was copied while agent.json still existed, but Tools now says "none": the row
    // depends on the folder as it is when the card is made.
    AgentInspector writer(agent, QString("writer"), store);
    EXPECT_EQ(writer.value("Tools")->text(), "none");
    EXPECT_EQ(writer.value("History")->text(), "0 runs · last never · fuel 0 tokens");
    EXPECT_EQ(writer.modelPicker()->width(), writer.effortPicker()->width());
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(AgentInspector, SavesBothChoicesOnceAsItGoes)
{
    FakeClock clock(inspectedAt);
    EngineRoot engine;
    ChatData data;
    layTeam(data);
    AgentStore& store = data.store();
    // These must be the same lists the pickers show, in the same order, because choose() goes by
    // position.
    const QList<ModelChoices::Row> models = ModelChoices::options();
    const QList<EffortChoices::Row> efforts = EffortChoices::all();
    const QString file = data.agentDir("mission-t") + "/mission.json";

    enum class Away { popoverCloses, pageGoes };
    // Both ways for a card to go must save: its pop-over closing around it, and the card itself
    // being deleted.
    for (Away away : {Away::popoverCloses, Away::pageGoes}) {
        const std::string what = away == Away::popoverCloses ? "pop-over closes" : "page goes";
        // Written anew for each round, without model or effort, so the second round does not start
        // from what the first one saved.
        data.mission("mission-t", QJsonObject{{"title", "Research desk"},
                                              {"satellites", QJsonArray{ChatData::satellite("scout")}}});
        // The card is built from the store, so the store must first have dropped the "opus" of the
        // round before.
        refreshed(store, std::nullopt);
        // Taken after the mission is laid and refreshed, so that only saves made by the cards are
        // counted.
        const qsizetype before = saves();
        const QByteArray bytes = *Files::read(file);

        QWidget page;
        auto* pop = new Popover(&page);
        // Adding the card to the layout makes it a child of the pop-over, which is itself a child
        // of `page`. When `page` leaves scope it deletes whatever is still there.
        auto* card = new AgentInspector(*store.views().agentNamed("mission-t"), QString("scout"), store);
        pop->setLayout(new QVBoxLayout);
        pop->layout()->addWidget(card);
        // Qt treats the widgets as shown and sends them their show and close events, but no window
        // appears.
        page.setAttribute(Qt::WA_DontShowOnScreen, true);
        pop->setAttribute(Qt::WA_DontShowOnScreen, true);
        page.show();
        pop->showAt(&page, Popover::Edge::below);
        QApplication::processEvents();
        choose(card->modelPicker(), "opus", models);
        choose(card->effortPicker(), "high", efforts);
        EXPECT_EQ(card->modelPicker()->value(), "opus") << what;
        EXPECT_EQ(card->effortPicker()->value(), "high") << what;
        EXPECT_EQ(*Files::read(file), bytes) << what;  // nothing while it shows
        if (away == Away::popoverCloses) {
            pop->close();
        } else {
            // Deleting a child by hand is allowed in Qt: it leaves its parent first, so `page`
            // does not delete it again.
            delete card;
        }
        // Two choices, one save: the model and the effort are written together.
        EXPECT_EQ(saves(), before + 1) << what;
        // Read from the file rather than from the store, to see what was really written.
        const auto saved = Mission::read(file);
        ASSERT_TRUE(saved) << what;
        EXPECT_EQ(saved->satellites->at(0).model, "opus") << what;
        EXPECT_EQ(saved->satellites->at(0).effort, "high") << what;
        // The choice belongs to the scout's entry in the team; the mission's own model stays
        // unset.
        EXPECT_EQ(saved->model, std::nullopt) << what;
        ASSERT_TRUE(engine.waitUntilDone());
        QApplication::processEvents();

        // Opened again, it shows what is stored; choosing that again writes nothing.
        refreshed(store, "opus");
        AgentInspector again(*store.views().agentNamed("mission-t"), QString("scout"), store);
        EXPECT_EQ(again.modelPicker()->value(), "opus") << what;
        EXPECT_EQ(again.effortPicker()->value(), "high") << what;
        choose(again.modelPicker(), "opus", models);
        choose(again.effortPicker(), "high", efforts);
        // This card is never shown or closed, so the save is asked for directly.
        again.commit();
        EXPECT_EQ(saves(), before + 1) << what;
        // Picking the value that is already stored leaves no pending change, which is why commit()
        // has nothing to write.
        EXPECT_FALSE(again.pick().model()) << what;
    }
    EXPECT_TRUE(engine.waitUntilDone());
}
