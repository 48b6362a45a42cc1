/*
 * Takes a guide from a typed goal to steps on the screen. begin() leads to look(), which reads the
 * controls of the app being guided; ask() then hides our windows, takes a picture and sends both
 * to the agent, and check() turns the run's answer into steps. Much of this happens in callbacks,
 * which share one Session per owner and carry the generation they began with; close() raises it,
 * so late ones drop out. The windows are told to show themselves without being handed the state,
 * so the state is set before they are called.
 */
#include "guide/Guide.h"

#include "agents/WarmAgent.h"
#include "app/AppName.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Time.h"
#include "paste/ClaudeAppSettings.h"
#include "guide/GuideAnswer.h"
#include "guide/GuideFollow.h"
#include "guide/GuideRead.h"
#include "guide/GuideScreen.h"
#include "guide/GuideTexts.h"
#include "platform/Defaults.h"
#include "voice/Voice.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <tuple>

namespace Guide {

namespace {

// The guide's shared statics, one set per owner so a test starts afresh.
struct Session {
    std::unique_ptr<GuideState> state = std::make_unique<GuideState>();
    // The numbers in an answer refer to this list, so it has to stay the one sent with the
    // question.
    GuideControls controls;
    QHash<int, Accessibility::Handle> elements;
    std::optional<qint64> asked;  // ms since the epoch
    std::optional<AppRegistry::App> lastApp;
    std::optional<LookedAt> lookedAt;
    Windows windows;
    Later::Schedule schedule = Later::mainQueue();
    std::unique_ptr<QObject> watching;  // the front-app observer's context
    std::unique_ptr<QObject> pending;   // the picture's delay
    std::shared_ptr<std::function<void()>> hidden;  // brings our windows back after the picture
    // Moves on at every start and close: what was asked for an earlier guide is dropped.
    quint64 generation = 0;
};

Session& session()
{
    return Owner::current().get<Session>([] { return new Session; });
}

void call(const std::function<void()>& f)
{
    if (f) f();
}

QString ms(qint64 since)
{
    return QString::number(Time::nowMs() - since) + QStringLiteral("ms");
}

void fail(const QString& say)
{
    GuideState& s = state();
    s.setSay(say);
    s.setPhase(GuideState::Phase::failed);
    showBubble();
}

void speak(const QString& text, const QString& id)
{
    Session& g = session();
    if (g.windows.speak) g.windows.speak(text, id);
    else Voice::shared().speak(text, id);
}

void ask(bool first, const std::optional<QString>& note, bool changed, const QRectF& window, const GuideControls& found)
{
    Session& g = session();
    GuideState& s = state();
    g.controls = found;
    const QRectF screen = GuideScreen::screenRect(window);
    const QString context = GuideTexts::describe(window, screen, found, s.appName);
    const QString request = GuideTexts::request(first, note, changed, s.goal());
    Log::line(QStringLiteral("guide: looking, ") + QString::number(found.size()) + QStringLiteral(" controls in ") + s.appName);

    // Out of the picture while it is taken.
    auto hidden = std::make_shared<std::function<void()>>(g.windows.hideOurWindows ? g.windows.hideOurWindows()
                                                                                   : std::function<void()>());
    // Whoever takes this handle first brings the windows back, the picture's callback or close();
    // the other then finds it gone and leaves them alone.
    g.hidden = hidden;
    const qint64 t1 = Time::nowMs();
    const quint64 generation = g.generation;
    // The delay lasts as long as its handle, which close() drops to cancel it. The callbacks look
    // up session() and state() afresh, since a new guide may have replaced the state by the time
    // they run.
    g.pending = g.schedule(pictureDelayMs, [=] {
        GuideScreen::capture(screen, [=](const std::optional<QByteArray>& png) {
            Session& g = session();
            if (g.hidden == hidden) {
                g.hidden.reset();
                call(*hidden);
            }
            if (g.generation != generation) return;
            Log::line(QStringLiteral("guide: picture in ") + ms(t1));
            GuideState& s = state();
            s.setSay(GuideTexts::thinking);
            showBubble();
            const qint64 t2 = Time::nowMs();
            g.asked = t2;
            std::optional<QString> follow;
            // A later look continues the conversation of the run before it; a first one has none
            // to continue.
            if (!first) follow = s.runID;
            WarmAgent::start(WarmAgent::guide(), request, png, context, follow, [=](const std::optional<QString>& runId) {
                Session& g = session();
                if (g.generation != generation) return;
                Log::line(QStringLiteral("guide: claude started in ") + ms(t2));
                if (!runId) return fail(GuideTexts::notStarted(AppName::shown()));
                state().runID = runId;
                const QString id = *runId;
                RunState::watch(QStringLiteral("guide"), id, [=](const RunState& run) {
                    const GuideState& s = state();
                    // check() always moves the phase off looking, so a further report of a run
                    // already answered stops here, as does one whose run id is no longer the
                    // current one.
                    if (session().generation != generation || s.runID != id || s.phase() != GuideState::Phase::looking) return;
                    check(run);
                });
            });
        });
    });
}

// Looks each target up by number among the controls sent with the question. A number not found
// there leaves the step without frame or element, but the step is still listed. Ids go on from the
// state's count: at 2, three steps become 3, 4 and 5. They must rise in list order, since
// crossing() compares them to tell which step is earlier.
QList<GuideStep> stepsFrom(const GuideAnswer& answer)
{
    Session& g = session();
    GuideState& s = state();
    QList<GuideStep> steps;
    for (const GuideAnswer::Step& triple : answer.steps) {
        GuideStep step;
        step.id = ++s.count;
        step.say = triple.say;
        std::optional<GuideControl> control;
        if (triple.target)
            for (const GuideControl& c : g.controls)
                if (c.n == *triple.target) {
                    control = c;
                    break;
                }
        std::tie(step.kind, step.thenEnter) = GuideStep::kindOf(triple.say, triple.kind);
        if (control) {
            if (control->element) g.elements.insert(step.id, *control->element);
            step.target = control->frame;
            step.role = control->role;
            step.control = control->n;
        }
        steps << step;
    }
    return steps;
}

}  // namespace

void setWindows(Windows windows)
{
    session().windows = std::move(windows);
}

GuideState& state()
{
    return *session().state;
}

const GuideControls& controls()
{
    return session().controls;
}

const QHash<int, Accessibility::Handle>& elements()
{
    return session().elements;
}

std::optional<LookedAt> lookedAt()
{
    return session().lookedAt;
}

void forgetLookedAt()
{
    session().lookedAt.reset();
}

std::unique_ptr<QObject> later(int ms, std::function<void()> then)
{
    return session().schedule(ms, std::move(then));
}

void setScheduleForTesting(Later::Schedule schedule)
{
    session().schedule = schedule ? std::move(schedule) : Later::mainQueue();
}

void showBubble() { call(session().windows.showBubble); }
void showRings() { call(session().windows.showRings); }
void clearRings() { call(session().windows.clearRings); }
void startFollowing() { call(session().windows.startFollowing); }
void stopWatching() { call(session().windows.stopWatching); }
void watchForYou() { call(session().windows.watchForYou); }

std::optional<AppRegistry::App> frontApp()
{
    AppRegistry& apps = AppRegistry::shared();
    const auto front = apps.frontmost();
    if (!front) return std::nullopt;
    if (front->pid != QCoreApplication::applicationPid()) return front;
    const auto last = session().lastApp;
    if (last && apps.isRunning(last->pid)) return last;
    return std::nullopt;
}

void keepGuidedApp()
{
    if (const auto app = frontApp()) session().lastApp = app;
}

void watcher()
{
    Session& g = session();
    if (g.watching) return;
    g.watching = std::make_unique<QObject>();
    AppRegistry& apps = AppRegistry::shared();
    QObject::connect(&apps, &AppRegistry::frontmostChanged, g.watching.get(), [&apps] {
        const auto front = apps.frontmost();
        // Our own program coming to the front leaves the kept app as it was, so frontApp() still
        // has one to fall back on.
        if (front && front->pid != QCoreApplication::applicationPid()) session().lastApp = front;
    });
}

void resetState()
{
    Session& g = session();
    // The panels may still hold the old state until they go.
    g.state.release()->deleteLater();
    g.state = std::make_unique<GuideState>();
}

// The order matters. close() comes first because it stops the agent, which prepare() then readies
// again. The app in front is noted before the ask panel opens, as the panel may bring this program
// to the front. The state is replaced and named before the panel shows it.
void start()
{
    close();
    WarmAgent::guide().prepare(std::nullopt);
    const auto app = frontApp();
    keepGuidedApp();
    Session& g = session();
    resetState();
    g.state->appName = app && !app->name.isEmpty() ? app->name : GuideTexts::thisApp;
    call(g.windows.showAskPanel);
    Log::line(QStringLiteral("guide: open for ") + g.state->appName);
}

void begin()
{
    // A blank goal returns before the panel is hidden, so the user can go on typing.
    if (state().goal().trimmed().isEmpty()) return;
    call(session().windows.hideAskPanel);
    look(true, std::nullopt, false);
}

// Clears the last answer away, then reads in two stages, the app first and then what is around it,
// before ask() takes over. The phase is set to looking up front because the later callbacks go on
// only while it holds. The generation is noted but not raised: another look belongs to the same
// guide.
void look(bool first, const std::optional<QString>& note, bool changed)
{
    Session& g = session();
    call(g.windows.stopFollowing);
    GuideFollow::forgetClick();
    g.elements.clear();
    stopWatching();
    clearRings();

    GuideState& s = state();
    s.setSteps({});
    s.setAfter({});
    s.setPhase(GuideState::Phase::looking);
    s.setSay(GuideTexts::reading);
    s.setSince(Time::now());
    s.placed.reset();
    showBubble();

    const auto app = frontApp();
    if (!app) return fail(GuideTexts::noApp);
    if (!app->name.isEmpty()) s.appName = app->name;
    const qint64 pid = app->pid;
    const QList<QRectF> own = GuideScreen::ourFrames();
    const QRectF shown = GuideScreen::shownArea();
    const qint64 t0 = Time::nowMs();
    const quint64 generation = g.generation;

    GuideRead::read(pid, own, [=](const GuideRead::Result& result) {
        if (session().generation != generation) return;
        GuideRead::aroundScreen(int(result.controls.size()), shown, [=](const GuideControls& around) {
            Session& g = session();
            if (g.generation != generation) return;
            const GuideControls found = result.controls + around;
            Log::line(QStringLiteral("guide: read ") + QString::number(found.size()) + QStringLiteral(" controls in ") + ms(t0));
            if (state().phase() != GuideState::Phase::looking) return;
            // No window, or one no wider than the limit of 10, counts as nothing to look at: 10
            // fails, 11 passes.
            if (result.window && result.window->width() > narrowest) {
                g.lookedAt = LookedAt{pid, GuideScreen::windowTitle(pid)};
                ask(first, note, changed, *result.window, found);
                return;
            }
            fail(GuideTexts::noWindow(AppName::shown(), state().appName));
        });
    });
}

void check(const RunState& run)
{
    Session& g = session();
    GuideState& s = state();
    if (g.asked) Log::line(QStringLiteral("guide: answer in ") + ms(*g.asked));
    // The next question goes to a process already resuming this conversation.
    WarmAgent::guide().prepare(run.session);

    // An answer counts only when the run is done, has a result and the result parses. Otherwise
    // the run's own error is shown, or a general text when it has none.
    const auto answer = run.status == QLatin1String("done") && run.result ? GuideAnswer::parse(*run.result) : std::nullopt;
    if (!answer) {
        fail(run.error.value_or(GuideTexts::noAnswer));
        return;
    }
    const QList<GuideStep> steps = stepsFrom(*answer);
    s.setSteps(steps);
    s.setAfter(answer->after);
    s.last = answer->done;
    // Steps win over done: an answer with both is shown as steps, and s.last keeps the flag.
    // Without steps the bubble gets the closing text, else a stock one, and the flag decides
    // between done and failed.
    if (!steps.isEmpty()) {
        s.setPhase(GuideState::Phase::showing);
    } else {
        s.setSay(!answer->after.isEmpty() ? answer->after : answer->done ? GuideTexts::doneText : GuideTexts::noSteps);
        s.setPhase(answer->done ? GuideState::Phase::done : GuideState::Phase::failed);
    }
    int onScreen = 0;
    // Adds 1 for a step with a frame and 0 for one without: three steps, two of them found, log 2
    // on screen.
    for (const GuideStep& step : steps) onScreen += step.target.has_value();
    Log::line(QStringLiteral("guide: ") + QString::number(steps.size()) + QStringLiteral(" step(s), ") + QString::number(onScreen)
              + QStringLiteral(" on screen") + (answer->done ? QStringLiteral(", done") : QString()));
    showRings();
    // The old monitor goes first, so none is left running when the phase is not showing.
    stopWatching();
    if (s.phase() == GuideState::Phase::showing) watchForYou();
    startFollowing();
    showBubble();

    if (!Defaults::shared().get(ClaudeAppSettings::askWithVoice)) return;
    QStringList says;
    for (const GuideStep& step : steps) says << step.say;
    // The steps "Open File" and "Choose Save" are read as "Open File. Choose Save"; without steps
    // the bubble's own text is read.
    const QString text = s.phase() == GuideState::Phase::showing ? says.join(QStringLiteral(". ")) : s.say();
    speak(text, s.runID.value_or(QStringLiteral("guide")));
}

void tell()
{
    GuideState& s = state();
    const QString more = s.more().trimmed();
    if (more.isEmpty()) return;
    s.setMore({});
    s.setMoreOpen(false);
    Log::line(QStringLiteral("guide: told more"));
    // Without a run id there is no conversation to continue, so the correction goes out as a first
    // look.
    look(!s.runID.has_value(), more, false);
}

// The generation goes up before anything else, so this guide's callbacks still to come drop out.
// Windows hidden for the picture come back before the ask panel and the bubble are closed; the
// other way round, their return could show those again. Emptying g.hidden keeps the picture's
// callback from repeating it. The state stays as it is until resetState() replaces it.
void close()
{
    Session& g = session();
    ++g.generation;
    g.pending.reset();
    if (const auto hidden = std::exchange(g.hidden, {})) call(*hidden);
    WarmAgent::guide().stop();
    stopWatching();
    call(g.windows.stopFollowing);
    GuideFollow::forgetClick();
    call(g.windows.hideAskPanel);
    call(g.windows.closeBubble);
    clearRings();
}

}  // namespace Guide
