// The whole page drawn offscreen from fixture reports, light and dark, for a look by eye.
#include "UsagePage.h"
#include "app/Palette.h"
#include "usage/view/LimitsSection.h"
#include "usage/view/TokenDetailView.h"
#include "usage/view/TokenSection.h"
#include "usage/view/UsageView.h"
#include "usage/view/ActivitySection.h"
#include "usage/view/IconLabel.h"
#include "usage/view/UsageStyle.h"
#include <QLabel>
#include "usage/ActivityModel.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"

#include <QApplication>
#include <QStyleFactory>

namespace {

// Draws the usage page from fixture reports, saves the images and checks what a test can decide
// about them: the height, the limits badge, the verdict's words and the colours. Each test fakes
// the clock, puts a report in the cache, builds a model with a view on it and loads before it
// draws. The application's palette is shared by all widgets, so both tests take it first and set
// it back last.
const QDateTime kNowUsageRender(QDate(2026, 12, 11), QTime(10, 0), Qt::LocalTime);

// The page at the window's width, as tall as it is, and the view as the window shows it.
QImage page(UsageView& view, const QString& name)
{
    Render::grab(&view, {620, 680});
    QWidget* content = view.widget();
    // The width is the one laid out inside the view, but the height is the content's own wish, so
    // the image also holds what the window would show only after scrolling.
    const QSize size(content->width(), content->sizeHint().height());
    content->resize(size);
    // The charts lay their axes out over a few turns of the event loop.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage starts with undefined pixels, which would show wherever the widgets paint
    // nothing.
    image.fill(view.palette().color(QPalette::Window));
    content->render(&image);
    Render::save(image, name);
    Render::save(image.copy(0, 0, image.width(), 900), name + "-top");
    // The activity section alone as well, at full size for a close look.
    QWidget* activity = view.activitySection();
    const QPoint at = activity->mapTo(content, QPoint(0, 0));
    // The widget's place in the content is also its place in the image. A section at y 700 that is
    // 300 tall gives rows 680 to 1019, with 20 to spare above and below.
    Render::save(image.copy(QRect(QPoint(0, at.y() - 20), QSize(image.width(), activity->height() + 40))), name + "-activity");
    return image;
}

struct Scene {
    const char* name;
    bool limits;
    bool tiesOut;
    bool dark;
};

}  // namespace

TEST(UsageRender, ThePageInEveryState)
{
    const std::vector<Scene> scenes{
        {"usage-full-light", true, true, false},
        {"usage-full-dark", true, true, true},
        {"usage-no-reading-light", false, true, false},
        {"usage-no-reading-dark", false, true, true},
        {"usage-not-adding-up-light", true, false, false},
        {"usage-not-adding-up-dark", true, false, true},
    };
    const QPalette light = QApplication::palette();
    for (const Scene& s : scenes) {
        FakeClock clock(kNowUsageRender);
        // Set before the view is made, so each scene starts in its own palette; the switch under
        // an open page has its own test.
        QApplication::setPalette(s.dark ? Render::darkPalette() : light);
        EngineRoot engine;
        const QJsonObject usage = UsageScene::usage(kNowUsageRender, s.limits, s.tiesOut);
        UsagePage::cache(usage);
        // The engine answers with the very report that is in the cache, so the load doesn't change
        // the figures.
        engine.script("usage", QJsonObject{{"stdout", UsageFixtures::text(usage)}});
        engine.script("stats", QJsonObject{{"stdout", UsageFixtures::text(UsageScene::activity(kNowUsageRender.date(), s.tiesOut))}});
        UsageModel model;
        UsageView view(model);
        UsagePage::load(model);
        ASSERT_TRUE(model.report()) << s.name;
        Render::grab(&view, {620, 680});  // on screen: the activity section asks for its report
        // The report arrives through the event loop; drawing sooner would save the section without
        // its figures.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.activity().report().has_value(); }, 60000)) << s.name;
        ASSERT_TRUE(engine.waitUntilDone());
        EXPECT_TRUE(view.activitySection()->content()->isVisible());
        const QImage image = page(view, s.name);
        EXPECT_GT(image.height(), 1100) << s.name;
        EXPECT_EQ(view.limits()->badge()->isVisible(), s.limits) << s.name;
        EXPECT_EQ(view.tokens()->detail()->verdict()->text(), s.tiesOut ? "Adds up" : "Doesn't add up: a bug") << s.name;
    }
    QApplication::setPalette(light);
}

TEST(UsageRender, ColoursFollowASwitchToDarkWhileOpen)
{
    FakeClock clock(kNowUsageRender);
    const QPalette light = QApplication::palette();
    // With no engine root the cached report stays on the page. It doesn't tie out, which is what
    // puts the verdict in red.
    UsagePage::cache(UsageScene::usage(kNowUsageRender, true, false));
    UsageModel model;
    UsageView view(model);
    UsagePage::load(model);
    Render::grab(&view, {620, 680});
    QLabel* caption = view.limits()->caption();
    IconLabel* verdict = view.tokens()->detail()->verdict();
    const QColor lightCaption = caption->palette().color(QPalette::WindowText);
    const QColor lightRed = verdict->colour();

    QApplication::setPalette(Render::darkPalette());
    QCoreApplication::processEvents();
    ASSERT_EQ(Palette::tone(view.palette()), Palette::Tone::dark);
    EXPECT_NE(caption->palette().color(QPalette::WindowText), lightCaption);
    EXPECT_EQ(caption->palette().color(QPalette::WindowText), UsageStyle::secondary(&view));
    EXPECT_NE(verdict->colour(), lightRed);
    EXPECT_EQ(verdict->colour(), UsageStyle::red(&view));
    const QImage switched = page(view, "usage-switched-dark");
    Render::save(switched.copy(0, 0, switched.width(), 300), "usage-switched-dark-top");
    QApplication::setPalette(light);
}
