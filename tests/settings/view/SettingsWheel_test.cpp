// The mouse wheel over the settings window's panes, delivered as the window system
// delivers it (spontaneous, to the widget under the pointer, handed on to the parents).
#include "app/SettingsNav.h"
#include "base/Files.h"
#include "claudeapp/Highlighter.h"
#include "platform/Defaults.h"
#include "settings/view/SettingsView.h"
#include "settings/view/SettingsWindow.h"
#include "shell/SettingsPanesLive.h"
#include "support/TestHome.h"
#include "support/WheelNotch.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <string>

namespace {

QScrollArea* scrollOf(QWidget* form)
{
    return qobject_cast<QScrollArea*>(form->parentWidget() ? form->parentWidget()->parentWidget() : nullptr);
}

// The real window at its smallest, in front, every row of every pane there to meet.
SettingsWindow* openSmallWindow()
{
    SettingsPanesLive::install();
    Defaults& d = Defaults::shared();
    d.setBool("labs.circleAsk", true);
    d.setBool("labs.chief", true);
    Highlighter::shared().setCanCapture(true);
    SettingsWindow::open();
    SettingsWindow* window = SettingsWindow::existing();
    if (!window) return nullptr;
    window->resize(window->minimumSize());
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) return nullptr;
    return window;
}

}  // namespace

// Turning the wheel over a pane scrolls it, whichever drop-down passes under the
// pointer: no control changes and the settings file stays byte for byte as it was.
TEST(SettingsWheel, TheWheelOverEveryPaneScrollsItAndChangesNoSetting)
{
    SettingsWindow* window = openSmallWindow();
    ASSERT_TRUE(window);
    const QString file = Defaults::shared().path();
    int controls = 0;
    int scrolled = 0;
    for (const SettingsPane pane : SettingsPane::allCases()) {
        const std::string name = pane.rawValue().toStdString();
        SettingsNav::shared().setPane(pane);
        QCoreApplication::processEvents();
        QWidget* form = window->view()->paneWidget(pane);
        QScrollArea* scroll = scrollOf(form);
        ASSERT_TRUE(scroll) << name;
        window->view()->sidebar()->setFocus(Qt::MouseFocusReason);  // where a click on the pane's row leaves it
        const std::string before = Files::read(file).value_or(QByteArray()).toStdString();
        for (QWidget* control : form->findChildren<QWidget*>()) {
            if (!WheelNotch::turns(control) || !control->isVisibleTo(form)) continue;
            ++controls;
            scroll->ensureWidgetVisible(control);
            QCoreApplication::processEvents();
            QScrollBar* bar = scroll->verticalScrollBar();
            const int at = bar->value();
            // Down unless the pane is already at its end.
            const int notches = at < bar->maximum() ? -1 : 1;
            const std::string was = WheelNotch::value(control);
            WheelNotch::at(window, control->mapTo(window, control->rect().center()), notches);
            QCoreApplication::processEvents();
            const std::string what = name + " / " + control->accessibleName().toStdString();
            EXPECT_EQ(WheelNotch::value(control), was) << what;
            EXPECT_FALSE(control->hasFocus()) << what;
            if (bar->maximum() > 0) {
                EXPECT_EQ(bar->value() > at, notches < 0) << what << ": the pane did not scroll";
                scrolled += bar->value() != at;
            }
        }
        EXPECT_EQ(Files::read(file).value_or(QByteArray()).toStdString(), before) << name;
    }
    // The short window leaves several panes to scroll, the screenshots pane among them.
    EXPECT_GE(controls, 12);
    EXPECT_GE(scrolled, 8);
}

// Once the user has given a drop-down the focus, the wheel is its own again.
TEST(SettingsWheel, ADropDownTheUserFocusedTakesTheWheel)
{
    SettingsWindow* window = openSmallWindow();
    ASSERT_TRUE(window);
    SettingsNav::shared().setPane(SettingsPane::screenshots);
    QCoreApplication::processEvents();
    QWidget* form = window->view()->paneWidget(SettingsPane::screenshots);
    QComboBox* lines = nullptr;
    for (QComboBox* box : form->findChildren<QComboBox*>())
        if (box->accessibleName() == "Lines between pictures") lines = box;
    ASSERT_TRUE(lines);
    scrollOf(form)->ensureWidgetVisible(lines);
    lines->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(lines->hasFocus());
    const int was = lines->currentIndex();
    WheelNotch::at(window, lines->mapTo(window, lines->rect().center()), -1);
    EXPECT_EQ(lines->currentIndex(), was + 1);
    EXPECT_EQ(Defaults::shared().integer("screenshots.lines"), lines->currentData().toLongLong());
}
