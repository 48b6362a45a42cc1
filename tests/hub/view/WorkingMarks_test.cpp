// A run at work on the mission page: its marks (the working dots and the run's
// clock) move from the one clock of marks, and each step paints only their own
// rectangles: nothing else of the window is drawn again while the run works, and
// no other timer runs (the store's look at its folders, the composer's caret).
#include "agents/FileStamp.h"
#include "app/Clock.h"
#include "hub/HubState.h"
#include "hub/view/HubView.h"
#include "hub/view/InFlightCard.h"
#include "hub/view/MissionPane.h"
#include "hub/view/MissionRunList.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/LiveTimers.h"
#include "teamchat/ChatData.h"
#include "ui/CaretRest.h"
#include "ui/ThinkingDots.h"
#include "ui/ThinkingDotsClock.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every paint event the application delivers to widgets of `window`, by receiver
// and the area asked for, in the window's coordinates.
struct Paints : QObject {
    QWidget* window;
    QList<std::pair<QWidget*, QRegion>> seen;
    explicit Paints(QWidget* w) : window(w) { qApp->installEventFilter(this); }
    ~Paints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || !o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (w->window() != window) return false;
        seen.append({w, static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(window, QPoint(0, 0)))});
        return false;
    }
};

QRegion rectIn(QWidget* window, const QWidget* w)
{
    return QRegion(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
}

// A mission with a batch at work, its page shown in a window of its own.
struct WorkingPage {
    EngineRoot engine;
    ChatData data;
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("s.json")};
    HubState state{&defaults};
    std::unique_ptr<HubView> view;
    InFlightCard* card = nullptr;

    WorkingPage()
    {
        data.mission("mission-x", QJsonObject{{"title", "Morning research"},
                                              {"satellites", QJsonArray{ChatData::satellite("alpha")}}});
        data.run("mission-x", "20260309-030000").report("pull").result("Quiet.").file("batch", "B1").seen();
        data.run("mission-x", "20260309-090000").kind("pull").status("working").satellite("alpha").file("batch", "B2");
        AgentStore& store = data.store();
        state.setSelection(HubSelection::mission("mission-x"));
        view = std::make_unique<HubView>(store, state, People::shared());
        view->resize(1100, 720);
        view->show();
        QApplication::setActiveWindow(view.get());
        if (!QTest::qWaitForWindowExposed(view.get())) return;
        if (MissionPane* page = view->findChild<MissionPane*>())
            card = qobject_cast<InFlightCard*>(page->runList()->entryWidget("B2"));
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

}  // namespace

TEST(WorkingMarks, EachStepPaintsOnlyTheMarksOfTheRunAtWork)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 9), QTime(9, 1, 15), Qt::LocalTime));
    WorkingPage working;
    InFlightCard* card = working.card;
    ASSERT_TRUE(card);
    HubView& view = *working.view;

    // The marks' rectangles: every working dots shown, and the run's clock.
    QRegion marks;
    QList<ThinkingDots*> dots;
    for (ThinkingDots* d : view.findChildren<ThinkingDots*>())
        if (d->isVisible()) {
            dots << d;
            marks += rectIn(&view, d);
        }
    static const QRegularExpression clockText(QStringLiteral("^\\d+:\\d\\d$"));
    for (QLabel* l : card->findChildren<QLabel*>())
        if (l->isVisible() && clockText.match(l->text()).hasMatch()) marks += rectIn(&view, l);
    ASSERT_FALSE(dots.isEmpty());
    ASSERT_TRUE(ThinkingDotsClock::shared().running());

    Paints paints(&view);
    QList<int> frames;
    for (ThinkingDots* d : dots) frames << d->frames();
    const QString before = card->clock("alpha");
    for (int step = 0; step < 8; ++step) {
        if (step % 4 == 0) clock.advance(1);  // a second every four steps
        ThinkingDotsClock::shared().step();
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    EXPECT_NE(card->clock("alpha"), before);  // the clock moved on
    QRegion painted;
    QStringList outside;
    for (const auto& [w, region] : paints.seen) {
        painted += region;
        if (!(region - marks).isEmpty())
            outside << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
    }
    // Each step moves every mark, drawn on screen or painted.
    for (qsizetype i = 0; i < dots.size(); ++i) EXPECT_GE(dots[i]->frames() - frames[i], 8) << i;
    EXPECT_TRUE(outside.isEmpty()) << qPrintable(outside.join(QStringLiteral(", ")));
    EXPECT_TRUE((painted - marks).isEmpty());
}

// While the run works and the user has stopped typing in the mission's chat, the
// one timer left running under the page's half-minute tick of relative times is
// the marks' clock: the store does not look at its folders on a beat, and the
// caret stands still.
TEST(WorkingMarks, WhileARunWorksOnlyTheMarksClockRuns)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 9), QTime(9, 1, 15), Qt::LocalTime));
    // The run's folders written a while ago, as they are seconds into a run.
    FileStamp::setClockForTesting([] { return QDateTime::currentMSecsSinceEpoch() + 10000; });
    LiveTimers live;
    CaretRest caret(qGuiApp);
    caret.setQuietMs(0);
    WorkingPage working;
    ASSERT_TRUE(working.card);
    // The mission's chat open beside the page, as the user types into it.
    working.view->findChild<MissionPane*>()->chatButton()->click();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QList<QPlainTextEdit*> edits;
    for (QPlainTextEdit* e : working.view->findChildren<QPlainTextEdit*>())
        if (e->isVisible()) edits << e;
    ASSERT_FALSE(edits.isEmpty());
    edits.first()->setFocus();
    QTest::keyClick(edits.first(), Qt::Key_H);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(edits.first()->toPlainText(), "h");
    EXPECT_TRUE(ThinkingDotsClock::shared().running());
    // Past the store's second look, which reads a run going once more with its watch in place.
    AgentStore::shared().refresh();

    QList<LiveTimers::Timer> fast;
    for (const LiveTimers::Timer& t : live.timers())
        if (t.intervalMs < 30000) fast << t;
    FileStamp::setClockForTesting({});
    ASSERT_EQ(fast.size(), 1) << qPrintable(LiveTimers::list(fast));
    EXPECT_EQ(fast.first().intervalMs, ThinkingDotsClock::kStepMs) << qPrintable(LiveTimers::list(fast));
}
