/*
 * Checks that the thin scroll bar style can be given to one widget tree or to the whole
 * application. The first test needs an application style that is not thin yet, so it has to run
 * before the second, which installs the thin style application-wide and leaves it there.
 */
#include "ui/ThinScrollers.h"

#include <QApplication>
#include <QListWidget>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(ThinScrollers, ApplyReachesEveryScrollAreaOfATree)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new QListWidget(&window);
    auto* area = new QScrollArea(&window);
    auto* inner = new QListWidget;
    // setWidget() puts the inner list under the area's viewport, so apply() has to go deeper than
    // the window's direct children to reach it.
    area->setWidget(inner);
    layout->addWidget(list);
    layout->addWidget(area);
    auto* plain = new QWidget(&window);
    layout->addWidget(plain);
    ASSERT_FALSE(ThinScrollers::isThin(QApplication::style()));
    ThinScrollers::apply(&window);
    for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(area), static_cast<QWidget*>(inner)})
        EXPECT_TRUE(ThinScrollers::isThin(w->style()));
    EXPECT_FALSE(ThinScrollers::isThin(window.style()));
    // The scroll bars lie over the content.
    EXPECT_NE(list->verticalScrollBar()->style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, list->verticalScrollBar()), 0);
    ThinScrollers::apply(&window);  // again: nothing changes
    EXPECT_TRUE(ThinScrollers::isThin(list->style()));
}

TEST(ThinScrollers, InstallMakesTheApplicationStyleThinOnce)
{
    // Taken before install(), because afterwards the application style is the proxy and this style
    // is its base.
    const QString name = QApplication::style()->name();
    ThinScrollers::install();
    QStyle* installed = QApplication::style();
    EXPECT_TRUE(ThinScrollers::isThin(installed));
    ThinScrollers::install();
    EXPECT_EQ(QApplication::style(), installed);
    // The look stays the same style's.
    auto* proxy = qobject_cast<QProxyStyle*>(installed);
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->baseStyle()->name(), name);
    QListWidget list;
    EXPECT_TRUE(ThinScrollers::isThin(list.style()));
}
