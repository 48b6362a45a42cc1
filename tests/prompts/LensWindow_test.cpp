// The Lenses window offscreen, over lens files on disk.
#include "LensFixture.h"

#include "paste/Paster.h"
#include "paste/PasterSteps.h"
#include "platform/ClaudeMatch.h"
#include "prompts/CommandsModel.h"
#include "prompts/LensEditor.h"
#include "prompts/view/LensWindow.h"
#include "prompts/view/LensWindowView.h"
#include "app/Appearance.h"
#include "app/SettingsNav.h"
#include "settings/view/SettingsView.h"
#include "support/ClockTimers.h"
#include "support/FakeAccessibility.h"
#include "support/FakeAppRegistry.h"
#include "support/FakeClipboard.h"
#include "support/FakeKeySynth.h"
#include "support/Render.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

using namespace LensFixture;

namespace {

// Delivering one layout request can post another to the parent widget, so a single round may leave
// sizes and visibility half updated. Four rounds let such chains run out.
void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

// Needs an item in every cell of the column. Column 0 of the lens table holds the abbreviations,
// column 1 the names.
QStringList column(QTableWidget* table, int c)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) out << table->item(r, c)->text();
    return out;
}

}  // namespace

// The two lenses are listed by name, so chill is row 0 and standup row 1.
class LensWindowTest : public Test {
protected:
    void SetUp() override
    {
        Test::SetUp();
        builtIn("standup", "Daily update", "Yesterday:\nToday:");
        builtIn("chill", "Relaxed", "easy");
    }
};

TEST_F(LensWindowTest, OneWindowThatKeepsItsEditsWhenClosed)
{
    // Window and editor are reached through static calls, so a window left open by one test would
    // be found by the next.
    LensWindow::open(store);
    LensWindow* window = LensWindow::existing();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Lenses");
    EXPECT_EQ(window->size(), QSize(980, 600));
    LensEditor* ed = LensWindow::editor();
    ASSERT_TRUE(ed);
    LensWindowView* view = window->view();
    settle();
    EXPECT_EQ(column(view->table(), 1), (QStringList{"chill", "standup"}));
    EXPECT_EQ(column(view->table(), 0), (QStringList{";chill", ";standup"}));

    // The user picks a row and edits the summary.
    view->table()->selectRow(1);
    settle();
    ASSERT_TRUE(ed->selected());
    EXPECT_EQ(ed->selected()->id(), "Built-in/standup");
    EXPECT_TRUE(view->showsForm());
    // A lens just picked has no changes yet, so there is nothing to save.
    EXPECT_FALSE(view->saveButton()->isEnabled());
    // Asks whether the widget would show once the window does, which does not depend on the window
    // being on screen.
    EXPECT_TRUE(view->builtInHint()->isVisibleTo(window));
    EXPECT_FALSE(view->deleteButton()->isVisibleTo(window));
    EXPECT_TRUE(view->useButton()->isVisibleTo(window));
    // The letter lands after "standup", which makes the name standupx for the rest of the test.
    QTest::keyClicks(view->nameField(), "x");
    EXPECT_TRUE(ed->dirty());
    EXPECT_TRUE(view->saveButton()->isEnabled());

    // Closed and opened again, with another store: the same window, the edits still there.
    window->close();
    // The second store is ignored while a window exists; taking it over would drop the unsaved
    // name.
    LensWindow::open(LensStore(shipped.path() + "/elsewhere"));
    EXPECT_EQ(LensWindow::existing(), window);
    EXPECT_EQ(LensWindow::editor(), ed);
    EXPECT_EQ(ed->store(), store);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(ed->name(), "standupx");
    EXPECT_TRUE(view->saveButton()->isEnabled());

    // Ctrl+S saves a copy into My lenses.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // A shortcut reaches the window only while it is active, hence the wait before the key press.
    QTest::keyClick(view->nameField(), Qt::Key_S, Qt::ControlModifier);
    settle();
    EXPECT_EQ(ed->set(), "My lenses");
    EXPECT_EQ(ed->selected()->id(), "My lenses/standupx");
    // The table has followed the editor to My lenses, where the copy is the only lens.
    EXPECT_EQ(column(view->table(), 1), QStringList{"standupx"});
    EXPECT_TRUE(view->deleteButton()->isVisibleTo(window));
    EXPECT_FALSE(view->saveButton()->isEnabled());
    // The set list starts with the shipped set, so index 1 is My lenses.
    EXPECT_EQ(view->setList()->item(1)->data(Qt::UserRole).toString(), "My lenses");
    EXPECT_TRUE(view->setList()->item(1)->isSelected());
    // Closing only hides the window. Deleting it clears the static access, so later tests can
    // start afresh.
    delete window;
    EXPECT_FALSE(LensWindow::existing());
}

TEST_F(LensWindowTest, NewLensSetsAndSearch)
{
    // Declared before the view that works on it, so the view is destroyed first.
    LensEditor ed(store);
    LensWindowView view(ed);
    view.resize(980, 600);
    settle();

    // "+" from the shipped set moves to My lenses with an empty form.
    view.newLensButton()->click();
    settle();
    EXPECT_EQ(ed.set(), "My lenses");
    EXPECT_TRUE(view.showsForm());
    // With neither a name nor an abbreviation there is nothing to call the lens.
    EXPECT_FALSE(view.saveButton()->isEnabled());
    EXPECT_EQ(view.emptyLine()->text(), "Empty set. + to add a lens.");
    EXPECT_EQ(view.abbrevField()->placeholderText(), ";name");
    QTest::keyClicks(view.abbrevField(), ";CHILL");
    EXPECT_TRUE(view.saveButton()->isEnabled());
    EXPECT_EQ(view.clashLine()->text(), "Also used by chill: the longer or first one wins");
    // The hint repeats the abbreviation as typed, although the clash line matched it without
    // regard to case.
    EXPECT_EQ(view.typeHint()->text(), "Type ;CHILL in Claude's message box and it becomes this text. You still press Enter.");
    Render::save(Render::grab(&view, {980, 600}), "lenses-new");
    // The field takes no more than the expander can match, and the hint promises that.
    const QString forty = ";" + QString(39, u'x');
    view.abbrevField()->clear();
    // Of the 40 characters typed, the semicolon and 31 of the x arrive.
    QTest::keyClicks(view.abbrevField(), forty);
    EXPECT_EQ(view.abbrevField()->text(), forty.left(32));
    EXPECT_EQ(ed.abbrev(), forty.left(32));
    EXPECT_EQ(view.typeHint()->text(), "Type " + forty.left(32) + " in Claude's message box and it becomes this text. You still press Enter.");
    // The editor cuts the text itself too, so the limit holds for a caller that does not go
    // through the field.
    ed.editAbbrev(forty);
    EXPECT_EQ(ed.abbrev(), forty.left(32));
    view.abbrevField()->clear();
    QTest::keyClicks(view.abbrevField(), ";CHILL");
    EXPECT_EQ(ed.abbrev(), ";CHILL");

    // A new set from the field, trimmed; the form stays as it was.
    QTest::keyClicks(view.newSetField(), "  Work ");
    view.newSetButton()->click();
    settle();
    EXPECT_EQ(ed.set(), "Work");
    EXPECT_EQ(view.newSetField()->text(), "");
    EXPECT_EQ(ed.abbrev(), ";CHILL");
    // Built-in, My lenses and the new Work.
    EXPECT_EQ(view.setList()->count(), 3);

    // The switch of the shipped set writes the list and redraws the clash line.
    view.setSwitch(0)->click();
    settle();
    EXPECT_EQ(LensStore::offSets(), QSet<QString>{"Built-in"});
    // chill belongs only to the set just switched off, so its abbreviation no longer clashes and
    // the general hint returns.
    EXPECT_EQ(view.clashLine()->text(), "What you type in Claude, up to 32 characters. Anything: ;chill, cc, //c");
    EXPECT_FALSE(view.setSwitch(0)->isChecked());
    view.setSwitch(0)->click();
    settle();
    EXPECT_TRUE(LensStore::offSets().isEmpty());

    // Choosing a set drops the form.
    view.setList()->item(0)->setSelected(true);
    settle();
    EXPECT_EQ(ed.set(), "Built-in");
    // Making a set kept the form above; choosing one from the list closes it.
    EXPECT_FALSE(view.showsForm());
    ed.setSearch("RELAX");
    settle();
    // "RELAX" is found in the summary "Relaxed", not in the name.
    EXPECT_EQ(column(view.table(), 1), QStringList{"chill"});
    ed.setSearch("nothing like it");
    settle();
    EXPECT_EQ(view.table()->rowCount(), 0);
    // The set does have lenses, so the line about an empty set must stay hidden.
    EXPECT_FALSE(view.emptyLine()->isVisibleTo(&view));
}

TEST_F(LensWindowTest, ANewSessionGetsTheLensOnlyWhenItOpened)
{
    FakeAccessibility access;
    FakeAppRegistry apps;
    FakeClipboard clipboard;
    FakeKeySynth keys;
    // Delays run on the fixture's clock and pass only when the test advances it.
    ClockTimers timers{clock};
    // The editor, the paste steps and the menu press each have their own schedule. All three get
    // the same timers, so one advance moves the whole chain.
    LensEditor::setSchedule(timers.schedule());
    PasterSteps::setSchedule(timers.schedule());
    CommandsModel::setPressScheduleForTesting(timers.schedule());
    using A = Accessibility;
    constexpr qint64 kClaude = 4242;
    apps.apps = {{kClaude, ClaudeMatch::appId, "Claude"}};
    apps.front(kClaude);
    const QString app = access.addApp(kClaude);
    // Builds the path the menu search walks: the window, its menu bar, the File item and the popup
    // inside it. The popup is still empty, so "New Session" cannot be found.
    const QString window = access.add(app, {.role = A::roleFrame, .states = A::bit(A::stateActive), .name = "Claude"});
    const QString bar = access.add(window, {.role = A::roleMenuBar});
    const QString file = access.add(access.add(bar, {.role = A::roleMenuItem, .name = "File"}), {.role = A::rolePopupMenu});

    LensEditor ed(store);
    // The first lens by name is chill, whose body "easy" is what the clipboard must hold at the
    // end.
    ed.pick(store.lenses("Built-in").value(0));
    // Without the permission the paste ends on the clipboard, which is enough to see it came.
    const auto pastes = [] { return TestHome::logLines("copied text").size() + TestHome::logLines("paste text into").size(); };

    // No "New Session" in Claude: nothing is pasted into the session already open.
    ed.newSessionWithIt();
    ASSERT_TRUE(QTest::qWaitFor([] { return TestHome::logLines().contains("claude menu: no \"New Session\" (is Claude open?)"); }, 30000));
    // Goes past the 1.2 seconds after which a paste would follow, so a count of zero shows that
    // none was planned.
    timers.advance(2000);
    EXPECT_EQ(pastes(), 0);

    // With it: pressed, and the lens follows 1.2 s later.
    access.add(file, {.role = A::roleMenuItem, .states = A::bit(A::stateEnabled), .name = "New Session", .actions = {"Press"}},
               "New Session");
    ed.newSessionWithIt();
    // The delay begins only after the press, at a moment the test cannot know. Small steps with
    // event handling in between let the press finish first and then run the delay out.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QCoreApplication::processEvents();
        timers.advance(100);
        return pastes() > 0;
    }, 30000)) << TestHome::logLines().join('\n').toStdString();
    EXPECT_EQ(clipboard.text(), "easy");

    // These settings are shared by the whole program and the timers are local to this test, so the
    // schedules must let go of them before it ends.
    Paster::resetForTesting();
    LensEditor::setSchedule({});
    PasterSteps::setSchedule({});
    CommandsModel::setPressScheduleForTesting({});
}

TEST_F(LensWindowTest, Pictures)
{
    struct Shot {
        const char* name;
        std::function<void(LensEditor&)> set;
    };
    // The real shipped lenses are drawn here, not the two made in SetUp.
    const LensStore shippedStore = LensStore::locate();
    const Shot shots[] = {
        {"lenses-builtin", [&](LensEditor& ed) { ed.pick(shippedStore.lenses("Built-in").value(0)); }},
        {"lenses-empty", [](LensEditor& ed) { ed.chooseSet("My lenses"); }},
    };
    for (const bool dark : {false, true}) {
        // Set before the view is built, so that all its widgets start with the colours of this
        // round.
        QApplication::setPalette(Appearance::palette(dark));
        for (const Shot& shot : shots) {
            // A new editor for each picture keeps the pick or set of the former one out of it.
            LensEditor ed(shippedStore);
            shot.set(ed);
            LensWindowView view(ed);
            settle();
            const QImage image = Render::grab(&view, {980, 600});
            EXPECT_FALSE(image.isNull());
            Render::save(image, QString(shot.name) + (dark ? "-dark" : "-light"));
        }
    }
    // The settings window's Lenses pane lists the sets with their counts.
    SettingsNav::shared().setPane(SettingsPane::lenses);
    // Built after the pane has been chosen, so it opens on the Lenses pane.
    SettingsView settings;
    settle();
    Render::save(Render::grab(&settings, {900, 700}), "settings-lenses");
}
