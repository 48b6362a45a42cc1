// The settings window over the real settings store and shared models.
#include "settings/view/SettingsView.h"

#include "app/AppName.h"
#include "app/Flavor.h"
#include "app/Navigation.h"
#include "app/SettingsNav.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "settings/LabsState.h"
#include "prompts/LensStore.h"
#include "settings/view/FeaturesPane.h"
#include "settings/view/LensesPane.h"
#include "settings/view/ModelsPane.h"
#include "settings/view/ScreenshotsPane.h"
#include "settings/view/SettingsPanes.h"
#include "settings/view/SettingsWindow.h"
#include "settings/view/VoicePane.h"
#include "shell/ShellNavigation.h"
#include "support/TestHome.h"
#include "ui/FormSection.h"
#include "ui/ToggleSwitch.h"
#include "voice/Kokoro.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QFontMetricsF>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QAbstractButton>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

// Effects that do nothing, for tests that look only at the widgets, the store and the labs
// version.
SettingsBindings::Effects quiet()
{
    return {[] {}, [] {}, [] {}};
}

// The sidebar's texts from top to bottom. Since the order is kept, an index in this list is also
// the row number to pass to setCurrentRow.
QStringList rows(const SettingsView& view)
{
    QStringList out;
    for (int i = 0; i < view.sidebar()->count(); ++i) out << view.sidebar()->item(i)->text();
    return out;
}

// A Qt list can have a current item that is not selected, as when it takes the focus. Both are
// asked for, so such a row counts as not picked and gives empty text.
QString picked(const SettingsView& view)
{
    const QListWidgetItem* item = view.sidebar()->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

// Gives null when the pane's widget is of another class, so callers assert the result before using
// it.
template <typename T>
T* pane(SettingsView& view, SettingsPane p)
{
    return qobject_cast<T*>(view.paneWidget(p));
}

}  // namespace

TEST(SettingsView, TheLabsSwitchAddsAndRemovesTheChiefRowInAnOpenWindow)
{
    SettingsView view(quiet());
    view.show();
    EXPECT_EQ(rows(view).size(), 12);
    EXPECT_EQ(picked(view), "General");
    EXPECT_EQ(view.title(), "General");

    // The pane is changed through the shared navigator, not the sidebar; the open view follows it
    // and picks the matching row.
    SettingsNav::shared().setPane(SettingsPane::features);
    auto* features = pane<FeaturesPane>(view, SettingsPane::features);
    ASSERT_TRUE(features);
    ToggleSwitch* chief = nullptr;
    for (ToggleSwitch* t : features->findChildren<ToggleSwitch*>())
        if (t->accessibleName() == "Calendar and inbox for agents") chief = t;
    ASSERT_TRUE(chief);
    // The row count goes from 12 to 13 and back without the view being rebuilt. The picked row
    // must stay Features while the list changes around it.
    chief->click();
    EXPECT_EQ(rows(view).size(), 13);
    EXPECT_EQ(rows(view).last(), "Chief of Staff");
    EXPECT_EQ(picked(view), "Features");
    // The version belongs to this view's own LabsState, so it counts from 0 and one click makes it
    // 1.
    EXPECT_EQ(view.labs().version(), 1);
    chief->click();
    EXPECT_EQ(rows(view).size(), 12);
    EXPECT_FALSE(rows(view).contains("Chief of Staff"));
    EXPECT_EQ(Defaults::shared().boolean("labs.chief"), false);
}

TEST(SettingsView, APaneTheSidebarDoesNotListStillShowsWithNoRowPicked)
{
    // The starting pane is set before the view is made and before the navigator is read, so that
    // both begin there.
    SettingsNav::first() = SettingsPane::fromRawValue("chief");
    SettingsView view(quiet());
    EXPECT_EQ(SettingsNav::shared().pane(), SettingsPane(SettingsPane::chief));
    EXPECT_EQ(view.title(), "Chief of Staff");
    EXPECT_EQ(picked(view), "");
    EXPECT_FALSE(rows(view).contains("Chief of Staff"));
    // Its form shows nothing while the labs switch is off.
    QWidget* chief = view.paneWidget(SettingsPane::chief);
    // The view is never shown here, so isVisible would be false for any section. isVisibleTo asks
    // whether the section would show if the pane did, which makes the check mean something.
    for (FormSection* section : chief->findChildren<FormSection*>()) EXPECT_FALSE(section->isVisibleTo(chief));

    // Picking a row from the sidebar moves the navigator.
    view.sidebar()->setCurrentRow(int(rows(view).indexOf("Voice")));
    EXPECT_EQ(SettingsNav::shared().pane(), SettingsPane(SettingsPane::voice));
    EXPECT_EQ(view.title(), "Voice");
}

// The window coming to the front gives the sidebar the keyboard, and the list then
// makes its first row current: that alone must not move the navigator off a pane,
// listed or not.
TEST(SettingsView, TheSidebarTakingTheKeyboardKeepsThePane)
{
    // The two panes cover both situations: chief has no row while the labs switch is off, voice
    // has one. The navigator is set before each view is built, so the view opens at the wanted
    // pane.
    for (const SettingsPane wanted : {SettingsPane(SettingsPane::chief), SettingsPane(SettingsPane::voice)}) {
        SettingsNav::shared().setPane(wanted);
        SettingsView view(quiet());
        view.show();
        view.activateWindow();
        // Keyboard focus is given only inside an active window, so the focus steps below have to
        // wait for this.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        // Focus is dropped first because setting it on a widget that already has it sends no focus
        // event, and the case under test would not happen.
        view.sidebar()->clearFocus();
        view.sidebar()->setFocus(Qt::ActiveWindowFocusReason);
        ASSERT_TRUE(view.sidebar()->hasFocus());
        EXPECT_EQ(SettingsNav::shared().pane(), wanted);
        EXPECT_EQ(view.title(), wanted.title());
        // For chief the list may have made its first row current, but no row may be selected, so
        // the expected text is empty.
        EXPECT_EQ(picked(view), wanted == SettingsPane(SettingsPane::chief) ? QString() : QStringLiteral("Voice"));
    }
    // A row the user picks still moves it.
    SettingsView view(quiet());
    view.sidebar()->setCurrentRow(int(rows(view).indexOf("Dock")));
    EXPECT_EQ(SettingsNav::shared().pane(), SettingsPane(SettingsPane::dock));
}

TEST(SettingsView, AnUnknownNameOpensAtGeneralAndTheWindowIsMadeOnce)
{
    // An unknown name is turned into General when it sets the starting pane. Further down, an
    // unknown name given to an open window leaves the pane alone instead.
    SettingsNav::first() = SettingsPane::fromRawValue("nowhere");
    // The navigation is installed for the whole process and owned there. The test ends by
    // installing null, so that later tests do not reach this one.
    Navigation::install(std::make_unique<ShellNavigation>());
    Navigation::shared().openSettings();
    SettingsWindow* window = SettingsWindow::existing();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->view()->title(), "General");
    EXPECT_EQ(window->windowTitle(), AppName::shown() + " Settings");
    EXPECT_EQ(window->minimumSize(), QSize(680, 440));
    EXPECT_EQ(window->size(), QSize(760, 560));

    // Closing must only hide the window: the same pointer is used again below and has to stay
    // valid.
    window->close();
    EXPECT_FALSE(window->isVisible());
    // Another area opens it at a pane: the same window comes back there.
    Navigation::shared().openSettingsAt("telegram");
    EXPECT_EQ(SettingsWindow::existing(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->view()->title(), "Assistant");
    // The title is still that of the pane opened just before, so a name nobody knows does not fall
    // back to General here.
    Navigation::shared().openSettingsAt("no-such-pane");
    EXPECT_EQ(window->view()->title(), "Assistant");
    SettingsWindow::open();
    EXPECT_EQ(SettingsWindow::existing(), window);
    int windows = 0;
    // Comparing the cast with null adds 1 for a settings window and 0 for any other, so hidden
    // windows and other top-level widgets do not upset the count.
    for (QWidget* w : QApplication::topLevelWidgets()) windows += qobject_cast<SettingsWindow*>(w) != nullptr;
    EXPECT_EQ(windows, 1);
    EXPECT_FALSE(TestHome::readLog().contains("settings window: not built in"));

    // Ctrl+W closes it, as it closes the program's other windows.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The key goes to the view inside the window, not to the window itself, so the shortcut has to
    // work from the content.
    QTest::keyClick(window->view(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window->isVisible());
    Navigation::install(nullptr);
}

// At the window's own size every pane fits its width (what does not fit in height
// scrolls): nothing is cut off at the right.
TEST(SettingsView, EveryPaneFitsTheWidthOfTheWindowsOwnSize)
{
    SettingsView view(quiet());
    // The view stands alone here, so it is given the size that the settings window opens with.
    view.resize(760, 560);
    view.show();
    for (const SettingsPane pane : SettingsPane::allCases()) {
        SettingsNav::shared().setPane(pane);
        // Lets pending layout work run after the change of pane; the widths read below would
        // otherwise be those from before it.
        QCoreApplication::processEvents();
        QWidget* form = view.paneWidget(pane);
        // A scroll area keeps its widget inside a viewport, so the area itself is two parents up
        // from the form. A form without a parent gives null and fails the assertion.
        auto* scroll = qobject_cast<QScrollArea*>(form->parentWidget() ? form->parentWidget()->parentWidget() : nullptr);
        ASSERT_TRUE(scroll) << pane.rawValue().toStdString();
        // The first check is on the width the form needs at the least, the second on the width it
        // was given. Either one going past the viewport would leave part of the form out of sight
        // on the right.
        EXPECT_LE(form->minimumSizeHint().width(), scroll->viewport()->width()) << pane.rawValue().toStdString();
        EXPECT_LE(form->width(), scroll->viewport()->width()) << pane.rawValue().toStdString();
    }
}

TEST(SettingsView, AnAreaFillsItsPaneThroughTheRegistry)
{
    // The maker is registered before the view exists, so the view finds it when it builds the
    // pane. The object name lets the test tell this widget from a stock form.
    SettingsPanes::add(SettingsPane::support, [](QWidget* parent) {
        auto* w = new QLabel("support form", parent);
        w->setObjectName("supportForm");
        return w;
    });
    SettingsNav::shared().setPane(SettingsPane::support);
    SettingsView view(quiet());
    EXPECT_EQ(view.title(), "Support");
    EXPECT_EQ(view.paneWidget(SettingsPane::support)->objectName(), "supportForm");
    EXPECT_EQ(view.paneWidget(SettingsPane::support), view.paneWidget(SettingsPane::support));  // built once
    // The registry is shared beyond this view, so the test's maker is replaced by an empty one at
    // the end.
    SettingsPanes::add(SettingsPane::support, {});
}

TEST(SettingsView, LensSetSwitchesWriteTheSortedListAndKeepMissingNames)
{
    // Two sets of the user's beside the built-in one and "My lenses".
    for (const auto& [set, count] : {std::pair{"work", 4}, std::pair{"art", 2}}) {
        // Each set is a folder under the user's root, and its files are its lenses: work gets
        // lens-0.md to lens-3.md, art gets two.
        const QString folder = LensStore::userRoot() + "/" + set;
        ASSERT_TRUE(QDir().mkpath(folder));
        for (int i = 0; i < count; ++i) {
            QFile lens(folder + QString("/lens-%1.md").arg(i));
            ASSERT_TRUE(lens.open(QIODevice::WriteOnly));
            lens.write("A lens.\n");
        }
    }
    // The stored list is out of order on purpose and names a set that has no folder, to show what
    // a later write does with both.
    Defaults::shared().setTextList("lens.sets.off", {"zed-gone", "art"});
    SettingsView view(quiet());
    auto* lenses = pane<LensesPane>(view, SettingsPane::lenses);
    ASSERT_TRUE(lenses);
    // The outer loop runs over the names, so sets[0] is work and sets[1] is art however the pane
    // orders them.
    QList<LensesPane::Toggle> sets;
    for (const char* name : {"work", "art"})
        for (const auto& t : lenses->setToggles())
            if (t.toggle->accessibleName() == name) sets << t;
    ASSERT_EQ(sets.size(), 2);
    EXPECT_TRUE(sets[0].toggle->isChecked());   // work
    EXPECT_FALSE(sets[1].toggle->isChecked());  // art
    EXPECT_TRUE(sets[0].label->text().startsWith("work&nbsp;&nbsp;"));
    // The label holds markup, so the number of lenses stands between two tags; the angle brackets
    // keep 4 from matching inside a longer number.
    EXPECT_TRUE(sets[0].label->text().contains(">4<"));

    // Work joins the two names already stored, and the whole list is written back in order:
    // zed-gone, art becomes art, work, zed-gone.
    sets[0].toggle->click();  // work off
    EXPECT_EQ(Defaults::shared().textList("lens.sets.off"), (QStringList{"art", "work", "zed-gone"}));
    // Turning a set on takes out only its own name. After both clicks zed-gone is left, although
    // no folder of that name was made, so a set that comes back is still off.
    sets[1].toggle->click();  // art on
    sets[0].toggle->click();  // work on again
    EXPECT_EQ(Defaults::shared().textList("lens.sets.off"), QStringList{"zed-gone"});
    // Three clicks, three steps of the version: each switch goes through the labs state.
    EXPECT_EQ(view.labs().version(), 3);
}

TEST(SettingsView, PictureLinesAreDisabledWhileNumberingIsOffAndKeepTheirValue)
{
    SettingsView view(quiet());
    auto* shots = pane<ScreenshotsPane>(view, SettingsPane::screenshots);
    ASSERT_TRUE(shots);
    EXPECT_EQ(shots->linesPicker()->currentText(), "1 (default)");
    EXPECT_TRUE(shots->linesPicker()->isEnabled());
    // These writes go straight to the store while the pane is already built, so the pickers have
    // to follow the store without being reopened.
    Defaults::shared().setInteger("screenshots.lines", 3);
    Defaults::shared().setBool("screenshots.number", false);
    // Turning numbering off disables the picker but leaves the stored 3 on show, so the choice is
    // there when numbering comes back.
    EXPECT_FALSE(shots->linesPicker()->isEnabled());
    EXPECT_EQ(shots->linesPicker()->currentText(), "3");
    // A count none of the choices offers still shows what is stored.
    Defaults::shared().setInteger("screenshots.lines", 9);
    EXPECT_EQ(shots->linesPicker()->currentText(), "9");
    // Counted while 9 is on show, so an entry made for it would be among the seven.
    EXPECT_EQ(shots->linesPicker()->count(), 7);
    // A stored trigger that is none of the five picks nothing.
    Defaults::shared().setInteger("highlight.keys", 0x1C0000);
    // In a Qt combo box, index -1 means that no entry is current.
    EXPECT_EQ(shots->keysPicker()->currentIndex(), -1);
    Defaults::shared().setInteger("highlight.keys", 0x60000);
    EXPECT_EQ(shots->keysPicker()->currentText(), "Super+Shift");
}

TEST(SettingsView, TheVoicePaneOffersKokoroOnlyWithUvAndUntilItIsInstalled)
{
    struct Case {
        bool uv;
        bool model;
    } cases[] = {{false, false}, {true, false}, {true, true}};
    // The order of the cases matters: the files written for the last one stay on disk, so the
    // cases without a model must come before it.
    for (const Case& c : cases) {
        if (c.model) {
            QDir().mkpath(Kokoro::home() + "/voices");
            // One byte is enough in these files, since the pane goes by their presence and not by
            // what they hold.
            Files::writeAtomic(Kokoro::home() + "/voices/af_heart.bin", "x");
            Files::writeAtomic(Kokoro::home() + "/voices/bm_lewis.bin", "x");
            Files::writeAtomic(Kokoro::home() + "/model.onnx", "x");
        }
        SettingsNav::shared().setPane(SettingsPane::voice);
        // The second argument answers whether uv is there, so the test does not depend on the
        // machine it runs on.
        SettingsView view(quiet(), [&] { return c.uv; });
        view.show();
        auto* voice = pane<VoicePane>(view, SettingsPane::voice);
        ASSERT_TRUE(voice);
        // isVisible needs the view shown and the pane current, hence the steps above. The section
        // stays while the model is missing, even without uv; only its button is disabled then.
        EXPECT_EQ(voice->kokoroSection()->isVisible(), !c.model) << c.uv << c.model;
        EXPECT_EQ(voice->downloadButton()->isEnabled(), c.uv);
        QStringList shown;
        for (int i = 0; i < voice->voicePicker()->count(); ++i) shown << voice->voicePicker()->itemText(i);
        // With the model in place, the voice files supply the entries and the system voice is
        // gone; without it, the system voice is the single entry.
        const QStringList expected =
            c.model ? QStringList{"Heart (default)", Kokoro::label("bm_lewis")} : QStringList{"Best system voice"};
        EXPECT_EQ(shown, expected);
    }
}

TEST(SettingsView, ModelPickersShowTheStoredChoice)
{
    // Stored before the view is built, so the picker has to take its choice from the store as it
    // is made.
    Defaults::shared().setText("model.agents", "haiku");
    SettingsView view(quiet());
    auto* models = pane<ModelsPane>(view, SettingsPane::models);
    ASSERT_TRUE(models);
    // The item's data carries the stored name, while its text is the label a person reads; that is
    // why the checks here use one or the other.
    EXPECT_EQ(models->picker("agents")->currentData().toString(), "haiku");
    EXPECT_EQ(models->picker("voice")->currentText(), "Opus 5.5, low effort");
    // Qt emits activated only when a person picks an entry, not when code sets the index, so the
    // signal is sent by hand to stand for that pick.
    models->picker("chat")->setCurrentIndex(2);
    emit models->picker("chat")->activated(2);
    EXPECT_EQ(Defaults::shared().text("model.chat"), models->picker("chat")->itemData(2).toString());
}

// A labelled row reads across: the name on the line of the value's first line, whatever the control.
TEST(SettingsForm, ALabelledRowsNameSitsOnTheLineOfItsValue)
{
    // The height of a one-line field caps how much of a control counts as its first line. With a
    // cap of 30, an editor 190 high is measured at 15 from its top, not at 95.
    const int oneLine = QLineEdit().sizeHint().height();
    struct Case {
        const char* what;
        // A function rather than a widget, so that each control is made in its own turn and then
        // handed to its row.
        std::function<QWidget*()> make;
    };
    const Case cases[] = {
        {"a text", [] { return new QLabel("On"); }},
        {"a text with a margin", [] {
             auto* l = new QLabel("Every day at 8:00");
             l->setMargin(3);
             return l;
         }},
        {"a field", [] { return new QLineEdit("abc"); }},
        {"a menu", [] {
             auto* c = new QComboBox;
             c->addItems({"Low", "High"});
             return c;
         }},
        {"an editor", [] { return new QPlainTextEdit("one\ntwo\nthree"); }},
    };
    for (const Case& c : cases) {
        QWidget* control = c.make();
        // The row becomes the control's parent and deletes it, so the plain control pointer is
        // good only until the end of this pass.
        std::unique_ptr<QWidget> row(FormSection::labelled("Status page", control));
        row->resize(420, row->sizeHint().height());
        row->show();
        // Positions are settled once the row is on screen; measured earlier, they could still be
        // zero.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(row.get()));
        QLabel* name = nullptr;
        // The control can be a label as well, so the name is found by its text and not by its
        // type.
        for (QLabel* l : row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (l->text() == "Status page") name = l;
        ASSERT_NE(name, nullptr);
        // The middle of the first text line, not of the label: at y 0 with a top margin of 4 and a
        // font 16 high it is 12.
        const double nameMiddle = name->y() + name->contentsMargins().top() + QFontMetricsF(name->font()).height() / 2;
        double valueMiddle = 0;
        // A text value is measured like the name, with its own margin added. In the case with
        // margin 3 the text starts 3 pixels lower, and the name has to follow it.
        if (auto* text = qobject_cast<QLabel*>(control))
            valueMiddle = control->y() + text->contentsMargins().top() + text->margin() +
                          QFontMetricsF(text->font()).height() / 2;
        else
            valueMiddle = control->y() + std::min(control->height(), oneLine) / 2.0;
        // One pixel of slack, because widget positions are whole numbers while the middles can be
        // halves.
        EXPECT_NEAR(nameMiddle, valueMiddle, 1.0) << c.what;
    }
}

// Every pane speaks of this platform: no permission, store or app that only the
// other one has.
TEST(SettingsView, NoPaneNamesWhatThisPlatformDoesNotHave)
{
    SettingsView view(quiet());
    view.resize(760, 560);
    view.show();
    // The word boundaries keep short names from matching inside longer words: Machine does not
    // count as Mac.
    const QRegularExpression foreign(R"(App Store|Input Monitoring|System Audio|\bMac\b|Calendar and Mail|Mail drafts|\bmacOS\b)");
    for (const SettingsPane pane : SettingsPane::allCases()) {
        SettingsNav::shared().setPane(pane);
        QCoreApplication::processEvents();
        QWidget* form = view.paneWidget(pane);
        QStringList texts;
        // findChildren goes down through nested widgets and includes hidden ones, so wording that
        // is not on show at the moment is checked as well, tooltips included.
        for (const QLabel* label : form->findChildren<QLabel*>()) texts << label->text() << label->toolTip();
        for (const QAbstractButton* button : form->findChildren<QAbstractButton*>())
            texts << button->text() << button->toolTip() << button->accessibleName();
        for (const QString& text : texts)
            EXPECT_FALSE(foreign.match(text).hasMatch()) << pane.rawValue().toStdString() << ": " << text.toStdString();
    }
}
