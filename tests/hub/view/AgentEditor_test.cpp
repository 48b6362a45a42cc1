// The agent editor sheet: what it shows for a new agent, a team member and the
// lone lead; Add, Save, Remove and Cancel through the hub into the draft.
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "hub/HubState.h"
#include "hub/view/AgentEditor.h"
#include "hub/view/HubView.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Opens the agent editor the way the hub does and checks what lands in the mission draft.
// EditorHub puts a draft into HubState and shows a HubView on it; open() sets an edit request in
// the state and returns the sheet the view made for it. The tests then type and click in that
// sheet and read the result back from the state, where a closed sheet must also have cleared its
// request.
MissionDraft::Satellite satelliteNamed(const QString& name, const QString& web = {})
{
    MissionDraft::Satellite s;
    s.name = name;
    s.web = web;
    return s;
}

// The order of the members matters: the view refers to the store, state and people, and the state
// to the defaults, so each is declared after what it uses and destroyed before it.
struct EditorHub {
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("s.json")};
    AgentStore store{TestHome::dataFolder(), QString()};
    People people{TestHome::dataFolder()};
    HubState state{&defaults};
    HubView view{store, state, people};

    EditorHub(QList<MissionDraft::Satellite> team)
    {
        MissionDraft d;
        d.satellites = team;
        state.setDraft(d);
        view.resize(900, 600);
        view.show();
    }
    // Without an index the sheet starts from a blank satellite, for a new agent. With one it
    // starts from a copy of that draft entry, so the index must exist in the draft.
    AgentEditor* open(std::optional<int> index)
    {
        const auto initial = index ? std::optional(state.draft().satellites.at(*index)) : std::nullopt;
        // Each request gets a fresh id, so opening the same agent twice still makes two different
        // requests.
        state.setAgentEdit(AgentEditTarget{QUuid::createUuid(), std::nullopt, index, initial.value_or(MissionDraft::Satellite())});
        // Read without running the event loop: the view has to create the sheet as soon as the
        // state changes.
        return view.agentEditor();
    }
    QStringList names() const
    {
        QStringList out;
        for (const auto& s : state.draft().satellites) out << s.name;
        return out;
    }
};

}  // namespace

TEST(AgentEditor, NewAgentNeedsANameAndIsAppended)
{
    EditorHub hub({satelliteNamed("Lead")});
    AgentEditor* sheet = hub.open(std::nullopt);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet->findChild<QLabel*>("title")->text(), "New agent");
    EXPECT_EQ(sheet->confirmButton()->text(), "Add");
    // There is nothing to remove yet, so a new agent gets no such button.
    EXPECT_FALSE(sheet->removeButton());
    EXPECT_TRUE(sheet->findChild<QLabel*>("emptyHint"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    QLineEdit* name = sheet->findChild<QLineEdit*>("name");
    ASSERT_TRUE(name);
    name->setFocus();
    // Spaces alone don't count as a name; Add stays off until another character follows.
    QTest::keyClicks(name, "  ");
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    QTest::keyClicks(name, "x");
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());
    sheet->model().addRow(SourceRow::Kind::web);
    Render::save(Render::grab(sheet), "agent-editor-new");
    QTest::keyClick(name, Qt::Key_Return);  // the default action
    // The spaces are ignored only when deciding whether Add is on. The name is stored as typed,
    // after the existing lead.
    EXPECT_EQ(hub.names(), (QStringList{"Lead", "  x"}));
    EXPECT_FALSE(hub.state.agentEdit());  // closing the sheet clears the request
}

TEST(AgentEditor, TeamMemberSavesInNormalFormOrIsRemoved)
{
    EditorHub hub({satelliteNamed("Lead"), satelliteNamed("Scout", " a ,, b ")});
    AgentEditor* sheet = hub.open(1);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QLabel*>("title")->text(), "Edit agent");
    EXPECT_EQ(sheet->confirmButton()->text(), "Save");
    // " a ,, b " splits into two entries, a and b; the blank one between the commas gets no field.
    EXPECT_EQ(sheet->findChildren<QLineEdit*>("value").size(), 2);
    Render::save(Render::grab(sheet), "agent-editor-edit");
    // Nothing was edited, yet saving rewrites the sources as "a, b": the text is put together
    // again from the rows.
    sheet->confirmButton()->click();
    EXPECT_EQ(hub.state.draft().satellites.at(1).web, "a, b");

    sheet = hub.open(0);
    // The lead can be removed here because another member remains to take over.
    ASSERT_TRUE(sheet && sheet->removeButton());
    sheet->removeButton()->click();  // the lead goes: the scout leads
    EXPECT_EQ(hub.names(), QStringList{"Scout"});
}

TEST(AgentEditor, LoneLeadHasNoNameNorRemoveAndCancelChangesNothing)
{
    // A team of one: its only satellite is the lead, which can be neither named nor removed.
    EditorHub hub({satelliteNamed("")});
    AgentEditor* sheet = hub.open(0);
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<QLineEdit*>("name"));
    EXPECT_FALSE(sheet->removeButton());
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());  // even with an empty name
    // The new row lives in the sheet's own model. Cancel drops it, so the draft entry below must
    // still have no "mine" source.
    sheet->model().addRow(SourceRow::Kind::mine);
    sheet->findChild<QPushButton*>("cancel")->click();
    // Ends the test if the entry is gone, before first() is called on the list.
    ASSERT_EQ(hub.state.draft().satellites.size(), 1);
    EXPECT_FALSE(hub.state.draft().satellites.first().mine);
    EXPECT_FALSE(hub.state.agentEdit());
}
