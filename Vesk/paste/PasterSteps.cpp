// The paster's timers, keystroke and clipboard bookkeeping.
#include "paste/PasterSteps.h"

#include "paste/PasterApps.h"
#include "base/Log.h"
#include "platform/AccessibilityNames.h"
#include "platform/KeySynth.h"
#include "platform/Sounds.h"

#include <list>

namespace PasterSteps {
namespace {

constexpr int kRestoreMs = 1000;
// Where reads can be seen, a paste not yet read stays that much longer: an app
// reads the clipboard only as it takes the key, and one starved of the processor
// can be seconds behind its keys.
constexpr int kUnreadMs = 19000;
constexpr int kUnreadPollMs = 50;
constexpr int kMenuLevels = 3;

// Main thread only.
struct State {
    Later::Schedule schedule;
    std::list<std::unique_ptr<QObject>> timers;
    std::function<void(const QString&, double)> notice;
    int busy = 0;
    // The clipboard saved before the oldest paste still to be put back, and the
    // change count of our last write; pastes in flight share the saved one.
    std::optional<Content> held;
    qint64 ours = -1;
    // Reads of the clipboard by other programs as our last write went there.
    std::optional<qint64> readsAtWrite;
    int inFlight = 0;
};

State& state()
{
    static State s;
    return s;
}

void settle()
{
    State& s = state();
    if (s.inFlight > 0) --s.inFlight;
    if (s.inFlight == 0) s.held.reset();
}

}  // namespace

void after(int ms, std::function<void()> then)
{
    State& s = state();
    if (!s.schedule) s.schedule = Later::mainQueue();
    auto slot = s.timers.insert(s.timers.end(), nullptr);
    *slot = s.schedule(ms, [slot, then = std::move(then)]() mutable {
        const std::function<void()> run = std::move(then);
        state().timers.erase(slot);
        run();
    });
}

void began()
{
    ++state().busy;
}

void ended()
{
    --state().busy;
}

void keystroke(const App& app, std::function<void(bool)> done)
{
    pressMenuPaste(app.pid, tracked([app, done = std::move(done)](bool pressed) {
        if (pressed) {
            Log::line(QStringLiteral("pressed Edit > Paste"));
            done(true);
            return;
        }
        // A key would land in whatever app has the keyboard, not in this one.
        const auto front = AppRegistry::shared().frontmost();
        if (!front || front->pid != app.pid) {
            Log::line(QStringLiteral("no Paste menu item and %1 not in front: no ⌘V sent, left on the clipboard")
                          .arg(PasterApps::isClaude(app) ? QStringLiteral("Claude")
                                   : app.id.isEmpty() ? QStringLiteral("the app") : app.id));
            done(false);
            return;
        }
        Log::line(QStringLiteral("no Paste menu item, sent ⌘V"));
        KeySynth::shared().paste();
        done(true);
    }));
}

void leaveOnClipboard(const Content& content)
{
    Clipboard::shared().setContent(content);
    Sounds::shared().play(QStringLiteral("Pop"));
    showNotice(kPressToPaste, 3);
}

void showNotice(const QString& text, double seconds)
{
    if (const auto& show = state().notice) show(text, seconds);
}

qint64 write(const Content& content)
{
    Clipboard& clipboard = Clipboard::shared();
    clipboard.setContent(content);
    state().ours = clipboard.changeCount();
    state().readsAtWrite = clipboard.readsByOthers();
    return state().ours;
}

void release()
{
    settle();
}

Content save()
{
    State& s = state();
    Clipboard& clipboard = Clipboard::shared();
    if (!(s.inFlight > 0 && s.held && clipboard.changeCount() == s.ours)) s.held = clipboard.save();
    ++s.inFlight;
    return *s.held;
}

namespace {

// Still our write `count` on the clipboard, and no other program has read it.
bool unread(qint64 count)
{
    const State& s = state();
    Clipboard& clipboard = Clipboard::shared();
    if (count != s.ours || !s.readsAtWrite || clipboard.changeCount() != count) return false;
    return clipboard.readsByOthers() == s.readsAtWrite;
}

void restoreOnceRead(const Content& saved, qint64 ifStill, int waited)
{
    if (waited < kUnreadMs && unread(ifStill)) {
        after(kUnreadPollMs, [saved, ifStill, waited] { restoreOnceRead(saved, ifStill, waited + kUnreadPollMs); });
        return;
    }
    Clipboard& clipboard = Clipboard::shared();
    if (clipboard.changeCount() == ifStill) clipboard.setContent(saved);
    settle();
}

}  // namespace

void restore(const Content& saved, qint64 ifStill)
{
    after(kRestoreMs, [saved, ifStill] { restoreOnceRead(saved, ifStill, 0); });
}

void pressMenuPaste(qint64 pid, std::function<void(bool)> done)
{
    Accessibility::Limits limits;
    limits.depth = kMenuLevels;
    limits.fields = Accessibility::fieldActions;
    Accessibility::shared().read(pid, Accessibility::Start::menuBar, limits,
                                 [done = std::move(done)](const Accessibility::Snapshot& bar) mutable {
        if (bar.isEmpty()) {
            done(false);
            return;
        }
        // Every menu of the bar, in order; a menu's items hang one or two levels below its bar item.
        const auto isPaste = [&bar](int i) {
            const auto key = AccessibilityNames::menuKey(bar.elements[i].keyBinding);
            return key && key->cmdChar == QLatin1String("V") && key->cmdModifiers == 0;
        };
        std::optional<int> found;
        for (int menu : bar.start().children) {
            for (int item : bar.elements[menu].children) {
                if (isPaste(item)) found = item;
                for (int inner : bar.elements[item].children)
                    if (!found && isPaste(inner)) found = inner;
                if (found) break;
            }
            if (found) break;
        }
        if (!found) {
            done(false);
            return;
        }
        Accessibility::shared().press(bar.elements[*found].handle, Accessibility::kDefaultTimeoutMs, std::move(done));
    });
}

void setNotice(std::function<void(const QString&, double)> show)
{
    state().notice = std::move(show);
}

void setSchedule(Later::Schedule schedule)
{
    state().schedule = std::move(schedule);
}

int busyForTesting()
{
    return state().busy;
}

void resetForTesting()
{
    State& s = state();
    s.timers.clear();
    s.schedule = {};
    s.busy = 0;
    s.held.reset();
    s.ours = -1;
    s.readsAtWrite.reset();
    s.inFlight = 0;
}

}  // namespace PasterSteps
