// The status sheet on real widgets: the rows each state shows, what each button
// hands on, and the sheets of a mission's agent and of a person writing their
// status through the store and the roster.
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "base/Files.h"
#include "profiles/StatusSheetModel.h"
#include "profiles/StatusFixture.h"
#include "profiles/view/StatusSheet.h"
#include "support/FakeClock.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using StatusFixture::local;

// Goes by object name and asks for a visible window, because a closed dialog can live on until its
// deferred delete runs. Gives null when no such dialog is up.
QDialog* shownStatusSheet()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "statusDialog" && w->isVisible()) return qobject_cast<QDialog*>(w);
    return nullptr;
}

// Takes null, so the result of shownStatusSheet() can be passed straight in.
StatusSheet* sheetInStatusSheet(QDialog* dialog)
{
    return dialog ? dialog->findChild<StatusSheet*>() : nullptr;
}

// The QPointer turns null when the dialog is destroyed, so this waits for the deletion and not
// just for the closing. The wait runs the event loop, which a deferred delete needs, and gives
// false after 5 seconds.
bool goneStatusSheet(const QPointer<QDialog>& dialog)
{
    return QTest::qWaitFor([&] { return !dialog; }, 5000);
}

// Which parts of the sheet show: "vacation", "picked", "duration", "date", "note", "clear".
QStringList shown(const StatusSheet& s)
{
    // The order of the names is that of this table, whatever the layout, so expected lists must
    // follow it. A part may be null, as the clear button is on a sheet for someone not away, and
    // then counts as not shown.
    QStringList out;
    const std::pair<const char*, QWidget*> parts[] = {
        {"vacation", s.vacationButton()}, {"picked", s.pickedRow()}, {"duration", s.durationRow()},
        {"date", s.dateRow()}, {"note", s.noteLabel()}, {"clear", s.clearButton()}};
    for (const auto& [name, widget] : parts)
        if (widget && widget->isVisibleTo(&s)) out << name;
    return out;
}

void choose(StatusSheet* sheet, StatusSheetModel::Length length)
{
    // A length's place in lengths() is taken as its row in the box, so the two must stay in the
    // same order.
    const int index = int(StatusSheetModel::lengths().indexOf(length));
    sheet->durationBox()->setCurrentIndex(index);
    // Qt emits activated() only when the user picks a row, not on setCurrentIndex(), so the signal
    // is sent by hand to act as a real choice.
    Q_EMIT sheet->durationBox()->activated(index);
}

}  // namespace

TEST(StatusSheet, ShowsTheRowsOfItsStateAndHandsOnOnlyWhatItsButtonsSay)
{
    FakeClock clock(local("2026-03-10T09:00:00"));
    // The same steps run for someone not away and for someone away. The one difference expected in
    // the rows is the clear button, which expect() adds at the end, where shown() lists it.
    for (bool away : {false, true}) {
        QList<std::optional<QDateTime>> saved;
        int cleared = 0, closed = 0;
        StatusTarget target;
        if (away) target.current = MissionState::Away{};
        target.note = StatusTarget::agentNote();
        // The three callbacks only record or count. Closing therefore does not destroy the sheet,
        // and the test goes on using it after Cancel and Save.
        target.save = [&](const std::optional<QDateTime>& until) { saved << until; };
        target.clear = [&] { ++cleared; };
        StatusSheetModel model;
        StatusSheet sheet(target, model, [&] { ++closed; });
        sheet.show();
        auto expect = [&](QStringList parts, const char* step) {
            if (away) parts << "clear";
            EXPECT_EQ(shown(sheet), parts) << step << (away ? " (away)" : "");
        };

        EXPECT_EQ(sheet.title()->text(), "Set a status");
        EXPECT_EQ(sheet.width(), StatusSheet::sheetWidth);
        expect({"vacation"}, "unpicked");
        EXPECT_FALSE(sheet.saveButton()->isEnabled());
        QTest::mouseClick(sheet.vacationButton(), Qt::LeftButton);
        EXPECT_TRUE(model.picked());
        expect({"picked", "duration", "note"}, "picked");
        EXPECT_TRUE(sheet.saveButton()->isEnabled());
        EXPECT_EQ(sheet.noteLabel()->text(), "Its scheduled runs stop until then. You can still message it.");
        QStringList items;
        for (int i = 0; i < sheet.durationBox()->count(); ++i) items << sheet.durationBox()->itemText(i);
        EXPECT_EQ(items, (QStringList{"Until I clear it", "Today", "This week", "Choose a date"}));
        EXPECT_EQ(sheet.durationBox()->currentText(), "Until I clear it");

        // "Choose a date" shows the day three days on, from today at the earliest.
        choose(&sheet, StatusSheetModel::Length::date);
        expect({"picked", "duration", "date", "note"}, "date");
        // The clock stands at 10 March, and three days on is the 13th.
        EXPECT_EQ(sheet.dateField()->date(), QDate(2026, 3, 13));
        EXPECT_EQ(sheet.dateField()->minimumDate(), QDate(2026, 3, 10));
        Render::save(Render::grab(&sheet, QSize(StatusSheet::sheetWidth, sheet.sizeHint().height())),
                     away ? "StatusSheet-date-away" : "StatusSheet-date");
        sheet.dateField()->setDate(QDate(2026, 3, 25));
        // A chosen day is kept as the midnight at which it begins.
        EXPECT_EQ(model.until(), local("2026-03-25T00:00:00"));

        // The cross goes back: Save is off again and nothing was handed on.
        sheet.unpickButton()->click();
        expect({"vacation"}, "unpicked again");
        EXPECT_FALSE(sheet.saveButton()->isEnabled());
        sheet.cancelButton()->click();
        // Cancel runs only the close callback, though a date had been picked before the cross was
        // pressed.
        EXPECT_TRUE(saved.isEmpty());
        EXPECT_EQ(cleared, 0);
        EXPECT_EQ(closed, 1);

        sheet.vacationButton()->click();
        choose(&sheet, StatusSheetModel::Length::today);
        sheet.saveButton()->click();
        // "Today" lasts to the end of the day, so from 09:00 on 10 March it gives midnight of the
        // 11th. Save hands on the time once and then closes, the second closing after Cancel's.
        EXPECT_EQ(saved, (QList<std::optional<QDateTime>>{local("2026-03-11T00:00:00")}));
        EXPECT_EQ(closed, 2);
        if (away) {
            sheet.clearButton()->click();
            EXPECT_EQ(cleared, 1);
            EXPECT_EQ(closed, 3);
        }
        // Clear has its own callback and does not go through save: the list still holds the one
        // entry from before.
        EXPECT_EQ(saved.size(), 1);
    }
}

TEST(StatusSheet, AnAgentsSheetOpensOnItsStatusAndWritesItsMarker)
{
    FakeClock clock(local("2026-03-10T09:00:00"));
    ChatData data;
    StatusFixture::pausedAwayIdle(data);
    AgentStore& store = data.store();
    // Reads the agent's "done" file as it is on disk; an empty optional means there is no such
    // file.
    auto marker = [&](const char* agent) { return Files::read(data.agentDir(agent) + "/done"); };

    // "paused": picked, until cleared, with Clear Status; Save unchanged writes a vacation.
    StatusSheet::open(*store.views().agentNamed("mission-paused"), store);
    QPointer<QDialog> dialog = shownStatusSheet();
    // The fatal check matters here, since the lines after it use the dialog and its sheet without
    // testing for null.
    ASSERT_TRUE(dialog);
    StatusSheet* sheet = sheetInStatusSheet(dialog);
    EXPECT_TRUE(sheet->model().picked());
    EXPECT_EQ(sheet->durationBox()->currentText(), "Until I clear it");
    ASSERT_TRUE(sheet->clearButton());
    EXPECT_TRUE(sheet->clearButton()->isVisible());
    sheet->saveButton()->click();
    EXPECT_TRUE(goneStatusSheet(dialog));
    EXPECT_EQ(marker("mission-paused"), QByteArray("vacation\n"));

    // Clear Status removes the marker: the mission is active again.
    StatusSheet::open(*store.views().agentNamed("mission-paused"), store);
    dialog = shownStatusSheet();
    ASSERT_TRUE(dialog);
    sheetInStatusSheet(dialog)->clearButton()->click();
    EXPECT_TRUE(goneStatusSheet(dialog));
    EXPECT_FALSE(QFileInfo::exists(data.agentDir("mission-paused") + "/done"));
    // The agent is looked up in the store again, so the answer comes from after the marker's
    // removal and not from a view taken earlier.
    EXPECT_FALSE(MissionState::away(*store.views().agentNamed("mission-paused")));

    // A dated vacation opens on its day and is written again unchanged.
    StatusSheet::open(*store.views().agentNamed("mission-away"), store);
    dialog = shownStatusSheet();
    ASSERT_TRUE(dialog);
    sheet = sheetInStatusSheet(dialog);
    EXPECT_EQ(sheet->durationBox()->currentText(), "Choose a date");
    EXPECT_TRUE(sheet->dateField()->isVisible());
    EXPECT_EQ(sheet->dateField()->date(), QDate(2026, 3, 20));
    // The key goes to the duration box and not to the Save button, so this also covers Return
    // pressed in a field of the sheet.
    QTest::keyClick(sheet->durationBox(), Qt::Key_Return);  // Return is Save
    EXPECT_TRUE(goneStatusSheet(dialog));
    EXPECT_EQ(marker("mission-away"), QByteArray("vacation until 2026-03-20T00:00:00\n"));

    // Not away: no Clear Status; Cancel and Escape leave it so.
    StatusSheet::open(*store.views().agentNamed("mission-idle"), store);
    dialog = shownStatusSheet();
    ASSERT_TRUE(dialog);
    // The button is not made at all for an agent that is not away: the pointer is null, not a
    // hidden widget.
    EXPECT_FALSE(sheetInStatusSheet(dialog)->clearButton());
    QTest::keyClick(sheetInStatusSheet(dialog)->durationBox(), Qt::Key_Return);  // Save is off until picked
    EXPECT_TRUE(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(goneStatusSheet(dialog));
    // Neither the Return nor the Escape wrote a marker.
    EXPECT_FALSE(marker("mission-idle"));
}

TEST(StatusSheet, APersonsSheetWritesTheVacationField)
{
    FakeClock clock(local("2026-03-09T11:00:00"));  // a Monday
    ChatData data;
    // This vacation ended on 1 March and the clock stands at the 9th. The field is still in the
    // file, but it no longer counts as being away.
    data.person("ann", DataFolder::personObject("ann", "Ann", {{"vacation", "2026-03-01T00:00:00"}}));
    AgentStore& store = data.store();
    // Reads the person's file itself and not the roster in memory. A missing file is taken as an
    // empty object, so it gives the same empty answer as a file without the field.
    auto vacation = [&] {
        const auto bytes = Files::read(data.peopleDir() + "/ann.json");
        const QJsonObject o = QJsonDocument::fromJson(bytes.value_or("{}")).object();
        return o.contains("vacation") ? std::optional<QString>(o.value("vacation").toString()) : std::nullopt;
    };

    // Its vacation ended: not away, so nothing is picked and there is no Clear Status.
    StatusSheet::open(*People::shared().person("ann"), store);
    QPointer<QDialog> dialog = shownStatusSheet();
    ASSERT_TRUE(dialog);
    StatusSheet* sheet = sheetInStatusSheet(dialog);
    EXPECT_FALSE(sheet->model().picked());
    EXPECT_FALSE(sheet->clearButton());
    sheet->vacationButton()->click();
    // A person's note differs from an agent's: a person has no scheduled runs to stop, but mission
    // pulls that pass them over.
    EXPECT_EQ(sheet->noteLabel()->text(), "Their mission pulls skip them until then. You can still message them.");
    choose(sheet, StatusSheetModel::Length::week);
    sheet->saveButton()->click();
    EXPECT_TRUE(goneStatusSheet(dialog));
    // "This week" runs to the start of the next Monday: from Monday 9 March that is midnight of
    // the 16th.
    EXPECT_EQ(vacation(), "2026-03-16T00:00:00");

    StatusSheet::open(*People::shared().person("ann"), store);
    dialog = shownStatusSheet();
    ASSERT_TRUE(dialog);
    // Only the end time is stored, not the length that was picked, so a vacation saved as "This
    // week" opens again as a chosen date.
    EXPECT_EQ(sheetInStatusSheet(dialog)->durationBox()->currentText(), "Choose a date");
    sheetInStatusSheet(dialog)->clearButton()->click();
    EXPECT_TRUE(goneStatusSheet(dialog));
    // Clearing takes the field out of the file; an empty text left in it would give a value here
    // and fail.
    EXPECT_EQ(vacation(), std::nullopt);
}

TEST(StatusSheet, HangsOnTheActiveWindow)
{
    ChatData data;
    data.mission("mission-idle", QJsonObject{{"title", "Idle"}});
    AgentStore& store = data.store();
    QWidget window;
    window.show();
    window.activateWindow();
    // Activation comes from the window system some time after the request. The sheet must not be
    // opened before it, as it takes the active window for its parent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    StatusSheet::open(*store.views().agentNamed("mission-idle"), store);
    QPointer<QDialog> dialog = shownStatusSheet();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // The sheet is a child of a window on the stack, so it is closed and waited for while that
    // window still exists.
    sheetInStatusSheet(dialog)->cancelButton()->click();
    EXPECT_TRUE(goneStatusSheet(dialog));
}

// The beach reads at the size of the words beside it: as tall as the title's
// letters before a length is picked, as the body's line once picked; never cut.
TEST(StatusSheet, TheBeachIsDrawnAtTheSizeOfTheTextBesideIt)
{
    // No save or clear callback is set, as this test only draws the sheet and picks the vacation.
    StatusTarget target;
    target.note = StatusTarget::agentNote();
    StatusSheetModel model;
    StatusSheet sheet(target, model, [] {});
    sheet.show();
    // The emoji is the only thing in colour in its label: its drawn height.
    const auto drawnHeight = [&](const char* step) {
        // More than one label can carry this name, one for each state of the sheet, so the one
        // that shows now is taken.
        QLabel* beach = nullptr;
        for (QLabel* l : sheet.findChildren<QLabel*>("beach"))
            if (l->isVisibleTo(&sheet)) beach = l;
        EXPECT_NE(beach, nullptr) << step;
        // The check above does not stop the test, so the null label has to be left here. Both
        // values are int, to match the type of the other return.
        if (!beach) return std::pair{0, 0};
        const QImage image = Render::grab(&sheet, QSize(StatusSheet::sheetWidth, sheet.sizeHint().height()));
        Render::save(image, QString("StatusSheet-beach-") + step);
        // The label's place is mapped into the sheet, because the picture is of the whole sheet.
        const QRect box(beach->mapTo(&sheet, QPoint()), beach->size());
        // Both start just outside the box on the wrong side, so the first coloured pixel sets them
        // both. If none is found the height comes out negative, -20 for a label 20 high, and fails
        // the lower bounds below.
        int top = box.bottom() + 1, bottom = box.top() - 1;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // On Qt's scale of 0 to 255 this leaves out grey text and ground, which have
                // little saturation, and near black pixels, whose hue means little.
                if (c.hsvSaturation() > 90 && c.value() > 60) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        const int cut = top == box.top() || bottom == box.bottom();  // touching the label's edge
        // Both rows count: an emoji drawn from row 10 to row 25 is 16 high.
        return std::pair{bottom - top + 1, cut};
    };
    const QFontMetrics title(sheet.title()->font());
    const auto [offered, offeredCut] = drawnHeight("offered");
    // While offered, the emoji must be at least the title's pixel size and at most its full line
    // height.
    EXPECT_GE(offered, sheet.title()->font().pixelSize()) << "the title is " << title.ascent() << " px above its line";
    EXPECT_LE(offered, title.height());
    EXPECT_FALSE(offeredCut);

    QTest::mouseClick(sheet.vacationButton(), Qt::LeftButton);
    ASSERT_TRUE(model.picked());
    const QFontMetrics body(sheet.noteLabel()->font());
    const auto [picked, pickedCut] = drawnHeight("picked");
    QFont bodyFont = sheet.font();
    bodyFont.setPixelSize(13);
    // Once picked, the emoji is measured against a line of the sheet's font at 13 pixels, with 2
    // pixels of play either way.
    EXPECT_GE(picked, QFontMetrics(bodyFont).height() - 2);
    EXPECT_LE(picked, QFontMetrics(bodyFont).height() + 2);
    EXPECT_FALSE(pickedCut);
}
