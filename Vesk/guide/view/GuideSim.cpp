/*
 * Replays the built-in scenarios through the crossing rule and the corner cases through the
 * bubble's placement, printing PASS or FAIL for each check, and renders the bubble off screen into
 * PNG files. The pictures are made from whatever the shared Guide::state() holds at that moment,
 * so simulate changes the state first and draws after, in a fixed order. Only the checks decide
 * its answer; drawing has no say in it.
 */
#include "guide/view/GuideSim.h"

#include "app/Appearance.h"
#include "base/Time.h"
#include "guide/Guide.h"
#include "guide/GuideGeometry.h"
#include "guide/GuideScenarios.h"
#include "guide/view/GuideBubble.h"
#include "platform/Png.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace GuideSim {
namespace {

namespace S = GuideScenarios;

// Handed out by reference so that setSettleForTesting can replace it; an empty function tests
// false, and settle then really waits.
Settle& settler()
{
    static Settle s;
    return s;
}

void settle(int ms)
{
    if (settler()) return settler()(ms);
    // A nested loop rather than a sleep, so timers and posted events keep running during the wait.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void print(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
}

QString result(std::optional<int> id)
{
    return id ? QStringLiteral("step ") + QString::number(*id) : QStringLiteral("nothing");
}

void draw(const QString& out, const QString& name, int settleMs)
{
    // Leaving here skips the rendering as well, and with it the settle time.
    if (!QDir(out).exists()) return;
    writePicture(bubblePicture(settleMs), QDir(out).filePath(QStringLiteral("sim-") + name + QStringLiteral(".png")));
}

GuideStep bare(int id, const QString& say, std::optional<QRectF> target)
{
    // S::step is handed an empty rectangle for a missing target, then the optional itself
    // overwrites it, so "no target" stays apart from "an empty target".
    GuideStep s = S::step(id, say, target.value_or(QRectF()));
    s.target = target;
    return s;
}

}  // namespace

void setSettleForTesting(Settle settle)
{
    settler() = std::move(settle);
}

QImage bubblePicture(int settleMs)
{
    // A borderless window of the bubble's size that never shows on screen.
    QWidget frame;
    frame.setWindowFlags(Qt::FramelessWindowHint);
    frame.setAttribute(Qt::WA_TranslucentBackground);
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.setPalette(Appearance::palette(true));
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* view = new GuideBubble(&Guide::state(), &frame);
    layout->addWidget(view);
    view->rebuild();  // with the dark palette
    frame.show();
    // Layout requests are posted, not run at once. Delivering them here sizes the frame before the
    // wait, and the second round takes in what changed during it.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    settle(settleMs);
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    frame.adjustSize();
    const QSize size = frame.size();
    if (size.isEmpty()) return {};
    // Twice the pixels at a ratio of 2: a 300 by 100 bubble gives a 600 by 200 image, while
    // painting still counts in 300 by 100.
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground the frame's own background stays out, so what the bubble does
    // not cover remains transparent.
    frame.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool writePicture(const QImage& image, const QString& path)
{
    // A null or unencodable image is turned down before the file is opened, because Truncate would
    // already have emptied an earlier picture.
    if (image.isNull()) return false;
    const QByteArray png = Png::encode(image);
    if (png.isEmpty()) return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(png) == png.size();
}

bool simulate(const QString& out)
{
    bool all = true;
    const QList<S::Scenario>& scenarios = S::scenarios();
    for (qsizetype n = 0; n < scenarios.size(); ++n) {
        const S::Scenario& scenario = scenarios[n];
        print(QStringLiteral("== ") + scenario.title + QStringLiteral(": ") + S::stepsLine(scenario.steps));
        QList<GuideStep> steps = scenario.steps;
        // The first scenario alone also drives the shared state, for its pictures; the others run
        // on their local steps.
        if (n == 0) {
            Guide::resetState();
            GuideState& s = Guide::state();
            s.setGoal(QStringLiteral("search onion ring recipe"));
            s.setPhase(GuideState::Phase::showing);
            s.setSteps(steps);
        }
        int number = 0;
        for (const S::Act& act : scenario.acts) {
            // The done marks set below carry over, so each act is judged against the steps crossed
            // before it. Two empty optionals compare equal, so an act expected to cross nothing
            // passes when nothing is crossed.
            const auto got = Guide::crossing(steps, act.act);
            for (GuideStep& s : steps)
                if (got && s.id == *got) s.done = true;
            const bool pass = got == act.expected;
            all = all && pass;
            print(QStringLiteral("  ") + (pass ? QStringLiteral("PASS") : QStringLiteral("FAIL")) + QLatin1Char(' ') + act.label
                  + QStringLiteral(" \u2192 ") + result(got)
                  + (pass ? QString() : QStringLiteral(" (wanted ") + result(act.expected) + QLatin1Char(')')));
            // The marks are made on the local list, so the state is given it again before each
            // picture; the first act yields "sim-1.png".
            if (n == 0) {
                Guide::state().setSteps(steps);
                draw(out, QString::number(++number), 200);
            }
        }
    }
    for (const S::Corner& corner : S::corners()) {
        const QPointF p = GuideGeometry::spot(S::panel, S::area, corner.avoid);
        const QString word = S::placeWord(p, S::panel, S::area);
        const bool pass = word == corner.expected;
        all = all && pass;
        print(QStringLiteral("  ") + (pass ? QStringLiteral("PASS") : QStringLiteral("FAIL")) + QStringLiteral(" panel with ")
              + corner.title + QStringLiteral(" \u2192 ") + word
              + (pass ? QString() : QStringLiteral(" (wanted ") + corner.expected + QLatin1Char(')')));
    }

    // Each picture builds on the state left by the one before: "pill" keeps the two steps just
    // set, and "thinking" has to undo the minimizing first.
    GuideState& s = Guide::state();
    s.setSteps({bare(1, QStringLiteral("Click the address bar"), std::nullopt),
                bare(2, QStringLiteral("Type: shop address, then press Enter"), std::nullopt)});
    draw(out, QStringLiteral("noring"), 300);
    s.setSteps({bare(3, QStringLiteral("Type: running shoes in the search box"), S::box),
                bare(4, QStringLiteral("Press Return to search"), S::box)});
    s.setMinimized(true);
    draw(out, QStringLiteral("pill"), 300);
    s.setMinimized(false);
    s.setPhase(GuideState::Phase::looking);
    s.setSay(QStringLiteral("Thinking"));
    s.setSince(Time::now().addMSecs(-2200));
    draw(out, QStringLiteral("thinking"), 300);
    s.setMinimized(true);
    draw(out, QStringLiteral("pill-thinking"), 300);

    print(all ? QStringLiteral("all passed") : QStringLiteral("SOME FAILED"));
    return all;
}

}  // namespace GuideSim
