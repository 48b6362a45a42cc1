/*
 * Checks the names and rows offered when a model or an effort is picked. The first model row
 * stands for the default and follows the setting model.agents, which setAgentsModel changes. That
 * setting and models.json outlast a single call, so tests that change them put them back at the
 * end. The last test reads the boxes of a real PersonForm to see that it shows the same rows.
 */
#include "agents/People.h"
#include "agents/view/PersonForm.h"
#include "base/Files.h"
#include "agents/EffortChoices.h"
#include "agents/ModelChoices.h"
#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QComboBox>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using Rows = QList<ModelChoices::Row>;

// The voice services' built-in model names, as the models list gives them.
const ModelChoices::Row opus{"opus", "Opus 5.5"};
const ModelChoices::Row fable{"fable", "Fable 5.1"};
const ModelChoices::Row sonnet{"sonnet", "Sonnet 5"};
const ModelChoices::Row haiku{"haiku", "Haiku 4.5"};

// No value removes the setting, which is a different state from an empty text. The first two cases
// below expect the same result for both.
void setAgentsModel(const std::optional<QString>& model)
{
    if (model) Defaults::shared().setText("model.agents", *model);
    else Defaults::shared().remove("model.agents");
}

}  // namespace

TEST(ModelChoices, LabelsAndPickerRowsFollowTheModelForAgents)
{
    struct Case {
        const char* name;
        std::optional<QString> agents;
        QString defaultLabel;
        Rows rows;
    };
    // The row with the empty id is the default. A default set by its short name loses its own row,
    // so "sonnet" leaves opus, fable and haiku below it. A full name such as "claude-opus-4-1" or
    // an unknown id removes none, and all four stay.
    const QList<Case> cases{
        {"no model for agents", std::nullopt, "Claude Code's default",
         {{"", "Claude Code's default (Default)"}, opus, fable, sonnet, haiku}},
        {"an empty setting counts as none", QString(""), "Claude Code's default",
         {{"", "Claude Code's default (Default)"}, opus, fable, sonnet, haiku}},
        {"sonnet for agents", QString("sonnet"), "Sonnet 5", {{"", "Sonnet 5 (Default)"}, opus, fable, haiku}},
        {"a full model name", QString("claude-opus-4-1"), "Opus 4.1",
         {{"", "Opus 4.1 (Default)"}, opus, fable, sonnet, haiku}},
        {"an unknown id", QString("gpt"), "gpt", {{"", "gpt (Default)"}, opus, fable, sonnet, haiku}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAgentsModel(c.agents);
        EXPECT_EQ(ModelChoices::label(std::nullopt), c.defaultLabel);
        // An empty id means the default, just like no id.
        EXPECT_EQ(ModelChoices::label(QString()), c.defaultLabel);
        EXPECT_EQ(ModelChoices::options(), c.rows);
    }
    setAgentsModel(std::nullopt);
}

TEST(ModelChoices, LabelsOfSetModels)
{
    const QList<std::pair<QString, QString>> cases{
        {"opus", "Opus 5.5"},                 // the voice services' name, not the alias
        {"fable", "Fable 5.1"},
        {"haiku", "Haiku 4.5"},
        {"claude-sonnet-4-5", "Sonnet 4.5"},  // not listed: made readable
        {"gpt", "gpt"},                       // shown as it is
    };
    for (const auto& [id, label] : cases) EXPECT_EQ(ModelChoices::label(id), label) << id.toStdString();

    // A models.json that moves a family on renames it everywhere at the next call.
    ASSERT_TRUE(Files::writeAtomic(TestHome::dataFolder() + "/models.json", R"({"opus": "claude-opus-6"})"));
    EXPECT_EQ(ModelChoices::label(QString("opus")), "Opus 6");
    // Row 0 is the default, and with no model set for agents opus keeps its own row right after
    // it.
    EXPECT_EQ(ModelChoices::options().at(1), (ModelChoices::Row{"opus", "Opus 6"}));
    // The file is read again at each call, so leaving it would rename opus for the tests that
    // follow.
    QFile::remove(TestHome::dataFolder() + "/models.json");

    EXPECT_EQ(ModelChoices::advice().split('\n').size(), 2);
    EXPECT_EQ(ModelChoices::aliases().size(), 4);
}

TEST(EffortChoices, LabelsAndRows)
{
    // Only the exact lower-case ids are translated. "turbo" and "High" come back unchanged, and
    // the latter merely looks like the label of "high".
    const QList<std::pair<QString, QString>> labels{
        {"", "Default"}, {"low", "Low"}, {"xhigh", "Extra high"}, {"max", "Max"}, {"turbo", "turbo"}, {"High", "High"}};
    for (const auto& [effort, label] : labels) EXPECT_EQ(EffortChoices::label(effort), label) << effort.toStdString();
    EXPECT_EQ(EffortChoices::all(), (QList<EffortChoices::Row>{{"", "Default"},
                                                                {"low", "Low"},
                                                                {"medium", "Medium"},
                                                                {"high", "High"},
                                                                {"xhigh", "Extra high"},
                                                                {"max", "Max"}}));
}

TEST(ModelChoices, ThePersonFormOffersTheSameRows)
{
    // Has to be set before the form is made below. As the default, haiku then has no row of its
    // own.
    setAgentsModel(QString("haiku"));
    People people(TestHome::dataFolder());
    PersonForm form(people, std::nullopt, {}, [](const std::optional<Person>&) {});
    // Found by its object name, so renaming the box in the form makes this null and the test stops
    // at the next line.
    auto* picker = form.findChild<QComboBox*>("model");
    ASSERT_TRUE(picker);
    Rows shown;
    // The id is the item's data and the label its text, so both halves of a row are compared.
    for (int i = 0; i < picker->count(); ++i) shown << ModelChoices::Row{picker->itemData(i).toString(), picker->itemText(i)};
    EXPECT_EQ(shown, (Rows{{"", "Haiku 4.5 (Default)"}, opus, fable, sonnet}));
    EXPECT_EQ(shown, ModelChoices::options());
    auto* effort = form.findChild<QComboBox*>("effort");
    ASSERT_TRUE(effort);
    EXPECT_EQ(effort->count(), 6);
    // Counted from 0: Default, Low, Medium, High, Extra high.
    EXPECT_EQ(effort->itemText(4), "Extra high");
    setAgentsModel(std::nullopt);
}
