// The zoomable canvas of the fleet charts: the fitted scale, the buttons, the
// pinch and Ctrl + wheel, each chart's own stored zoom, drawn offscreen.
#include "fleet/view/Zoomable.h"

#include "app/Appearance.h"
#include "fleet/ZoomLive.h"
#include "fleet/ZoomScale.h"
#include "platform/Defaults.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// In the 748 × 540 room used below the width decides the fit: 740 / 960 is about 0.771, while the
// height would allow more than 0.78.
const QSizeF chart(960, 680);

// A stand-in chart: a frame, a grid of boxes and a label, so a scaled drawing shows.
class Chart : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(245, 247, 250));
        p.setPen(QPen(QColor(60, 90, 160), 4));
        p.drawRect(rect().adjusted(2, 2, -2, -2));
        // The last box starts at 60 + 4 × 180 = 780 and ends at 920, inside the 960 wide chart.
        for (int i = 0; i < 5; ++i) {
            const QRect box(60 + i * 180, 280, 140, 90);
            p.fillRect(box, QColor(90, 160, 220));
            p.drawText(box, Qt::AlignCenter, QString("agent %1").arg(i + 1));
        }
        QFont f = p.font();
        f.setPointSize(28);
        p.setFont(f);
        p.drawText(QRect(0, 60, width(), 80), Qt::AlignCenter, "960 × 680");
    }
};

// The member order matters: the settings file lies in the temporary folder and the view works on
// the settings, so they are built in that order and destroyed in reverse.
struct Canvas {
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("settings.json")};
    Zoomable view;

    explicit Canvas(const QSize& room, const SettingKey<double>& key = ZoomScale::radialKey)
        : view(chart, defaults, key, new Chart)
    {
        // The widget goes through a normal show and layout without appearing on a screen. The
        // events are processed before a test reads the scale, since the fit depends on the size
        // the canvas ends up with.
        view.setAttribute(Qt::WA_DontShowOnScreen, true);
        view.resize(room);
        view.show();
        QApplication::processEvents();
    }
    // Gives -1 when nothing is stored, which keeps that case apart from a stored 0, the value that
    // means "fit".
    double stored(const SettingKey<double>& key = ZoomScale::radialKey) const
    {
        return defaults.stored(key).value_or(-1);
    }
};

}  // namespace

TEST(ZoomScale, FittedScaleAndSteps)
{
    // A stored zoom of 0 asks for the fitted scale, taken from the room less 8 points of width:
    // 748 - 8 = 740.
    EXPECT_NEAR(ZoomScale::base(0, chart, {748, 540}), 740.0 / 960, 1e-9);
    EXPECT_EQ(ZoomScale::base(0, chart, {2000, 1500}), 1);  // fitting never enlarges
    // A stored zoom other than 0 is used as it stands, whatever the room.
    EXPECT_EQ(ZoomScale::base(1.5, chart, {748, 540}), 1.5);
    // A step multiplies by 0.8 or 1.25 and the result is held between 0.25 and 3. From 0.3 a step
    // out would give 0.24 and stops at 0.25; from 2.8 a step in would give 3.5 and stops at 3. A
    // finished pinch obeys the same two ends.
    struct Case {
        const char* what;
        double got, want;
    } cases[] = {
        {"zoom out", ZoomScale::zoomOut(1), 0.8},
        {"zoom out at 0.3", ZoomScale::zoomOut(0.3), 0.25},
        {"zoom out at 0.25", ZoomScale::zoomOut(0.25), 0.25},
        {"zoom in at 2.8", ZoomScale::zoomIn(2.8), 3},
        {"pinch to 10", ZoomScale::pinched(1, 10), 3},
        {"pinch to 0.1", ZoomScale::pinched(1, 0.1), 0.25},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(ZoomScale::percent(0.7708), "77%");
    // Percentages are rounded, not cut: 99.5 becomes 100.
    EXPECT_EQ(ZoomScale::percent(0.995), "100%");
}

TEST(Zoomable, FitsThenZoomsInAndFitsAgain)
{
    Canvas c({748, 540});
    EXPECT_EQ(c.view.percentLabel()->text(), "77%");
    EXPECT_EQ(c.view.fitButton()->text(), "Fitted");
    EXPECT_FALSE(c.view.fitButton()->isEnabled());
    EXPECT_EQ(c.view.zoomOutButton()->toolTip(), "Zoom out");
    EXPECT_EQ(c.view.zoomInButton()->toolTip(), "Zoom in");
    EXPECT_EQ(c.view.fitButton()->toolTip(), "Shrink the whole diagram to the window");
    // m11 is the horizontal scale of the view's transform, so this checks the drawing itself and
    // not just the label.
    EXPECT_NEAR(c.view.canvas()->transform().m11(), 740.0 / 960, 1e-9);
    Render::save(Render::grab(&c.view, {748, 540}), "Zoomable-77");
    // The palette belongs to the whole application, so it is put back after the dark picture to
    // keep it out of later tests.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Appearance::palette(true));
    Render::save(Render::grab(&c.view, {748, 540}), "Zoomable-77-dark");
    QApplication::setPalette(before);

    // With no zoom stored, the step starts from the scale on show: 0.7708 × 1.25 = 0.9635. That
    // makes the chart about 925 × 655, more than the room both ways.
    c.view.zoomInButton()->click();
    EXPECT_NEAR(c.stored(), 740.0 / 960 * 1.25, 1e-9);  // about 0.96
    EXPECT_EQ(c.view.percentLabel()->text(), "96%");
    EXPECT_EQ(c.view.fitButton()->text(), "Fit");
    EXPECT_TRUE(c.view.fitButton()->isEnabled());
    // Larger than the room now: it scrolls.
    EXPECT_GT(c.view.canvas()->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(c.view.canvas()->verticalScrollBar()->maximum(), 0);

    c.view.fitButton()->click();
    // Fitting stores 0 and not the scale of the moment, so the chart can follow a later change of
    // the room.
    EXPECT_EQ(c.stored(), 0);
    EXPECT_EQ(c.view.fitButton()->text(), "Fitted");
    EXPECT_FALSE(c.view.fitButton()->isEnabled());
    EXPECT_EQ(c.view.percentLabel()->text(), "77%");
}

TEST(Zoomable, StepsStopAtTheEnds)
{
    Canvas c({748, 540});
    // The setting is changed behind the view's back, and the click must start from the new value
    // and not from a remembered one.
    c.defaults.set(ZoomScale::radialKey, 0.3);
    c.view.zoomOutButton()->click();
    EXPECT_DOUBLE_EQ(c.stored(), 0.25);
    // A second step at the end leaves the value alone: 0.25 × 0.8 = 0.2 is raised to 0.25 again.
    c.view.zoomOutButton()->click();
    EXPECT_DOUBLE_EQ(c.stored(), 0.25);
    EXPECT_EQ(c.view.percentLabel()->text(), "25%");
    c.defaults.set(ZoomScale::radialKey, 2.8);
    c.view.zoomInButton()->click();
    EXPECT_DOUBLE_EQ(c.stored(), 3);
    EXPECT_EQ(c.view.percentLabel()->text(), "300%");
}

TEST(Zoomable, ASmallChartSitsCentredAtTheTop)
{
    Canvas c({2000, 1500});
    EXPECT_EQ(c.view.percentLabel()->text(), "100%");
    const QPoint corner = c.view.canvas()->mapFromScene(QPointF(0, 0));
    // The spare width is split evenly on both sides. One pixel of tolerance covers the rounding to
    // whole view coordinates.
    EXPECT_NEAR(corner.x(), (c.view.canvas()->viewport()->width() - 960) / 2, 1);
    EXPECT_EQ(corner.y(), 0);
    EXPECT_EQ(c.view.canvas()->horizontalScrollBar()->maximum(), 0);
}

TEST(Zoomable, APinchShowsLiveAndStoresItsEnd)
{
    Canvas c({748, 540});
    // The factor is relative to the scale at the start of the pinch: 0.7708 × 1.5 = 1.156, shown
    // as 116%. It stays in the live state, and the setting is written when the pinch ends.
    c.view.pinchTo(1.5);
    EXPECT_EQ(c.view.live().pinch(), 1.5);
    EXPECT_EQ(c.view.percentLabel()->text(), "116%");  // 77 % × 1.5, not yet stored
    EXPECT_FALSE(c.defaults.stored(ZoomScale::radialKey));
    c.view.endPinch();
    EXPECT_NEAR(c.stored(), 740.0 / 960 * 1.5, 1e-9);
    // The live factor must fall back to 1 as the result is stored, or the pinch would count twice.
    EXPECT_EQ(c.view.live().pinch(), 1);
    EXPECT_EQ(c.view.percentLabel()->text(), "116%");

    c.defaults.set(ZoomScale::radialKey, 1.0);
    c.view.pinchTo(10);
    // The limits do not apply while the fingers are down: 1.0 × 10 shows as 1000%, and the end of
    // the pinch brings it back to 3.
    EXPECT_EQ(c.view.percentLabel()->text(), "1000%");
    c.view.endPinch();
    EXPECT_DOUBLE_EQ(c.stored(), 3);
}

TEST(Zoomable, CtrlWheelZoomsAndEndsLikeAPinch)
{
    Canvas c({748, 540});
    QWidget* viewport = c.view.canvas()->viewport();
    const QPointF at(100, 100);
    auto wheel = [&](Qt::KeyboardModifiers modifiers) {
        // An angle of 120 is one notch of a common mouse wheel. The event goes to the viewport
        // because that is where a scroll area gets its wheel events.
        QWheelEvent e(at, viewport->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(viewport, &e);
    };
    wheel(Qt::NoModifier);  // a plain wheel scrolls and zooms nothing
    EXPECT_EQ(c.view.live().pinch(), 1);
    wheel(Qt::ControlModifier);
    // One notch up multiplies the live factor by 1.1, so the label reads 0.7708 × 1.1 = 0.848 as
    // 85%.
    EXPECT_NEAR(c.view.live().pinch(), 1.1, 1e-9);
    EXPECT_EQ(c.view.percentLabel()->text(), "85%");
    EXPECT_FALSE(c.defaults.stored(ZoomScale::radialKey));
    // A pause ends it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.defaults.stored(ZoomScale::radialKey).has_value(); }, 5000));
    EXPECT_NEAR(c.stored(), 740.0 / 960 * 1.1, 1e-9);
    EXPECT_EQ(c.view.live().pinch(), 1);
}

TEST(Zoomable, EachChartKeepsItsOwnZoom)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("settings.json"));
    Zoomable org(chart, defaults, ZoomScale::orgKey, new Chart);
    Zoomable teams(chart, defaults, ZoomScale::teamsKey, new Chart);
    Zoomable radial(chart, defaults, ZoomScale::radialKey, new Chart);
    for (Zoomable* z : {&org, &teams, &radial}) {
        z->setAttribute(Qt::WA_DontShowOnScreen, true);
        z->resize(748, 540);
        z->show();
    }
    // The three views share one Defaults and differ in their key, so a click in one must leave the
    // other two unstored and still fitted.
    teams.zoomInButton()->click();
    EXPECT_NEAR(defaults.stored(ZoomScale::teamsKey).value_or(0), 740.0 / 960 * 1.25, 1e-9);
    EXPECT_FALSE(defaults.stored(ZoomScale::orgKey));
    EXPECT_FALSE(defaults.stored(ZoomScale::radialKey));
    EXPECT_EQ(org.percentLabel()->text(), "77%");
    EXPECT_EQ(teams.percentLabel()->text(), "96%");
    // These names are the keys in the saved settings; renaming one would lose the zoom people have
    // stored under it.
    EXPECT_EQ(QStringList({ZoomScale::orgKey.name, ZoomScale::teamsKey.name, ZoomScale::radialKey.name}),
              QStringList({"fleet.org.zoom", "fleet.teams.zoom", "fleet.radial.zoom"}));
    // The zoom survives a restart: a new view over the same settings file.
    Defaults again(dir.filePath("settings.json"));
    // The first Defaults is still alive here, so the value must have reached the file without
    // waiting for its destructor.
    Zoomable later(chart, again, ZoomScale::teamsKey, new Chart);
    later.setAttribute(Qt::WA_DontShowOnScreen, true);
    later.resize(748, 540);
    later.show();
    EXPECT_EQ(later.percentLabel()->text(), "96%");
}

TEST(Zoomable, AChartThatGrowsIsDrawnWhole)
{
    Canvas c(QSize(2000, 1500));
    // The widget, its proxy in the scene and the scene's rectangle have to take the new size
    // together. If one kept 960 × 680, the added part would be cut off or out of reach of
    // scrolling.
    c.view.setChartSize(QSizeF(1200, 700));
    QApplication::processEvents();
    EXPECT_EQ(c.view.content()->size(), QSize(1200, 700));
    EXPECT_EQ(c.view.content()->graphicsProxyWidget()->size(), QSizeF(1200, 700));
    EXPECT_EQ(c.view.canvas()->sceneRect(), QRectF(0, 0, 1200, 700));
}
