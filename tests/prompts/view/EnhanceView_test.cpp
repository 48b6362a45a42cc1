// The Enhance panel's view: its enable rules and texts as data, and the widgets
// drawn offscreen over a model.
#include "paste/ClaudeAppSettings.h"
#include "platform/Defaults.h"
#include "platform/ModifierFlags.h"
#include "prompts/EnhanceContent.h"
#include "prompts/EnhanceModel.h"
#include "prompts/view/EnhanceField.h"
#include "prompts/view/EnhancePictures.h"
#include "prompts/view/EnhancePreview.h"
#include "prompts/view/EnhanceView.h"
#include "prompts/view/EnhanceWindow.h"
#include "support/FakeClock.h"
#include "ui/ThinkingDotsClock.h"
#include "support/Pictures.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>

using EnhanceContent::Face;
using EnhanceContent::Over;

// Checks the rules as a pure function of draft, result, working, problem and picture count, with
// no widget involved.
TEST(EnhanceFace, EnableRulesAndWhatLiesOverTheResult)
{
    const QString ask = "Sends your ask as you wrote it, with the pictures";
    const QString prompt = "Sends the enhanced prompt, with the pictures";
    const QString placeholder = EnhanceContent::resultPlaceholder();
    // In each expected face the first three flags stand for Enhance, Copy and Send. Enhance needs
    // a draft that is more than blanks, and Copy any result, even spaces. Send needs a draft, a
    // result or a picture. Working turns Enhance and Send off but leaves Copy on. The last flag is
    // true when there are no pictures.
    struct Case {
        const char* what;
        QString draft, result;
        bool working;
        std::optional<QString> problem;
        int shots;
        // What lies over the result is decided in order: working first, then an existing result,
        // which leaves nothing over it, then a problem, then the placeholder. So "boom" is hidden
        // both by a result and by a running rewrite.
        Face face;
    } cases[] = {
        {"empty", "", "", false, {}, 0, {false, false, false, ask, Over::placeholder, placeholder, true}},
        {"blank draft", " \n\t ", "", false, {}, 0, {false, false, false, ask, Over::placeholder, placeholder, true}},
        {"a draft", "go", "", false, {}, 0, {true, false, true, ask, Over::placeholder, placeholder, true}},
        {"working", "go", "old", true, {}, 1, {false, true, false, prompt, Over::working, "", false}},
        {"result of spaces", "", "   ", false, {}, 0, {false, true, true, prompt, Over::nothing, "", true}},
        {"one picture alone", "", "", false, {}, 1, {false, false, true, ask, Over::placeholder, placeholder, false}},
        {"problem", "go", "", false, "boom", 0, {true, false, true, ask, Over::problem, "boom", true}},
        {"problem under a result", "go", "text", false, "boom", 0, {true, true, true, prompt, Over::nothing, "", true}},
        {"working over a problem", "go", "", true, "boom", 0, {false, false, false, ask, Over::working, "", true}},
    };
    // Whole faces are compared, so a wrong text fails as surely as a wrong flag, and the case name
    // tells which row it was.
    for (const Case& c : cases)
        EXPECT_EQ(EnhanceContent::face(c.draft, c.result, c.working, c.problem, c.shots), c.face) << c.what;
}

TEST(EnhanceFace, TextsNamingAPicture)
{
    EXPECT_EQ(EnhanceContent::badge(3), "🖼 3");
    EXPECT_EQ(EnhanceContent::showBig(3), "Show 🖼 3 big");
    EXPECT_EQ(EnhanceContent::removeTip(3), "Remove 🖼 3");
    EXPECT_EQ(EnhanceContent::notePlaceholder(3), "Note on 🖼 3 (optional)");
    // An empty note leaves out the colon as well.
    EXPECT_EQ(EnhanceContent::previewLabel(2, ""), "🖼 2");
    // 120 characters as the user sees them: a flag is one.
    const QString note = QString("🇫🇷") + QString(199, 'x');
    // The note has 200 visible characters and is cut to 120: the flag and 119 x. The flag takes
    // four UTF-16 units, so a cut by QString length would leave only 116 x.
    EXPECT_EQ(EnhanceContent::previewLabel(2, note), "🖼 2: 🇫🇷" + QString(119, 'x'));
    EXPECT_EQ(EnhanceContent::hint("Ctrl+Alt"),
              "Hold Ctrl+Alt and draw while this is open: each picture lands here as 🖼 1, 🖼 2, with a box for a note on it.");
    const QDateTime t(QDate(2026, 10, 3), QTime(9, 0), QTimeZone("Europe/Paris"));
    // Seconds are cut, not rounded: 2999 ms gives 2.
    EXPECT_EQ(EnhanceContent::elapsed(t, t.addMSecs(2999)), "2s · Thinking");
    // A present that lies before the start, as after a clock change, counts as 0 and not as -4.
    EXPECT_EQ(EnhanceContent::elapsed(t, t.addSecs(-4)), "0s · Thinking");
}

namespace {

class EnhanceViewTest : public ::testing::Test {
protected:
    // Gives the view a fixed key label, so the hint does not depend on what the settings hold.
    void SetUp() override
    {
        view.setKeysLabel([] { return QStringLiteral("Ctrl+Alt"); });
        view.resize(820, 560);
    }
    // A layout request can post another one for a parent, so three rounds let nested rows reach
    // their final size.
    void settle()
    {
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    // Reads the numbers from the row widgets and not from the model, so a row that was not
    // renumbered shows up.
    QStringList badges() const
    {
        QStringList out;
        for (EnhanceRow* row : view.pictures()->rows()) out << EnhanceContent::badge(row->thumb()->number());
        return out;
    }

    // Members are built in this order and destroyed in reverse. The fake clock is therefore in
    // place before the model and the view, and outlives both.
    FakeClock clock{QDateTime(QDate(2026, 10, 3), QTime(9, 0), QTimeZone("Europe/Paris"))};
    EnhanceModel model;
    // Holds on to the model declared above it, so it must stay below it.
    EnhanceView view{model, {}};
};

}  // namespace

TEST_F(EnhanceViewTest, HintUntilTheFirstPictureThenRowsThatRenumber)
{
    EXPECT_TRUE(view.pictures()->showsHint());
    EXPECT_EQ(view.pictures()->hintText(), EnhanceContent::hint("Ctrl+Alt"));
    // The hues 0, 100 and 200 make three different pictures.
    for (int i = 0; i < 3; ++i) model.attach(pngBytes(300, 200, QColor::fromHsv(i * 100, 200, 220)));
    EXPECT_FALSE(view.pictures()->showsHint());
    EXPECT_EQ(badges(), (QStringList{"🖼 1", "🖼 2", "🖼 3"}));
    // The pointer is kept to check later that removing picture 1 moves this row up instead of
    // building a new one.
    EnhanceRow* second = view.pictures()->rows()[1];
    second->note()->editor()->setPlainText("the second");
    EXPECT_EQ(model.shots()[1].note, "the second");

    // Removing picture 1 through its button renumbers the others.
    view.pictures()->rows()[0]->removeButton()->click();
    // Asserted, because the lines below index the second row.
    ASSERT_EQ(model.shots().size(), 2);
    EXPECT_EQ(badges(), (QStringList{"🖼 1", "🖼 2"}));
    EXPECT_EQ(view.pictures()->rows()[0], second);  // the same row, kept
    EXPECT_EQ(second->thumb()->toolTip(), "Show 🖼 1 big");
    EXPECT_EQ(second->removeButton()->toolTip(), "Remove 🖼 1");
    // The former third row is now number 2, and its placeholder has to say so too.
    EXPECT_EQ(view.pictures()->rows()[1]->note()->placeholder()->text(), "Note on 🖼 2 (optional)");
    // The note belongs to the picture and not to its position, so it moves up with the row.
    EXPECT_EQ(second->note()->editor()->toPlainText(), "the second");
}

// Left to itself, the view names the capture keys the settings hold, and follows a change.
TEST(EnhanceViewKeys, TheHintNamesTheStoredCaptureKeys)
{
    namespace F = ModifierFlags;
    EnhanceModel model;
    EnhanceView view{model, {}};
    // Nothing has been stored at this point, so this is the default label.
    EXPECT_EQ(view.pictures()->hintText(), EnhanceContent::hint("Super+Alt"));
    // The label has an order of its own, whatever the order of the flags: command shows as Super,
    // control as Ctrl and option as Alt, with Shift last. The value -5 gives the same label as no
    // stored value.
    for (const auto& [stored, label] : QList<std::pair<qint64, QString>>{
             {qint64(F::control | F::option | F::command), "Super+Ctrl+Alt"},
             {qint64(F::option | F::shift), "Alt+Shift"},
             {-5, "Super+Alt"}}) {
        Defaults::shared().set(ClaudeAppSettings::highlightKeys, stored);
        // The number differs in each round, so the draft really changes each time.
        model.setDraft(QString::number(stored));  // any change of the model refreshes the view
        EXPECT_EQ(view.pictures()->hintText(), EnhanceContent::hint(label)) << stored;
    }
}

TEST_F(EnhanceViewTest, ButtonsFollowTheModel)
{
    EXPECT_FALSE(view.enhanceButton()->isEnabled());
    EXPECT_FALSE(view.sendButton()->isEnabled());
    // One picture is enough to send. With no result yet, the tooltip speaks of the ask.
    model.attach(pngBytes());
    EXPECT_TRUE(view.sendButton()->isEnabled());
    EXPECT_EQ(view.sendButton()->toolTip(), "Sends your ask as you wrote it, with the pictures");
    // A result is not trimmed: two spaces enable Copy and turn Send over to the enhanced prompt.
    // The draft below is trimmed, so blanks leave Enhance disabled.
    view.result()->editor()->setPlainText("  ");
    EXPECT_EQ(model.result(), "  ");
    EXPECT_TRUE(view.copyButton()->isEnabled());
    EXPECT_EQ(view.sendButton()->toolTip(), "Sends the enhanced prompt, with the pictures");
    view.ask()->editor()->setPlainText(" \n ");
    EXPECT_FALSE(view.enhanceButton()->isEnabled());
    // Ctrl+Return is inert while Enhance is disabled.
    view.show();
    view.activateWindow();
    // Key shortcuts work only in an active window, so without this wait the check that nothing
    // happens would pass for the wrong reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(model.working());
    view.ask()->editor()->setPlainText("go");
    QTest::keyClick(&view, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(model.working());
    // Lets the run end before the fixture is torn down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.working(); }, 30000));
}

TEST_F(EnhanceViewTest, WorkingRowCountsSecondsOnTheClock)
{
    // No engine at the root: the rewrite stays working until the main queue answers.
    model.setDraft("go");
    view.show();
    model.enhance();
    ASSERT_TRUE(model.working());
    EXPECT_FALSE(view.workingRow()->isHidden());
    EXPECT_TRUE(view.overLabel()->isHidden());
    EXPECT_EQ(view.elapsedLabel()->text(), "0s · Thinking");
    // Moving the clock alone does not redraw the label. It is read again as the thinking dots
    // step, so "0s" stands until the steps below, which are made by hand and need no real time.
    clock.advance(3);
    EXPECT_EQ(view.elapsedLabel()->text(), "0s · Thinking");
    for (int i = 0; i < 12; ++i) ThinkingDotsClock::shared().step();
    EXPECT_EQ(view.elapsedLabel()->text(), "3s · Thinking");
    EXPECT_FALSE(view.enhanceButton()->isEnabled());
    EXPECT_FALSE(view.sendButton()->isEnabled());
    // With no engine the run ends in a problem, and its text takes the place of the working row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.working(); }, 30000));
    EXPECT_TRUE(view.workingRow()->isHidden());
    EXPECT_EQ(view.overLabel()->text(), EnhanceModel::notStarted());
    EXPECT_FALSE(view.overLabel()->isHidden());
}

TEST_F(EnhanceViewTest, PreviewOpensOnAClickAndClosesOnAnyClick)
{
    model.attach(pngBytes(400, 240, Qt::darkCyan));
    // A long note, so that the preview label is cut: 120 of the 200 letters remain.
    model.setNote(model.shots()[0].id, QString(200, 'n'));
    view.show();
    // The thumbnail needs its final place and size before a click can be aimed at its middle.
    settle();
    EnhanceThumb* thumb = view.pictures()->rows()[0]->thumb();
    QTest::mouseClick(thumb, Qt::LeftButton);
    EXPECT_EQ(model.expanded(), model.shots()[0].id);
    EXPECT_TRUE(view.preview()->isVisible());
    EXPECT_EQ(view.preview()->label(), "🖼 1: " + QString(120, 'n'));
    // The preview covers the whole view, so a click near the corner lands on it as well.
    EXPECT_EQ(view.preview()->geometry(), view.rect());
    Render::save(Render::grab(&view, {820, 560}), "enhance-preview");
    QTest::mouseClick(view.preview(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(model.expanded(), std::nullopt);
    EXPECT_FALSE(view.preview()->isVisible());
    // An id that names no shot shows nothing.
    model.setExpanded(QUuid::createUuid());
    EXPECT_FALSE(view.preview()->isVisible());
}

TEST_F(EnhanceViewTest, HoverFollowsThePointerAndKeepsAnotherThumbnails)
{
    model.attach(pngBytes());
    model.attach(pngBytes());
    view.show();
    settle();
    EnhanceThumb* first = view.pictures()->rows()[0]->thumb();
    EnhanceThumb* second = view.pictures()->rows()[1]->thumb();
    // The events are sent straight to the thumbnails, so the real pointer plays no part and their
    // order is under the test's control.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(first, &enter);
    EXPECT_EQ(model.hovering(), model.shots()[0].id);
    QApplication::sendEvent(second, &enter);
    // The leave of the first comes after the enter of the second. It may clear the hover only if
    // that is still its own, or the second would lose it.
    QApplication::sendEvent(first, &leave);
    EXPECT_EQ(model.hovering(), model.shots()[1].id);
    QApplication::sendEvent(second, &leave);
    EXPECT_EQ(model.hovering(), std::nullopt);
}

namespace {

// Counts the Esc presses that reach the application after the window's own filter.
struct EscCounter : QObject {
    int count = 0;
    // Returns false so that the key goes on its way. One press can be counted more than once, as
    // Qt shows it to this filter for each widget it is passed on to.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) ++count;
        return false;
    }
};

}  // namespace

TEST(EnhanceWindowKeys, EscClosesTheEnlargedPictureFirst)
{
    EnhanceModel model;
    EscCounter counter;
    // Qt runs the filter installed last first. This one goes in before the window is made, so the
    // window's filter sees Esc earlier and can keep it from the counter.
    qApp->installEventFilter(&counter);
    {
        // Lives in an inner block, so it is gone before the counter is taken off the application.
        EnhanceWindow window(model);
        EXPECT_EQ(window.windowTitle(), "Enhance");
        EXPECT_EQ(window.size(), QSize(820, 520));
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        model.attach(pngBytes());
        model.setExpanded(model.shots()[0].id);
        // Sent to the widget with the focus, as a real key press would be, or to the window if
        // none has it.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &window, Qt::Key_Escape);
        EXPECT_EQ(model.expanded(), std::nullopt);
        // Zero shows that the first Esc was used up by closing the picture and went no further.
        EXPECT_EQ(counter.count, 0);
        EXPECT_TRUE(window.isVisible());
        QTest::keyClick(&window, Qt::Key_Escape);
        // With no picture enlarged the window lets Esc through. Only "more than none" is checked,
        // because one press may be counted several times.
        EXPECT_GT(counter.count, 0);
        // Closing only hides it.
        window.close();
        EXPECT_FALSE(window.isVisible());
        // The model lives outside the window, so the picture is still there after the close.
        EXPECT_EQ(model.shots().size(), 1);
    }
    qApp->removeEventFilter(&counter);
}

TEST(EnhanceViewRender, PanelWithPicturesAndAResult)
{
    EnhanceModel model;
    EnhanceView view{model, {}};
    view.setKeysLabel([] { return QStringLiteral("Ctrl+Alt"); });
    model.setDraft("make the deploy work again");
    for (int i = 0; i < 3; ++i) model.attach(pngBytes(400, 240, QColor::fromHsv(i * 90, 160, 200)));
    model.setNote(model.shots()[0].id, "The Deploy button stays greyed out");
    model.setResult("Fix the deploy: the button stays greyed out after a fresh commit (🖼 1).");
    // The view was not given a size here, so the grab names the one that the check below expects.
    const QImage image = Render::grab(&view, {820, 560});
    Render::save(image, "enhance-panel");
    EXPECT_EQ(image.size(), QSize(820, 560));
}
