#include "guide/view/GuideWindows.h"

#include "guide/Guide.h"
#include "guide/GuideFollow.h"
#include "guide/view/GuidePanels.h"
#include "guide/view/GuideRings.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace GuideWindows {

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
            // Back in front without taking the keyboard from the app being guided.
            const bool was = w->testAttribute(Qt::WA_ShowWithoutActivating);
            w->setAttribute(Qt::WA_ShowWithoutActivating);
            w->show();
            w->raise();
            w->setAttribute(Qt::WA_ShowWithoutActivating, was);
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
