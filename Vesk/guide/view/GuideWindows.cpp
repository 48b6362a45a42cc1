#include "guide/view/GuideWindows.h"

#include "guide/Guide.h"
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
    windows.showRings = &GuideRings::show;
    windows.clearRings = &GuideRings::clear;
    windows.hideOurWindows = &hideOurWindows;
    Guide::setWindows(std::move(windows));
}

}  // namespace GuideWindows
