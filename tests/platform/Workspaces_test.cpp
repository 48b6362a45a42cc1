#include "platform/Workspaces.h"

#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

TEST(Workspaces, WithoutX11NoWindowIsPutOnEveryWorkspace)
{
    // The tests draw offscreen: there is no window manager to ask.
    QWidget widget;
    widget.winId();
    EXPECT_FALSE(Workspaces::shared().showOnAll(widget.windowHandle()));
    EXPECT_FALSE(Workspaces::shared().showOnAll(nullptr));
    // Offscreen pictures are blended by the toolkit itself.
    EXPECT_TRUE(Workspaces::shared().blendsWindows());
}
