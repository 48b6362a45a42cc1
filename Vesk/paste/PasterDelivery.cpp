/*
 * Puts content into another app through the clipboard and a paste keystroke. deliver picks the
 * app, waits for it if it has to come forward, saves the clipboard, focuses Claude's message box
 * if that is the app, and pastes an optional label before the content. Each step starts the next
 * from a timer or callback, and a shared Delivery carries the state along. paste is the short way,
 * sending text to whatever has the focus. startedAt holds the mouse-up moment, which took uses up
 * for one log line.
 */
#include "paste/PasterDelivery.h"

#include "paste/PasterApps.h"
#include "paste/PasterPrompt.h"
#include "paste/PasterSteps.h"

#include "base/Log.h"
#include "base/Time.h"
#include "platform/KeySynth.h"
#include "platform/PermissionProbe.h"
#include "platform/Sounds.h"

#include <cmath>

namespace PasterDelivery {

namespace {

constexpr int kLookMs = 50;
constexpr qint64 kFrontLimitMs = 2000;
constexpr int kFocusDelayMs = 100;
constexpr int kUnreadableBeforeLabelMs = 350;
constexpr int kFixedGapMs = 250;
constexpr int kLabelLookMs = 20;
constexpr qint64 kLabelWaitMs = 400;
constexpr qint64 kMouseUpLimitMs = 10000;

// One delivery, carried from step to step.
struct Delivery {
    QString what;
    std::optional<QString> label;
    Content content;
    App app;
    bool claude = false;
    // Taken before the first write, so the restore brings back the user's clipboard and not the
    // label.
    Content saved;
    std::optional<QString> before;  // the box's text before the label
    qint64 labelAt = 0;
};
using Shared = std::shared_ptr<Delivery>;

int ms(double seconds)
{
    // Rounds instead of truncating, so a product just under a whole number does not lose a
    // millisecond: 0.15 gives 150.
    return int(std::lround(seconds * 1000));
}

// The content itself, then the restore and the timing line.
void pasteContent(const Shared& d, const QString& timing)
{
    const qint64 count = PasterSteps::write(d->content);
    PasterSteps::keystroke(d->app, [d, count, timing](bool sent) {
        // If no keystroke went out, the old clipboard is not put back. The content is left there
        // for the user to paste, and no timing is logged.
        if (!sent) {
            PasterSteps::release();
            PasterSteps::leaveOnClipboard(d->content);
            return;
        }
        PasterSteps::restore(d->saved, count);
        took(timing);
    });
}

// Declared ahead because pasteLabel and check call each other.
void check(const Shared& d, int attempt);

void pasteLabel(const Shared& d, int attempt)
{
    PasterSteps::write(Clipboard::textContent(*d->label));
    PasterSteps::keystroke(d->app, [d, attempt](bool sent) {
        if (!sent) {
            PasterSteps::release();
            // It is the content that stays on the clipboard here, not the label written a moment
            // ago.
            PasterSteps::leaveOnClipboard(d->content);
            return;
        }
        // Set anew for each attempt, so the second label gets its own full wait.
        d->labelAt = Time::nowMs();
        // Without an earlier text there is nothing to compare with, so a fixed gap of 250 ms
        // stands in for the check.
        if (d->before) check(d, attempt);
        else PasterSteps::after(kFixedGapMs, [d] { pasteContent(d, QStringLiteral("label + image (fixed gap)")); });
    });
}

void check(const Shared& d, int attempt)
{
    PasterPrompt::promptText(d->app.pid, PasterSteps::tracked([d, attempt](const std::optional<QString>& now) {
        const qint64 passed = Time::nowMs() - d->labelAt;
        // Any readable change of the box's text counts as the label's arrival. An unreadable box
        // counts as not yet. The text from before the first attempt is also the measure for the
        // second, so a late first label is noticed too.
        if (now && now != d->before) {
            Log::line(QStringLiteral("label in after %1ms").arg(passed));
            pasteContent(d, QStringLiteral("label + image"));
        } else if (passed < kLabelWaitMs) {
            // Looks again every 20 ms or so: at 399 ms there is another look, at 400 ms the
            // attempt is over.
            PasterSteps::after(kLabelLookMs, [d, attempt] { check(d, attempt); });
        } else if (attempt == 1) {
            // The focus may have been lost, so it is set again before the label's second and last
            // attempt. After that the content goes in regardless, and the delivery cannot loop.
            PasterPrompt::focusPrompt(d->app.pid, PasterSteps::tracked([d](const QString& word) {
                Log::line(QStringLiteral("label not in after 400ms, pasting it again (%1)").arg(word));
                pasteLabel(d, 2);
            }));
        } else {
            Log::line(QStringLiteral("label still not in, pasting the picture anyway"));
            pasteContent(d, QStringLiteral("image"));
        }
    }));
}

// After the focusing: the content, or the label first.
void go(const Shared& d, int focusDelay)
{
    if (!d->label) {
        PasterSteps::after(focusDelay, [d] { pasteContent(d, d->what); });
        return;
    }
    const auto start = [d, focusDelay] {
        // If the box's text could not be read, 350 ms replaces the focus delay before the label.
        PasterSteps::after(d->before ? focusDelay : kUnreadableBeforeLabelMs, [d] { pasteLabel(d, 1); });
    };
    // For another app the box is not read, so before stays empty: 350 ms, the label, 250 ms, then
    // the content.
    if (!d->claude) {
        start();
        return;
    }
    PasterPrompt::promptText(d->app.pid, PasterSteps::tracked([d, start](const std::optional<QString>& text) {
        d->before = text;
        start();
    }));
}

void received(const Shared& d, const std::optional<App>& app)
{
    // No app to paste into: the clipboard has not been touched yet and stays as it was.
    if (!app) return;
    // Without the permission no keystroke is tried. The content stays on the clipboard, and a
    // sound and a notice ask the user to paste it.
    if (!PermissionProbe::shared().accessibility()) {
        Clipboard::shared().setContent(d->content);
        Sounds::shared().play(QStringLiteral("Pop"));
        PasterSteps::showNotice(PasterSteps::kPressToPaste, 3);
        Log::line(QStringLiteral("copied %1 (no %2 to paste it)").arg(d->what, PasterApps::permissionName()));
        return;
    }
    d->app = *app;
    d->claude = PasterApps::isClaude(*app);
    Log::line(QStringLiteral("paste %1 into %2").arg(d->what, app->id.isEmpty() ? QStringLiteral("?") : app->id));
    d->saved = PasterSteps::save();
    if (!d->claude) {
        go(d, 0);
        return;
    }
    PasterPrompt::focusedElement(app->pid, PasterSteps::tracked([d](const std::optional<PasterPrompt::Element>& focused) {
        Log::line(QStringLiteral("focus in Claude: ") + PasterPrompt::describe(focused));
        PasterPrompt::focusPrompt(d->app.pid, PasterSteps::tracked([d](const QString& word) {
            Log::line(QStringLiteral("prompt box: ") + word);
            // A box that already had the focus needs no time to settle; otherwise the paste waits
            // 100 ms.
            go(d, word == QLatin1String("already focused") ? 0 : kFocusDelayMs);
        }));
    }));
}

}  // namespace

void pickTarget(double pause, Then then, bool forward)
{
    AppRegistry& apps = AppRegistry::shared();
    const std::optional<App> front = apps.frontmost();
    // The app in front is taken as it is for any target but claude, clipboard and chat included,
    // so a caller must handle those beforehand, as pasteIntoClaude does for the clipboard. If
    // Claude is already in front it is taken at once too, unless forward asks for the activation
    // anyway.
    if (PasterApps::target() != PasterApps::Target::claude || (!forward && front && PasterApps::isClaude(*front))) {
        then(front);
        return;
    }
    if (const auto claude = PasterApps::claudeApp()) {
        const QString was = front && !front->id.isEmpty() ? front->id : QStringLiteral("?");
        Log::line(QStringLiteral("bringing Claude forward (front was %1)").arg(was));
        apps.activate(*claude);
        waitUntilFront(*claude, Time::nowMs(), pause, std::move(then));
        return;
    }
    Log::line(QStringLiteral("Claude not running, nothing pasted"));
    then(std::nullopt);
}

void waitUntilFront(const App& app, qint64 sinceMs, double pause, Then then)
{
    const qint64 passed = Time::nowMs() - sinceMs;
    const auto front = AppRegistry::shared().frontmost();
    const bool late = passed > kFrontLimitMs;
    // Past 2 seconds the paste goes ahead even though another app may be in front. The process id
    // is compared, so a second app with the same id does not count.
    if (late || (front && front->pid == app.pid)) {
        Log::line(late ? QStringLiteral("Claude still not in front after 2 s, pasting anyway")
                       : QStringLiteral("Claude in front after %1ms").arg(passed));
        PasterSteps::after(ms(pause), [app, then = std::move(then)] { then(app); });
        return;
    }
    // sinceMs is passed on unchanged, so the limit runs from the activation and not from the
    // latest look.
    PasterSteps::after(kLookMs, [app, sinceMs, pause, then = std::move(then)] { waitUntilFront(app, sinceMs, pause, then); });
}

void deliver(const QString& what, const std::optional<QString>& label, const Content& content)
{
    // The callbacks of the steps share ownership, and the delivery is freed when the last of them
    // is dropped.
    auto d = std::make_shared<Delivery>();
    d->what = what;
    d->label = label;
    d->content = content;
    pickTarget(label ? 0.05 : 0.15, [d](const std::optional<App>& app) { received(d, app); });
}

void pasteIntoClaude(const QString& text)
{
    if (PasterApps::target() == PasterApps::Target::clipboard) {
        // Here the text is meant to stay on the clipboard, so nothing is saved or restored.
        Clipboard::shared().setText(text);
        Sounds::shared().play(QStringLiteral("Pop"));
        Log::line(QStringLiteral("copied text to the clipboard"));
        return;
    }
    deliver(QStringLiteral("text"), std::nullopt, Clipboard::textContent(text));
}

qint64 paste(const QString& text, int deleting)
{
    KeySynth& keys = KeySynth::shared();
    // The backspaces must go out before the paste, or they would eat the end of the new text. Zero
    // or less deletes nothing.
    if (deleting > 0) keys.backspaces(deleting);
    const Content saved = PasterSteps::save();
    const qint64 count = PasterSteps::write(Clipboard::textContent(text));
    keys.paste();
    PasterSteps::restore(saved, count);
    return count;
}

std::optional<qint64>& startedAt()
{
    // Returned by reference, so a caller can set the moment, in the milliseconds of Time::nowMs,
    // and took can clear it.
    static std::optional<qint64> at;
    return at;
}

void took(const QString& what)
{
    if (!startedAt()) return;
    const qint64 passed = Time::nowMs() - *startedAt();
    // Cleared before the limit is tested, so an old moment is not counted against a later paste.
    // From 10 seconds on nothing is logged.
    startedAt().reset();
    if (passed < kMouseUpLimitMs) Log::line(QStringLiteral("%1 pasted %2ms after mouse-up").arg(what).arg(passed));
}

}  // namespace PasterDelivery
