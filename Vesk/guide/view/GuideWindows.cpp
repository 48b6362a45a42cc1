#include "guide/view/GuideWindows.h"

#include "guide/Guide.h"
#include "guide/GuideFollow.h"
#include "guide/view/GuidePanels.h"
#include "guide/view/GuideRings.h"

#include <QApplication>
#include <QPointer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace GuideWindows {
namespace {
// What the platform reads, as the window is shown, for a window that takes no keyboard at its showing.
constexpr const char* showWithoutActivating = "_q_showWithoutActivating";
}  // namespace

std::function<void()> hideOurWindows()
{
    QList<QPointer<QWidget>> hidden;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) {
            hidden << w;
            w->hide();
        }
    return [hidden] {
        for (const QPointer<QWidget>& w : hidden) {
            if (!w) continue;
            // Back in front without taking the keyboard from the app being guided. The
            // attribute reaches the window system only when the native window is made;
            // one made already (the menu's own window, where no tray host runs) carries
            // it as this property, or the window manager hands it the keyboard again.
            const bool was = w->testAttribute(Qt::WA_ShowWithoutActivating);
            QWindow* handle = w->windowHandle();
            const QVariant wasNative = handle ? handle->property(showWithoutActivating) : QVariant();
            w->setAttribute(Qt::WA_ShowWithoutActivating);
            if (handle) handle->setProperty(showWithoutActivating, true);
            w->show();
            w->raise();
            w->setAttribute(Qt::WA_ShowWithoutActivating, was);
            if (handle && handle == w->windowHandle()) handle->setProperty(showWithoutActivating, wasNative);
        }
    };
}

void install()
{
    Guide::Windows windows;
    windows.showAskPanel = &GuidePanels::showAskPanel;
    windows.hideAskPanel = &GuidePanels::hideAskPanel;
    windows.showBubble = &GuidePanels::showBubble;
    windows.closeBubble = &GuidePanels::closeBubble;
    windows.showRings = &GuideRings::show;
    windows.clearRings = &GuideRings::clear;
    windows.hideOurWindows = &hideOurWindows;
    GuideFollow::install(windows);
    Guide::setWindows(std::move(windows));
}

}  // namespace GuideWindows
