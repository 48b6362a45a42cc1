/*
 * Runs one guide question from start to end as a chain of blocking steps: find the app, read its
 * controls, save a picture and a description, start the engine, poll for its answer, then draw the
 * steps. The control list ties the two halves together: it goes into the description, and the
 * answer's targets are looked up in that same list. The steps are also stored in the shared guide
 * state before the bubble pictures are made. Each early return follows a printed line.
 */
#include "guide/view/GuideCheck.h"

#include "agents/AgentStore.h"
#include "agents/Vesk.h"
#include "app/Flavor.h"
#include "base/Time.h"
#include "guide/Guide.h"
#include "guide/GuideAnswer.h"
#include "guide/GuideRead.h"
#include "guide/GuideScreen.h"
#include "guide/GuideTexts.h"
#include "guide/view/GuideSim.h"
#include "guide/view/RingView.h"
#include "platform/AppRegistry.h"
#include "platform/ScreenGrab.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <tuple>
#include <unistd.h>

namespace GuideCheck {
namespace {

void print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
}

QString ms(const QElapsedTimer& t)
{
    return QString::number(t.elapsed()) + QStringLiteral("ms");
}

// Runs the event loop until `done` is set (the answers come on the main thread).
template <class T>
T wait(std::function<void(std::function<void(const T&)>)> start)
{
    // Stays empty until the callback runs, which is how an answer given inside start() itself is
    // noticed.
    std::optional<T> got;
    QEventLoop loop;
    // The callback holds references to these locals, so it must not be called again after wait()
    // has returned.
    start([&](const T& value) {
        got = value;
        loop.quit();
    });
    // A quit() before exec() has no effect, so entering the loop with the answer already there
    // would block for good.
    if (!got) loop.exec();
    return *got;
}

// On the guide's schedule, so a test's fake clock moves it on.
void pause(int ms)
{
    // The callback has to come from the running loop; a quit made inside later() itself would be
    // lost.
    QEventLoop loop;
    const auto handle = Guide::later(ms, [&loop] { loop.quit(); });
    loop.exec();
}

// The two files show the user's screen and what is on it: private, and gone
// whichever way the run ends.
struct Private {
    QString path;
    explicit Private(const QString& ext)
        : path(QDir::tempPath() + QStringLiteral("/vesk-guide-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
               + ext)
    {
        // O_EXCL refuses a name that already exists, and the file starts empty with owner-only
        // mode before any content is written. Only the path is needed later, so the descriptor is
        // closed at once.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    ~Private() { QFile::remove(path); }
    // A copy would remove the file in its destructor while the other object still needed it.
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;
};

// Turns "a.png" into "a-steps.png". A name without ".png" comes back unchanged, so the caller's
// path needs one for the bubble pictures to get their own files.
QString replaced(QString out, const QString& with)
{
    return out.replace(QStringLiteral(".png"), with);
}

void drawRings(const QString& shot, const QRectF& screen, const QList<GuideStep>& steps, const QString& out)
{
    const QImage picture(shot);
    if (picture.isNull() || screen.width() <= 0) return;
    // Picture pixels per screen unit: 2880 pixels over a width of 1440 give 2. A target at x 110
    // on a screen starting at 100 then lands at 20, and the margin moves the ring's left edge to
    // 12.
    const double s = picture.width() / screen.width();
    QImage image(picture.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(image.rect(), picture);
    QList<QRectF> seen, rings;
    QList<const GuideStep*> ringed;
    QList<bool> asked;
    for (const GuideStep& step : steps) {
        if (!step.target) continue;
        const QRectF t = *step.target;
        rings << QRectF((t.x() - screen.x()) * s, (t.y() - screen.y()) * s, t.width() * s, t.height() * s)
                     .adjusted(-4 * s, -3 * s, 4 * s, 3 * s);
        // True when an earlier step has exactly the same target. It must be tested before the
        // target is added to the list, or it would be true for every step.
        asked << seen.contains(t);
        seen << t;
        ringed << &step;
    }
    QList<int> numbers;
    for (const GuideStep* step : std::as_const(ringed)) numbers << step->id;
    RingView::paintAll(p, rings, RingView::badgeSides(rings, asked, s), numbers, s);
    p.end();
    GuideSim::writePicture(image, out);
}

}  // namespace

void check(const QString& bundle, const QString& goal, const QString& out)
{
    std::optional<AppRegistry::App> app;
    for (const AppRegistry::App& a : AppRegistry::shared().running())
        if (a.id == bundle) {
            app = a;
            break;
        }
    const auto root = Vesk::root();
    if (!app || !root) return print(QStringLiteral("not running: ") + bundle);

    Guide::resetState();
    GuideState& state = Guide::state();
    state.setGoal(goal);
    state.appName = !app->name.isEmpty() ? app->name : bundle;

    QElapsedTimer t;
    t.start();
    AgentStore& store = AgentStore::shared();
    print(QStringLiteral("timing: agent store first use ") + ms(t));
    t.restart();
    store.refresh();
    print(QStringLiteral("timing: agent store refresh ") + ms(t));
    t.restart();
    const GuideRead::Result read = wait<GuideRead::Result>([&](auto done) { GuideRead::read(app->pid, {}, done); });
    print(QStringLiteral("timing: read ") + QString::number(read.controls.size()) + QStringLiteral(" controls ") + ms(t));
    t.restart();
    const QRectF shown = GuideScreen::shownArea();
    // Only timed; the result is dropped and read again below, once the window's control count is
    // known.
    wait<GuideControls>([&](auto done) { GuideRead::aroundScreen(0, shown, done); });
    print(QStringLiteral("timing: Dock and menu bar ") + ms(t));
    if (!read.window) return print(QStringLiteral("no window in ") + state.appName);

    // The lookup by number further down takes the first match, so numbers have to differ between
    // the window's controls and these.
    const GuideControls controls = read.controls + wait<GuideControls>([&](auto done) {
                                       GuideRead::aroundScreen(int(read.controls.size()), GuideScreen::shownArea(), done);
                                   });
    const QRectF screen = GuideScreen::screenRect(*read.window);
    // Both files must outlive the engine run, and the picture is read once more by drawRings; they
    // are removed on every return from here on.
    const Private png(QStringLiteral(".png"));
    const Private md(QStringLiteral(".md"));

    wait<ScreenGrab::Result>([&](auto done) { ScreenGrab::shared().grab(GuideScreen::wholePoints(screen), png.path, done); });
    {
        // The inner scope closes the file, so its buffered text is written out before the engine
        // starts.
        QFile file(md.path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(GuideTexts::describe(*read.window, screen, controls, state.appName).toUtf8());
    }

    QProcess engine;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), Vesk::path());
    engine.setProcessEnvironment(env);
    // Errors go straight to this program's own error stream, leaving only standard output to be
    // searched for the run's id.
    engine.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    engine.start(*root + QStringLiteral("/bin/vesk"), {QStringLiteral("run"), QStringLiteral("guide"), QStringLiteral("Goal: ") + goal,
                                                      QStringLiteral("--image"), png.path, QStringLiteral("--context"), md.path});
    if (engine.waitForStarted(-1)) engine.waitForFinished(-1);
    const QByteArray bytes = engine.readAllStandardOutput();
    QString said = QString::fromUtf8(bytes);
    // Invalid bytes are replaced in decoding, so the text no longer matches what was read; such
    // output is dropped whole.
    if (said.toUtf8() != bytes) said.clear();
    const QString word = said.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).value(0);
    // The id is the last path part of the first word: "runs/abc/ ok" gives "abc". The test for a
    // first part keeps last() off an empty list, as with "/".
    const QString runId = word.split(QLatin1Char('/'), Qt::SkipEmptyParts).value(0).isEmpty()
                              ? QString()
                              : word.split(QLatin1Char('/'), Qt::SkipEmptyParts).last();
    if (runId.isEmpty()) return print(QStringLiteral("vesk run said: ") + said);

    const QString folder = Flavor::data() + QStringLiteral("/agents/guide/runs/") + runId;
    const QDateTime noted = Time::now();
    std::optional<QString> result;
    while (noted.msecsTo(Time::now()) < waitLimitMs) {
        QFile status(folder + QStringLiteral("/status"));
        // A status file that can't be opened yet counts as still working. Any text but "working"
        // ends the wait, with or without a readable result.
        if (status.open(QIODevice::ReadOnly)) {
            const QString now = QString::fromUtf8(status.readAll()).trimmed();
            if (now != QLatin1String("working")) {
                QFile file(folder + QStringLiteral("/result.md"));
                if (file.open(QIODevice::ReadOnly)) result = QString::fromUtf8(file.readAll());
                break;
            }
        }
        pause(pollMs);
    }
    print(QStringLiteral("guide answered in ") + QString::number(noted.secsTo(Time::now())) + QStringLiteral("s: ")
          + result.value_or(QStringLiteral("nothing")));
    const auto answer = result ? GuideAnswer::parse(*result) : std::nullopt;
    if (!answer) return;

    QList<GuideStep> steps;
    for (qsizetype i = 0; i < answer->steps.size(); ++i) {
        const GuideAnswer::Step& triple = answer->steps[i];
        GuideStep step;
        step.id = int(i + 1);
        step.say = triple.say;
        // A number that matches no control leaves the target unset: the step is still printed,
        // marked as not on screen, but gets no ring.
        if (triple.target)
            for (const GuideControl& c : controls)
                if (c.n == *triple.target) {
                    step.target = c.frame;
                    step.role = c.role;
                    break;
                }
        std::tie(step.kind, step.thenEnter) = GuideStep::kindOf(triple.say, triple.kind);
        steps << step;
    }
    state.setSteps(steps);
    state.setAfter(answer->after);
    state.last = answer->done;
    state.setPhase(steps.isEmpty() ? GuideState::Phase::done : GuideState::Phase::showing);
    state.setSay(answer->after);
    for (const GuideStep& step : steps)
        print(QString::number(step.id) + QStringLiteral(". ") + step.say + (step.target ? QString() : QStringLiteral(" (not on screen)")));

    drawRings(png.path, screen, steps, out);
    // Made before the more field is opened below, so the two pictures show different states.
    GuideSim::writePicture(GuideSim::bubblePicture(500), replaced(out, QStringLiteral("-steps.png")));
    state.setMoreOpen(true);
    state.setMore(QStringLiteral("Not quite, I meant the app icons in the Dock"));
    GuideSim::writePicture(GuideSim::bubblePicture(600), replaced(out, QStringLiteral("-more.png")));
}

}  // namespace GuideCheck
