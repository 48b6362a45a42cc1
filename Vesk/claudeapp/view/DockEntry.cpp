#include "claudeapp/view/DockEntry.h"

#include "app/Appearance.h"
#include "app/Navigation.h"
#include "base/Log.h"
#include "claudeapp/Overlay.h"
#include "claudeapp/view/OverlayWindow.h"
#include "ui/FirstFrame.h"
#include "ui/Symbols.h"
#include "ui/WindowFill.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace DockEntry {

QStringList firstSymbols()
{
    return {QStringLiteral("command"),
            QStringLiteral("chart.bar"),
            QStringLiteral("clock.arrow.circlepath"),
            QStringLiteral("pin"),
            QStringLiteral("gearshape"),
            QStringLiteral("chevron.right"),
            QStringLiteral("chevron.down"),
            QStringLiteral("camera.fill"),
            QStringLiteral("camera.viewfinder"),
            QStringLiteral("eyeglasses"),
            QStringLiteral("chevron.down.circle"),
            QStringLiteral("hand.point.up.left.fill"),
            QStringLiteral("checklist"),
            QStringLiteral("bubble.left.and.bubble.right.fill"),
            QStringLiteral("magnifyingglass"),
            QStringLiteral("plus.bubble"),
            QStringLiteral("macwindow.badge.plus"),
            QStringLiteral("list.bullet.rectangle"),
            QStringLiteral("mic")};
}

QObject* create(std::function<void()> beforeShown)
{
    if (Overlay* existing = Overlay::current()) return existing;
    // Finding and parsing the panel's icons is a good part of making it: done beside
    // the rest of the start, the panel finds them ready in the next turn.
    Symbols::prepareAhead(firstSymbols());
    auto* overlay = new Overlay(true);
    overlay->toggleTeamChat = [] { Navigation::shared().toggleTeamChat(); };
    QPointer<Overlay> guard(overlay);
    QTimer::singleShot(0, overlay, [guard, beforeShown = std::move(beforeShown)] {
        if (!guard || guard->panel()) return;
        // The stored appearance takes the program once, as its panel is made; from then
        // on only the setting changes it.
        Appearance::shared().apply();
        auto* window = new OverlayWindow(*guard);
        WindowFill::setDockPanel(window);
        if (beforeShown) {
            beforeShown();
            window->view()->catchUp();
        }
        guard->attachPanel(window);
    });
    return overlay;
}

void afterFirstFrame(std::function<void()> then)
{
    // Queued after create()'s own turn, which makes the panel and shows it.
    QTimer::singleShot(0, qApp, [then = std::move(then)]() mutable {
        const Overlay* o = Overlay::current();
        auto* panel = o ? dynamic_cast<OverlayWindow*>(o->panel()) : nullptr;
        if (!panel || !panel->isVisible()) then();
        else FirstFrame::after(panel, std::move(then), 2000);
    });
}

void toggle()
{
    if (Overlay* o = Overlay::current()) o->toggle();
}

void open()
{
    if (Overlay* o = Overlay::current()) o->open();
}

bool visible()
{
    const Overlay* o = Overlay::current();
    return o && o->visible();
}

void setVisible(bool on)
{
    if (Overlay* o = Overlay::current()) o->setVisible(on);
}

bool shownBeside()
{
    const Overlay* o = Overlay::current();
    return o && o->visible() && Overlay::dockFrame().has_value();
}

void setChatWindowOpen(bool open)
{
    if (Overlay* o = Overlay::current()) o->setWindowOpen(open);
}

}  // namespace DockEntry
