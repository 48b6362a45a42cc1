/*
 * Checks what the mission form shows and what it does with its draft. The first tests call static
 * functions that work out rows, button, texts and clock locale from their arguments or a stored
 * setting, so they need no form. The last tests build a form over an AgentStore and a People, call
 * open() to give it a draft, and then change that draft through edit(), the gallery, the team
 * choice and the plugin toggles. A real change is announced by changed(), while cancel() only asks
 * for a selection.
 */
#include "agents/AgentStore.h"
#include "agents/TeamsFile.h"
#include "agents/People.h"
#include "missions/MissionFormModel.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Rows = MissionFormModel::Rows;

// The rows of a new routine that never repeats; each case says what differs.
Rows plain()
{
    // Flags not mentioned here are expected to be off, so a case has to name only what it turns on
    // or rewords.
    Rows r;
    r.goal = true;
    r.header = "New mission";
    r.briefLabel = "What matters";
    r.briefPlaceholder = "What it should look for";
    r.groupLabel = "Team and role (optional)";
    r.team = true;
    r.startLabel = "Starts";
    r.repeat = true;
    return r;
}

MissionDraft with(const std::function<void(MissionDraft&)>& change)
{
    MissionDraft d;
    // Pinned before the change runs, so the cases do not lean on the draft's default schedule and
    // can still choose their own.
    d.schedule = 0;
    change(d);
    return d;
}

}  // namespace

TEST(MissionFormModel, RowsFollowTheKindAndTheRepeat)
{
    struct Case {
        const char* name;
        MissionDraft draft;
        std::function<void(Rows&)> expect;
        // Comes last and has a default so that only the case for the edition without teams needs
        // to give it.
        bool roleOnly = false;
    };
    // Any repeat brings endRepeat, and endAt joins it only when the draft ends. The time row goes
    // with schedules 5, 6 and 7, and with the custom schedule 8 only when its unit is days: "every
    // 2 hours" has no time of day to ask for. The weekday row belongs to 7 alone. The group opens
    // by itself when a role or team is already set or the officer template was chosen.
    const QList<Case> cases{
        {"never repeats", with([](MissionDraft&) {}), [](Rows&) {}},
        {"every 15 minutes", with([](MissionDraft& d) { d.schedule = 1; }), [](Rows& r) { r.endRepeat = true; }},
        {"daily", with([](MissionDraft& d) { d.schedule = 5; }), [](Rows& r) { r.at = r.endRepeat = true; }},
        {"daily in the evening", with([](MissionDraft& d) { d.schedule = 6; }), [](Rows& r) { r.at = r.endRepeat = true; }},
        {"weekly, ending", with([](MissionDraft& d) { d.schedule = 7; d.ends = true; }),
         [](Rows& r) { r.at = r.on = r.endRepeat = r.endAt = true; }},
        {"custom days", with([](MissionDraft& d) { d.schedule = 8; d.customUnit = "days"; }),
         [](Rows& r) { r.custom = r.at = r.endRepeat = true; }},
        {"custom hours", with([](MissionDraft& d) { d.schedule = 8; d.customUnit = "hours"; }),
         [](Rows& r) { r.custom = r.endRepeat = true; }},
        {"custom minutes", with([](MissionDraft& d) { d.schedule = 8; d.customUnit = "minutes"; }),
         [](Rows& r) { r.custom = r.endRepeat = true; }},
        {"a task later, whatever its repeat", with([](MissionDraft& d) { d.kind = "task"; d.schedule = 7; d.startNow = false; }),
         [](Rows& r) {
             // A task runs once, so schedule 7 is ignored: the repeat row goes, and the time,
             // weekday and end rows that 7 would bring stay off. Only the start date is added,
             // because startNow is false.
             r.startLabel = "Runs";
             r.startAt = true;
             r.repeat = false;
         }},
        {"a watch", with([](MissionDraft& d) { d.kind = "watch"; }),
         [](Rows& r) {
             // The until row belongs to this kind. The heartbeat case below carries a leftover
             // until text and must still not show it.
             r.briefLabel = "What to watch";
             r.briefPlaceholder = "What to watch, and when to tell you";
             r.until = true;
         }},
        {"a heartbeat", with([](MissionDraft& d) { d.kind = "heartbeat"; d.until = "kept"; }), [](Rows&) {}},
        {"a saved mission", with([](MissionDraft& d) { d.name = "mission-news"; }),
         [](Rows& r) {
             // Having a name is what makes a draft a saved mission; the header changes and the
             // goal row is no longer offered.
             r.goal = false;
             r.header = "Edit mission";
         }},
        {"blanks to fill", with([](MissionDraft& d) { d.blanks = {{"product", "Product", "", ""}}; }),
         [](Rows& r) { r.blanks = true; }},
        {"a role opens the group", with([](MissionDraft& d) { d.role = "CTO"; }), [](Rows& r) { r.groupOpen = true; }},
        {"a team opens the group", with([](MissionDraft& d) { d.circle = "Tech"; }), [](Rows& r) { r.groupOpen = true; }},
        {"the officer template opens it", with([](MissionDraft& d) { d.templateId = "officer"; }),
         [](Rows& r) { r.groupOpen = true; }},
        {"the edition without teams", with([](MissionDraft&) {}),
         [](Rows& r) {
             // Without teams the group holds just the role, so its label changes along with the
             // flag.
             r.groupLabel = "Role (optional)";
             r.team = false;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a fresh copy for each case, so one case's changes cannot leak into the next.
        Rows expected = plain();
        c.expect(expected);
        const Rows got = MissionFormModel::rows(c.draft, c.roleOnly);
        // Compared field by field so that a failure names the row that is wrong. A field added to
        // Rows needs its own line here, or it goes unchecked.
        EXPECT_EQ(got.goal, expected.goal);
        EXPECT_EQ(got.blanks, expected.blanks);
        EXPECT_EQ(got.header, expected.header);
        EXPECT_EQ(got.briefLabel, expected.briefLabel);
        EXPECT_EQ(got.briefPlaceholder, expected.briefPlaceholder);
        EXPECT_EQ(got.groupLabel, expected.groupLabel);
        EXPECT_EQ(got.team, expected.team);
        EXPECT_EQ(got.groupOpen, expected.groupOpen);
        EXPECT_EQ(got.until, expected.until);
        EXPECT_EQ(got.startLabel, expected.startLabel);
        EXPECT_EQ(got.startAt, expected.startAt);
        EXPECT_EQ(got.repeat, expected.repeat);
        EXPECT_EQ(got.custom, expected.custom);
        EXPECT_EQ(got.at, expected.at);
        EXPECT_EQ(got.on, expected.on);
        EXPECT_EQ(got.endRepeat, expected.endRepeat);
        EXPECT_EQ(got.endAt, expected.endAt);
    }
}

TEST(MissionFormModel, TheCreateButton)
{
    struct Case {
        const char* name;
        MissionDraft draft;
        QString title;
        bool enabled;
        QString tip;
    };
    // Belongs to unfilled blanks only. A draft that merely has no title is disabled with an empty
    // tip.
    const QString tip = "Fill in the fields under Fill in first";
    // The wording follows from three things in order: a saved mission says "Save" even when
    // startNow is set, a later start says "Create", and otherwise the kind picks "check" for a
    // watch or "run". Whether the draft can be saved does not change the wording, so a disabled
    // button keeps its title.
    const QList<Case> cases{
        {"a routine now", with([](MissionDraft& d) { d.title = "News"; }), "Create and run now", true, ""},
        {"a watch now", with([](MissionDraft& d) { d.title = "News"; d.kind = "watch"; }), "Create and check now", true, ""},
        {"a task now", with([](MissionDraft& d) { d.title = "News"; d.kind = "task"; }), "Create and run now", true, ""},
        {"later", with([](MissionDraft& d) { d.title = "News"; d.kind = "watch"; d.startNow = false; }), "Create", true, ""},
        {"a saved mission, now", with([](MissionDraft& d) { d.title = "News"; d.name = "mission-news"; }), "Save", true, ""},
        {"no title", with([](MissionDraft&) {}), "Create and run now", false, ""},
        {"a title of spaces and tabs", with([](MissionDraft& d) { d.title = " \t "; }), "Create and run now", false, ""},
        {"a blank of spaces",
         with([](MissionDraft& d) {
             // The title is fine here, so the blank of two spaces alone must disable the button.
             d.title = "Price";
             d.blanks = {{"product", "Product", "", "  "}};
         }),
         "Create and run now", false, tip},
        {"a filled blank",
         with([](MissionDraft& d) {
             d.title = "Price";
             d.blanks = {{"product", "Product", "", "Phone"}};
         }),
         "Create and run now", true, ""},
        {"a missing blank and no title",
         with([](MissionDraft& d) { d.blanks = {{"product", "Product", "", ""}}; }), "Create and run now", false, tip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MissionFormModel::buttonTitle(c.draft), c.title);
        EXPECT_EQ(MissionFormModel::canSave(c.draft), c.enabled);
        EXPECT_EQ(MissionFormModel::buttonTip(c.draft), c.tip);
    }
}

TEST(MissionFormModel, TextsOfThePage)
{
    MissionDraft price;
    // Applying the template gives the draft its blank, whose key the footer then shows in braces.
    // A draft without blanks gets an empty footer.
    DraftTemplates::templateNamed("price")->apply(price);
    EXPECT_EQ(MissionFormModel::blanksFooter(price), "Used wherever {product} appears below. The rest is yours to change.");
    EXPECT_EQ(MissionFormModel::blanksFooter(MissionDraft()), "");

    EXPECT_EQ(MissionFormModel::skillsTitle({}), "None");
    // Both orders must give the same text, since the names are sorted for display.
    EXPECT_EQ(MissionFormModel::skillsTitle({"security", "design"}), "design, security");
    EXPECT_EQ(MissionFormModel::skillsTitle({"design", "security"}), "design, security");
    // Shows the plugin's name, not its id, followed by the number of its skills: three entries
    // give "3 skills".
    EXPECT_EQ(MissionFormModel::skillItem(Plugin{"design", "Design", "", {"a", "b", "c"}}), "Design \u00b7 3 skills");

    QStringList kinds;
    // The order is checked too, not only the set of values.
    for (const auto& k : MissionFormModel::kinds()) kinds << k.value;
    EXPECT_EQ(kinds, (QStringList{"orbit", "watch", "task", "heartbeat"}));

    MissionDraft team;
    // The first row is left without a name and is listed as "Lead"; the second is listed with its
    // name trimmed.
    team.satellites = {MissionDraft::Satellite(), MissionDraft::Satellite()};
    team.satellites[1].name = " Scout ";
    EXPECT_EQ(MissionFormModel::agentNames(team), (QStringList{"Lead", "Scout"}));
}

TEST(MissionFormModel, TheClockStyleChoosesTheTimePickersLocale)
{
    // The last value says whether the locale's short time shows AM or PM. An unset setting must
    // act like "system".
    const QList<std::tuple<std::optional<QString>, QString, bool>> cases{
        {QString("24"), "en_GB", false},
        {QString("12"), "en_US", true},
        {QString("system"), QLocale::system().name(), true},  // the tests run in en_US
        {std::nullopt, QLocale::system().name(), true},
    };
    for (const auto& [style, locale, ampm] : cases) {
        SCOPED_TRACE(style.value_or("missing").toStdString());
        // The setting outlives a round of the loop, so the case without a style has to remove what
        // the round before it stored.
        if (style) Defaults::shared().setText("clock.style", *style);
        else Defaults::shared().remove("clock.style");
        const QLocale l = MissionFormModel::clockLocale();
        EXPECT_EQ(l.name(), locale);
        // Qt may write the AM/PM marker of a format in upper or lower case, hence the comparison
        // without case.
        EXPECT_EQ(l.timeFormat(QLocale::ShortFormat).contains("AP", Qt::CaseInsensitive), ampm);
    }
    // Leaves no clock style behind for later tests, whichever case happens to come last in the
    // table.
    Defaults::shared().remove("clock.style");
}

TEST(MissionFormModel, GalleryTilesAndChoosing)
{
    auto ids = [](const QString& tab) {
        QStringList out;
        for (const auto& t : MissionFormModel::tiles(tab)) out << t.id;
        return out;
    };
    EXPECT_EQ(ids("Blank"), QStringList{"blank"});
    EXPECT_EQ(ids("Watch"), (QStringList{"heartbeat", "package", "price", "page"}));  // the table's order
    // An unknown tab gives an empty grid, not an error.
    EXPECT_EQ(ids("Nowhere"), QStringList());

    // Declared before the store that uses its path, so it is destroyed after the store and the
    // form.
    EngineRoot root;
    AgentStore store(TestHome::dataFolder(), root.path());
    People people(TestHome::dataFolder());
    MissionFormModel form(store, people);
    // The gallery starts on the tab of the draft's template, so the blank draft opens "Blank".
    form.open(MissionFormModel::blankDraft());
    EXPECT_EQ(form.draft().templateId, "blank");
    EXPECT_EQ(form.galleryTab(), "Blank");

    form.edit([](MissionDraft& d) { d.title = "typed"; });
    form.setGalleryTab("Watch");
    EXPECT_EQ(form.draft().title, "typed");  // a tab changes only the grid
    form.chooseTemplate("price");
    EXPECT_EQ(form.draft().templateId, "price");
    EXPECT_EQ(form.galleryTab(), "Watch");
    form.edit([](MissionDraft& d) { d.title = "mine"; });
    form.chooseTemplate("price");  // again: a fresh draft, the change dropped
    // The expected title comes from applying the template to a new draft, so rewording the
    // template does not break this test.
    MissionDraft fresh;
    DraftTemplates::templateNamed("price")->apply(fresh);
    EXPECT_EQ(form.draft().title, fresh.title);
}

TEST(MissionFormModel, TeamsTogglesAndCancel)
{
    EngineRoot root;
    AgentStore store(TestHome::dataFolder(), root.path());
    People people(TestHome::dataFolder());
    // Recorded before the team is picked, because picking is what looks the objective up.
    TeamsFile::setObjective(TeamsFile::editionFile(), "Tech", "Ship the app");
    MissionFormModel form(store, people);
    form.open(MissionDraft());
    // Shows that picking a team replaces even an objective typed by hand.
    form.edit([](MissionDraft& d) { d.objective = "typed"; });
    form.pickTeam("Tech");
    EXPECT_EQ(form.draft().circle, "Tech");
    EXPECT_EQ(form.draft().objective, "Ship the app");
    form.pickTeam("Home");  // a team with no objective empties it
    EXPECT_EQ(form.draft().objective, "");

    // "design" is toggled twice and so is out again; "security" is toggled once and stays.
    form.togglePlugin("design");
    form.togglePlugin("security");
    form.togglePlugin("design");
    EXPECT_EQ(form.draft().plugins, QSet<QString>{"security"});

    // The spies are attached only now, so the edits above are not counted.
    QSignalSpy selected(&form, &MissionFormModel::selectionRequested);
    QSignalSpy changed(&form, &MissionFormModel::changed);
    // The draft has no name yet, so the selection asked for is empty. After the next edit it has
    // one, and cancelling asks for that mission.
    form.cancel();
    form.edit([](MissionDraft& d) { d.name = "mission-news"; });
    form.cancel();
    ASSERT_EQ(selected.count(), 2);
    EXPECT_EQ(selected.at(0).at(0).toString(), "");
    EXPECT_EQ(selected.at(1).at(0).toString(), "mission-news");
    EXPECT_EQ(changed.count(), 1);  // cancelling leaves the draft alone
    form.edit([](MissionDraft& d) { d.name = "mission-news"; });
    EXPECT_EQ(changed.count(), 1);  // no change, no signal
}
