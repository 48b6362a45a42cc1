/*
 * Drives the capture diagnostic view on stubbed permissions and a stubbed key monitor, and checks
 * what it shows. The test renders the view, compares its rows and labels with the key state the
 * stub reports, presses two of its buttons, then hides it. The steps build on each other:
 * rendering puts the view on screen and so starts the sampling that hiding must stop.
 */
#include "ui/CaptureDiagnosticView.h"

#include "support/FakePermissionProbe.h"
#include "app/AppName.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Two callbacks stand in for the monitor: the first reports it installed, on Meta+Alt and with no
// press seen yet, the second counts reinstalls. The counter is kept by pointer, so it must outlive
// the view; without one, reinstalling does nothing.
CaptureDiagnosticView::KeyMonitor keys(int* reinstalls = nullptr)
{
    return {[] { return CaptureDiagnostic::Keys{true, "Meta+Alt", std::nullopt}; },
            [reinstalls] {
                if (reinstalls) ++*reinstalls;
            }};
}

QStringList labels(const QWidget& w)
{
    QStringList out;
    for (QLabel* l : w.findChildren<QLabel*>()) out << l->text();
    return out;
}

QPushButton* button(const QWidget& w, const QString& text)
{
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

}  // namespace

TEST(CaptureDiagnosticView, RowsTextsAndButtons)
{
    FakePermissionProbe probe;
    probe.setAccessibility(true);
    int reinstalls = 0;
    CaptureDiagnosticView view(keys(&reinstalls));
    const QImage image = Render::grab(&view, {620, 0 + 340});
    Render::save(image, "capture-diagnostic");
    EXPECT_TRUE(view.d().running());  // sampling while on screen

    const auto rows = view.rows({true, "Meta+Alt", std::nullopt});
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].title, "Accessibility");
    EXPECT_TRUE(rows[0].value);
    EXPECT_EQ(rows[1].note, "Needed to capture");
    EXPECT_EQ(rows[3].note, "Added when Accessibility is on");

    const QStringList shown = labels(view);
    for (const char* text : {"What the desktop says", "Accessibility", "Needed for the keys and pasting into Claude",
                             "Screen Recording", "Key watching", "Needs an X11 session with XInput", "Key monitor installed", "Last Meta+Alt seen",
                             "never"})
        EXPECT_TRUE(shown.contains(text)) << text;
    EXPECT_TRUE(shown.contains(CaptureDiagnosticView::footer("Meta+Alt")));
    EXPECT_TRUE(CaptureDiagnosticView::footer("Meta+Alt").startsWith(
        "Live, every second. Hold Meta+Alt anywhere: “Last seen” should change. If Accessibility says Not allowed"));
    // The values in words: granted Accessibility, the rest missing, the monitor on.
    EXPECT_EQ(shown.count("Allowed"), 1);
    // With the one Allowed and the one On, two Not allowed make up the four rows, one wording
    // each.
    EXPECT_EQ(shown.count("Not allowed"), 2);
    EXPECT_EQ(shown.count("On"), 1);
    EXPECT_FALSE(shown.contains("true"));
    EXPECT_FALSE(shown.contains("false"));

    QStringList buttons;
    for (QPushButton* b : view.findChildren<QPushButton*>()) buttons << b->text();
    // Compared as a whole list, so the order counts and an extra button fails.
    EXPECT_EQ(buttons, (QStringList{"Re-add the key monitor", "Reopen " + AppName::shown(), "Copy"}));

    button(view, "Re-add the key monitor")->click();
    EXPECT_EQ(reinstalls, 1);
    button(view, "Copy")->click();
    // The expected text is built from the same key state the stub reports, so these values must
    // stay in step with keys().
    EXPECT_EQ(QApplication::clipboard()->text(), view.d().text({true, "Meta+Alt", std::nullopt}));

    view.hide();
    EXPECT_FALSE(view.d().running());
}

