/*
 * Ticks steps off as the user acts and keeps their rings on the controls. Clicks and keys from the
 * monitor become a GuideAct, which actOn() matches to a step and Guide::cross() then toggles; when
 * that leaves no step open, watching stops and either the closing text is shown or a new look is
 * planned. Apart from this, tick() compares the window title and has followControls() read the
 * frames again. Both paths share one Follow per owner, and answers that would change steps first
 * check that they are still wanted.
 */
#include "guide/GuideFollow.h"

#include "base/Log.h"
#include "base/Owner.h"
#include "guide/GuideAct.h"
#include "guide/GuideScreen.h"
#include "guide/GuideTexts.h"
#include "platform/AccessibilityNames.h"

#include <QSet>
#include <cmath>
#include <memory>

namespace GuideFollow {
namespace {

using A = Accessibility;
using Phase = GuideState::Phase;

struct Follow {
    std::unique_ptr<QObject> monitor;    // the global monitor's connections
    std::unique_ptr<QObject> timer;      // the next follow tick
    std::unique_ptr<QObject> refocus;    // the focus read after a crossing click
    std::unique_ptr<QObject> nextLook;   // the look after all steps are done
    std::optional<A::Handle> clickFocus;
    quint64 reads = 0;  // moves on when the element reads of a tick are no longer wanted
    bool reading = false;
};

Follow& follow()
{
    return Owner::current().get<Follow>([] { return new Follow; });
}

void actOn(const GuideAct& act, bool isClick)
{
    const auto id = Guide::crossing(Guide::state().steps(), act);
    if (!id) return;
    Guide::cross(*id);
    if (!isClick) return;
    // The focus is read 350 ms after the click, and the element found is what key() later compares
    // with to set `afterClick`.
    follow().refocus = Guide::later(refocusMs, [] {
        focusNow([](const std::optional<Focus>& focus) {
            follow().clickFocus = focus ? std::optional<A::Handle>(focus->element) : std::nullopt;
        });
    });
}

// The frames of the steps' controls read again; targets follow those that moved.
void followControls(const QList<QPair<int, A::Handle>>& wanted)
{
    Follow& f = follow();
    // One batch at a time: a tick that comes while reads are still out starts no new ones.
    if (f.reading || wanted.isEmpty()) return;
    f.reading = true;
    const quint64 reads = f.reads;
    // Both are shared by the callbacks, which may run after this function has returned; `left`
    // counts down so that only the last answer goes on to compare frames.
    auto found = std::make_shared<QHash<int, QRectF>>();
    auto left = std::make_shared<int>(int(wanted.size()));
    A::Limits limits;
    limits.elements = 1;
    limits.depth = 0;
    limits.timeoutMs = readTimeoutMs;
    limits.fields = A::fieldFrame;
    for (const auto& [id, handle] : wanted) {
        const int stepId = id;
        A::shared().read(handle, limits, [=](const A::Snapshot& snapshot) {
            if (!snapshot.isEmpty() && snapshot.start().frame) found->insert(stepId, QRectF(*snapshot.start().frame));
            if (--*left > 0) return;
            Follow& f = follow();
            // start() or stop() has moved the counter on since, so this batch is stale. It leaves
            // `reading` alone, as a newer batch may have set it.
            if (f.reads != reads) return;
            f.reading = false;
            GuideState& s = Guide::state();
            if (s.phase() != Phase::showing) return;
            QList<GuideStep> steps = s.steps();
            bool changed = false;
            for (GuideStep& step : steps) {
                const auto now = found->constFind(step.id);
                // A step keeps its old target when no frame was read for it, when it is done, or
                // when the control has shrunk to 2 points wide or less.
                if (now == found->constEnd() || step.done || !step.target || now->width() <= 2) continue;
                const QRectF& was = *step.target;
                // The shifts in place and size are summed: 2 right and 1 down make 3 and are
                // ignored, 2 and 2 make 4 and move the ring. A slow drift is still caught, because
                // an ignored shift leaves the stored target as it was.
                const double by = std::abs(now->x() - was.x()) + std::abs(now->y() - was.y())
                                  + std::abs(now->width() - was.width()) + std::abs(now->height() - was.height());
                if (by <= moved) continue;
                step.target = *now;
                changed = true;
            }
            if (!changed) return;
            s.setSteps(steps);
            Log::line(QStringLiteral("guide: a control moved, rings follow"));
            Guide::showRings();
            Guide::showBubble();
        });
    }
}

void tick()
{
    // Set again before anything else, so that none of the returns below ends the ticking.
    follow().timer = Guide::later(followMs, &tick);
    GuideState& s = Guide::state();
    if (s.phase() != Phase::showing) return;
    if (const auto seen = Guide::lookedAt()) {
        const auto title = GuideScreen::windowTitle(seen->pid);
        // A title that is missing, now or from the last look, is not taken for a change.
        if (title && seen->title && *title != *seen->title) {
            Log::line(QStringLiteral("guide: the page changed, looking again"));
            Guide::forgetLookedAt();
            Guide::look(!s.runID.has_value(), std::nullopt, true);
            return;
        }
    }
    QList<QPair<int, A::Handle>> wanted;
    const auto& elements = Guide::elements();
    for (const GuideStep& step : s.steps())
        if (!step.done && elements.contains(step.id)) wanted.append({step.id, elements.value(step.id)});
    followControls(wanted);
}

}  // namespace

void install(Guide::Windows& windows)
{
    windows.watchForYou = &watch;
    windows.stopWatching = &unwatch;
    windows.startFollowing = &start;
    windows.stopFollowing = &stop;
}

void watch()
{
    Follow& f = follow();
    // Replacing the context object drops the connections of the old one, so a second call does not
    // handle each click twice.
    f.monitor = std::make_unique<QObject>();
    InputMonitor& input = InputMonitor::shared();
    input.start();
    QObject::connect(&input, &InputMonitor::leftButton, f.monitor.get(), &click);
    QObject::connect(&input, &InputMonitor::keyDown, f.monitor.get(), &key);
}

void unwatch()
{
    follow().monitor.reset();
}

bool watching()
{
    return follow().monitor != nullptr;
}

void start()
{
    Follow& f = follow();
    // Answers still out from before no longer match the counter, and clearing `reading` lets the
    // first tick read again.
    ++f.reads;
    f.reading = false;
    f.timer = Guide::later(followMs, &tick);
}

void stop()
{
    Follow& f = follow();
    f.timer.reset();
    f.nextLook.reset();
    ++f.reads;
    f.reading = false;
}

void lookSoon()
{
    follow().nextLook = Guide::later(nextLookMs, [] {
        const GuideState& s = Guide::state();
        // Checked when the time is up, not when it is set: cross() toggles, so a step may be open
        // again by then.
        if (s.phase() != Phase::showing) return;
        for (const GuideStep& st : s.steps())
            if (!st.done) return;
        Guide::look(!s.runID.has_value(), std::nullopt, false);
    });
}

void forgetClick()
{
    Follow& f = follow();
    f.clickFocus.reset();
    f.refocus.reset();
}

void click(QPoint at)
{
    actOn(GuideAct::click(QPointF(at)), true);
}

void key(const InputMonitor::KeyDown& down)
{
    const bool isReturn = down.isReturn();
    if (!isReturn && !down.typesText()) return;
    focusNow([isReturn](const std::optional<Focus>& focus) {
        // The focus answer can come after unwatch(), and the key must then tick nothing off.
        if (!watching()) return;
        GuideAct a = isReturn ? GuideAct::returnKey(std::nullopt) : GuideAct::typed(std::nullopt);
        if (focus) {
            a.focus = focus->frame;
            a.text = focus->text;
            const auto& clicked = follow().clickFocus;
            a.afterClick = clicked && *clicked == focus->element;
        }
        actOn(a, false);
    });
}

bool takesText(const QString& axRole)
{
    static const QSet<QString> roles{QStringLiteral("AXTextField"), QStringLiteral("AXTextArea"), QStringLiteral("AXComboBox"),
                                     QStringLiteral("AXSearchField")};
    return roles.contains(axRole);
}

void focusNow(std::function<void(const std::optional<Focus>&)> done)
{
    const auto app = Guide::frontApp();
    // Without a front app the answer comes inside this call, so callers must not count on it
    // coming later.
    if (!app) return done(std::nullopt);
    A::Limits limits;
    // One element at depth 0 limits the read to the focused element itself.
    limits.elements = 1;
    limits.depth = 0;
    limits.timeoutMs = readTimeoutMs;
    limits.fields = A::fieldFrame;
    A::shared().read(app->pid, A::Start::focused, limits, [done](const A::Snapshot& snapshot) {
        if (snapshot.isEmpty()) return done(std::nullopt);
        const A::Element& e = snapshot.start();
        Focus focus;
        if (e.frame) focus.frame = QRectF(*e.frame);
        focus.text = takesText(AccessibilityNames::role(e));
        focus.element = e.handle;
        done(focus);
    });
}

void focusFrame(std::function<void(const std::optional<QRectF>&)> done)
{
    focusNow([done](const std::optional<Focus>& focus) { done(focus ? focus->frame : std::nullopt); });
}

}  // namespace GuideFollow

namespace Guide {

// Toggles one step, so crossing it a second time opens it again; an unknown id changes nothing.
// The edit is made in a copy of the steps and handed back to the state before the rings and bubble
// are shown anew.
void cross(int id)
{
    GuideState& s = state();
    if (s.phase() != GuideState::Phase::showing) return;
    QList<GuideStep> steps = s.steps();
    GuideStep* step = nullptr;
    for (GuideStep& st : steps)
        if (st.id == id) step = &st;
    if (!step) return;
    step->done = !step->done;
    const bool nowDone = step->done;
    s.setSteps(steps);
    Log::line(QStringLiteral("guide: step ") + QString::number(id) + (nowDone ? QStringLiteral(" done") : QStringLiteral(" not done")));
    showRings();
    showBubble();
    for (const GuideStep& st : steps)
        if (!st.done) return;
    // Reached only with every step done; with the monitor gone, later clicks and keys no longer
    // toggle a step.
    stopWatching();
    if (s.last) {
        s.setSay(!s.after().isEmpty() ? s.after() : GuideTexts::allDone);
        s.setPhase(GuideState::Phase::done);
        clearRings();
        showBubble();
        return;
    }
    GuideFollow::lookSoon();
}

}  // namespace Guide
