/*
 * Sends synthetic key presses to shown widgets and checks how Esc, Ctrl+, and Ctrl+Q are handled
 * across the application. Two things are watched together: the effect (a window closing, a
 * replaced opener or quitter being called) and whether the focused field still receives the key.
 * The helper window counts Esc at its field, so a swallowed press reads as zero. All tests but one
 * install the monitor first; that one needs an application where no monitor is installed yet.
 */
#include "shell/Shortcuts.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window with a text field that counts the Esc presses reaching it.
struct Window {
    // Flags go in before show(), because setWindowFlags() hides a widget that is already visible.
    // The window activates itself, so the one constructed last is the active one.
    explicit Window(Qt::WindowFlags flags)
    {
        widget.setWindowFlags(flags);
        widget.setWindowTitle("Chats");
        auto* layout = new QVBoxLayout(&widget);
        field = new QLineEdit(&widget);
        layout->addWidget(field);
        field->installEventFilter(&counter);
        widget.show();
        QApplication::setActiveWindow(&widget);
        field->setFocus();
    }
    // Counts and returns false, so the field still handles the key as usual.
    struct Counter : QObject {
        int esc = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) ++esc;
            return false;
        }
    } counter;
    QWidget widget;
    QLineEdit* field = nullptr;
};

}  // namespace

TEST(Shortcuts, EscClosesTitledClosableWindowsOnly)
{
    Shortcuts::install();
    // CustomizeWindowHint drops the default title bar buttons, so a row has only the hints it
    // lists: with WindowTitleHint alone there is nothing to close by, and Esc must reach the field
    // (count 1).
    struct Case {
        const char* name;
        Qt::WindowFlags flags;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    } cases[] = {
        {"plain window", Qt::Window, Qt::NoModifier, true},
        {"Shift does not matter", Qt::Window, Qt::ShiftModifier, true},
        {"Ctrl+Esc", Qt::Window, Qt::ControlModifier, false},
        {"Alt+Esc", Qt::Window, Qt::AltModifier, false},
        {"Meta+Esc", Qt::Window, Qt::MetaModifier, false},
        {"no title bar", Qt::Window | Qt::FramelessWindowHint, Qt::NoModifier, false},
        {"no close button", Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint, Qt::NoModifier, false},
        {"title and close", Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
         Qt::NoModifier, true},
        {"a tool panel", Qt::Tool, Qt::NoModifier, false},
    };
    for (const Case& c : cases) {
        Window w(c.flags);
        // Stops here if activation failed, since an Esc that closes nothing would then prove
        // nothing about the flags.
        ASSERT_EQ(QApplication::activeWindow(), &w.widget) << c.name;
        QTest::keyClick(w.field, Qt::Key_Escape, c.modifiers);
        EXPECT_EQ(!w.widget.isVisible(), c.closes) << c.name;
        // Closing swallows the key; otherwise the field gets it.
        EXPECT_EQ(w.counter.esc, c.closes ? 0 : 1) << c.name;
    }
}

// The window that took the keyboard a moment before is still the active one by the
// program's reckoning when the key typed in another arrives: Esc closes where it was typed.
TEST(Shortcuts, EscClosesTheWindowItWasTypedIn)
{
    Shortcuts::install();
    Window typed(Qt::Window);
    // Built second, so it takes the activation from `typed`, which still gets the key below.
    Window other(Qt::Window);
    ASSERT_EQ(QApplication::activeWindow(), &other.widget);
    QTest::keyClick(typed.field, Qt::Key_Escape);
    EXPECT_FALSE(typed.widget.isVisible());
    EXPECT_TRUE(other.widget.isVisible());
}

TEST(Shortcuts, WithoutTheMonitorEscGoesOn)
{
    Window w(Qt::Window);
    QTest::keyClick(w.field, Qt::Key_Escape);
    EXPECT_TRUE(w.widget.isVisible());
    EXPECT_EQ(w.counter.esc, 1);
}

TEST(Shortcuts, InstallingTwiceInstallsOneMonitor)
{
    Shortcuts::install();
    Shortcuts::install();
    EXPECT_TRUE(Shortcuts::installed());
    // Counts direct children of the application by object name, so a second monitor would make
    // this 2.
    EXPECT_EQ(qApp->findChildren<QObject*>("esc-monitor", Qt::FindDirectChildrenOnly).size(), 1);
}

TEST(Shortcuts, EscClosesADialogAsItsCloseButtonWould)
{
    Shortcuts::install();
    QDialog dialog;
    dialog.setWindowTitle("Setup");
    // QDialog turns a close into reject(). Exactly one signal shows that the dialog went through
    // that path and did not reject a second time for the same key.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(rejected.count(), 1);
}

// Ctrl+, opens Settings from any window of the program (the hub, team chat) and from
// the tray menu while it is open, which closes for it.
TEST(Shortcuts, CtrlCommaOpensSettingsFromEveryWindowAndTheTrayMenu)
{
    Shortcuts::install();
    int opened = 0;
    Shortcuts::setSettingsOpenerForTesting([&] { ++opened; });

    Window hub(Qt::Window);
    QTest::keyClick(hub.field, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(hub.field->text(), "") << "the key goes no further";
    QTest::keyClick(hub.field, Qt::Key_Comma);  // a plain comma is typed
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(hub.field->text(), ",");
    // Here Shift does matter, unlike with Esc: the count stays at 1.
    QTest::keyClick(hub.field, Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(opened, 1);

    QMenu menu;
    menu.addAction("Settings…");
    menu.popup(QPoint(10, 10));
    // popup() returns without waiting for the menu to close, so the key is held back until Qt
    // reports the menu as the active popup.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == &menu; }, 5000));
    QTest::keyClick(&menu, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(opened, 2);
    EXPECT_FALSE(menu.isVisible());
    Shortcuts::setSettingsOpenerForTesting({});
}

TEST(Shortcuts, CtrlQQuitsFromEveryWindow)
{
    Shortcuts::install();
    int quits = 0;
    Shortcuts::setQuitterForTesting([&] { ++quits; });
    Window chat(Qt::Window);
    QTest::keyClick(chat.field, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(chat.field->text(), "") << "the key goes no further";
    QTest::keyClick(chat.field, Qt::Key_Q);  // a plain q is typed
    // Neither quits nor types: the count stays 1 and the field holds just the "q" from the plain
    // press.
    QTest::keyClick(chat.field, Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(chat.field->text(), "q");
    Shortcuts::setQuitterForTesting({});
}
