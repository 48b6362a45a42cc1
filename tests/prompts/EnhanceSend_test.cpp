// The words after the pictures, and sending the panel's contents through the
// paster on doubles with every wait on a fake clock.
#include "claudeapp/PasterFixture.h"

#include "paste/ClaudeAppSettings.h"
#include "paste/PasterApps.h"
#include "paste/PasterPictures.h"
#include "paste/PasterSend.h"
#include "platform/Defaults.h"
#include "prompts/Enhance.h"
#include "prompts/EnhanceModel.h"
#include "support/Pictures.h"

#include <QRegularExpression>
#include <QTemporaryDir>

// Each row is text, notes, line setting and the exact words expected. The setting picks what
// stands between labels: 0 gives a space, 1 a line break, 2 a blank line, and 9 is held to 5, so
// five breaks. Text and labels are always a blank line apart, whatever the setting, and with no
// text the labels start at once. An empty note keeps its number, so the note after it is still 3.
TEST(EnhanceSendText, LabelsAfterTheText)
{
    const QString sign = QStringLiteral("🖼 ");
    struct Case {
        QString text;
        QStringList notes;
        int lines;
        QString words;
    } cases[] = {
        {"Fix it.", {"a", "b"}, 0, "Fix it.\n\n" + sign + "1 a " + sign + "2 b"},
        {"Fix the deploy. See 🖼 1 to 🖼 3.", {"greyed out button", "", "the error\nexit code 1"}, 1,
         "Fix the deploy. See 🖼 1 to 🖼 3.\n\n" + sign + "1 greyed out button\n" + sign + "2 \n" + sign + "3 the error\nexit code 1"},
        {"Just words.", {}, 1, "Just words."},
        {"", {"one", "two"}, 1, sign + "1 one\n" + sign + "2 two"},
        {"", {"one", "two"}, 2, sign + "1 one\n\n" + sign + "2 two"},
        // Past the paster's range: 9 as 5, -1 as 0.
        {"T", {"x", "y"}, 9, "T\n\n" + sign + "1 x\n\n\n\n\n" + sign + "2 y"},
        {"T", {"x", "y"}, -1, "T\n\n" + sign + "1 x " + sign + "2 y"},
        // Notes are trimmed, the text is not.
        {" T ", {"  x \n"}, 1, " T \n\n" + sign + "1 x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Enhance::sendText(c.text, c.notes, c.lines), c.words) << c.text.toStdString() << " / " << c.lines;
}

namespace {

// Joins the model, the paster and a fake Claude whose box fills when its paste item is pressed.
// Cases load the model with fill(), run send(), then read the log lines, the callback counts and
// what the model still holds.
class EnhanceSend : public PasterFixture::Test {
protected:
    void SetUp() override
    {
        Test::SetUp();
        // The send folder is put inside this case's own temporary directory, and TearDown clears
        // the override, since that directory goes away with the fixture.
        PasterSend::setSendFolderForTesting(temp.filePath("tavlin-send-TEST"));
        claude = std::make_unique<PasterFixture::ClaudeTree>(access, true, QString());
        apps.front(PasterFixture::kClaude);
        // Edit > Paste puts the clipboard's text in the box, as Claude does, unless
        // the case says the box shows nothing.
        access.onAction = [this](const QString& node) {
            if (node != claude->paste) return;
            // Queued, so the text lands from the event loop after the press has returned. The
            // clipboard, the box and boxShowsNothing are read at that later moment, not at the
            // press.
            QMetaObject::invokeMethod(qApp, [this] {
                if (!boxShowsNothing) claude->type(boxText() + clipboard.text());
            }, Qt::QueuedConnection);
        };
    }
    QString boxText() const { return access.node(claude->box).text.value_or(QString()); }
    void TearDown() override
    {
        PasterSend::setSendFolderForTesting({});
        Test::TearDown();
    }
    void fill(int pictures)
    {
        // The blanks around the words are deliberate: a send pastes "the ask", while a panel given
        // its contents back must show them untrimmed.
        model.setDraft("  the ask \n");
        model.setResult("");
        // The size grows with each picture (20, 21, 22 for three), so a list in the wrong order
        // would not compare equal.
        for (int i = 0; i < pictures; ++i) model.attach(pngBytes(20 + i, 10));
    }
    // Sends and lets the paster's waits pass on the fake clock.
    void send()
    {
        Enhance::send(model, [this] { ++hidden; }, [this] { ++shownAgain; });
        // Eight hundred steps of 10 let each wait run out in turn and the queued paste come in
        // between.
        for (int t = 0; t < 8000; t += 10) run(10);
    }
    QStringList sent() const { return TestHome::logLines("enhance: sent"); }
    bool empty() const { return model.draft().isEmpty() && model.result().isEmpty() && model.shots().isEmpty(); }

    QTemporaryDir temp;
    std::unique_ptr<PasterFixture::ClaudeTree> claude;
    EnhanceModel model;
    // Counted rather than flagged, so a callback run twice fails a case too.
    int hidden = 0;
    int shownAgain = 0;
    bool boxShowsNothing = false;
};

}  // namespace

TEST_F(EnhanceSend, PastedPicturesMoveTheNumberingOn)
{
    fill(3);
    model.setResult("  The prompt.  ");
    send();
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(empty());
    EXPECT_EQ(shownAgain, 0);
    const QStringList lines = sent();
    ASSERT_EQ(lines.size(), 1);
    // Only the duration may vary; the anchors keep out any added remark such as the one about
    // words not seen landing.
    EXPECT_TRUE(QRegularExpression("^enhance: sent 3 pictures \\(\\d+ms\\)$").match(lines.first()).hasMatch())
        << lines.first().toStdString();
    // Claude in front already, brought forward all the same: our window just hid.
    EXPECT_EQ(TestHome::logLines("bringing Claude forward"), QStringList{"bringing Claude forward (front was com.anthropic.claudefordesktop)"});
    EXPECT_EQ(TestHome::logLines("send: 3 pictures + ").size(), 1);
    // Three pictures took 1 to 3, so the next label carries 4.
    EXPECT_EQ(PasterPictures::pictureLabel(), QStringLiteral("\n🖼 4 "));
}

// Words Claude's box never showed: the panel keeps what it sent, and comes back.
TEST_F(EnhanceSend, WordsNotSeenLandingLeaveThePanelAsItWas)
{
    boxShowsNothing = true;
    fill(1);
    model.setResult("The prompt.");
    // Taken before the send, to compare with what the model holds afterwards.
    const QList<EnhanceShot> shots = model.shots();
    send();
    ASSERT_EQ(sent().size(), 1);
    EXPECT_TRUE(sent().first().endsWith("ms, words not seen landing)")) << sent().first().toStdString();
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(shownAgain, 1);
    EXPECT_EQ(model.draft(), "  the ask \n");
    EXPECT_EQ(model.result(), "The prompt.");
    EXPECT_EQ(model.shots(), shots);
}

// With no pictures the stored number goes from 7 to 0, and the next label is 1 again, without the
// leading line break that a later picture's label has.
TEST_F(EnhanceSend, TextOnlyStillSetsTheNumbering)
{
    fill(0);
    Defaults::shared().set(ClaudeAppSettings::pictureNumber, qint64(7));
    send();
    ASSERT_EQ(sent().size(), 1);
    EXPECT_TRUE(sent().first().startsWith("enhance: sent 0 pictures (")) << sent().first().toStdString();
    EXPECT_EQ(Defaults::shared().get(ClaudeAppSettings::pictureNumber), 0);
    EXPECT_EQ(PasterPictures::pictureLabel(), QStringLiteral("🖼 1 "));
}

// A draft of blanks alone counts as nothing: the hide callback is not run, no line is logged, and
// the blanks stay as typed.
TEST_F(EnhanceSend, NothingToSendLeavesThePanelAlone)
{
    model.setDraft(" \n ");
    model.setResult("");
    send();
    EXPECT_EQ(hidden, 0);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(model.draft(), " \n ");
}

// Both rows end before any paste, and the reason stands in the log line where a duration would be.
// Text and pictures must come back exactly as they were.
TEST_F(EnhanceSend, APasteThatCouldNotHappenGivesTheContentsBack)
{
    struct Case {
        const char* what;
        bool claudeRuns;
        bool trusted;
        QString outcome;
    } cases[] = {
        {"Claude not running", false, true, "Claude isn't running"},
        {"no permission", true, false, "needs " + PasterApps::permissionName()},
    };
    for (const Case& c : cases) {
        // The log keeps growing across the rows, so only the lines after this count belong to the
        // current one.
        const int before = int(sent().size());
        if (!c.claudeRuns) apps.apps = {{PasterFixture::kEditor, PasterFixture::kEditorId, "Editor"}};
        probe.setAccessibility(c.trusted);
        fill(2);
        model.setResult("The prompt.");
        const QList<EnhanceShot> shots = model.shots();
        send();
        EXPECT_EQ(sent().mid(before), QStringList{"enhance: sent 2 pictures (" + c.outcome + ")"}) << c.what;
        EXPECT_EQ(model.draft(), "  the ask \n") << c.what;
        EXPECT_EQ(model.result(), "The prompt.") << c.what;
        EXPECT_EQ(model.shots(), shots) << c.what;
        // The next row needs an empty model and Claude running in front again; the permission is
        // set afresh at the top of the loop.
        model.setDraft("");
        model.setResult("");
        model.setShots({});
        apps.apps = {{PasterFixture::kClaude, PasterFixture::kClaudeId, "Claude"}, {PasterFixture::kEditor, PasterFixture::kEditorId, "Editor"}};
        apps.front(PasterFixture::kClaude);
    }
}

// Sent into a box that already holds text, the words start on a new line.
TEST_F(EnhanceSend, WordsAfterTextInTheBoxStartOnANewLine)
{
    // A break is added only when the box has text that does not already end in one: "hello" gets
    // "\nthe ask", but "hello\n" and an empty box get "the ask".
    struct Case {
        QString box, pasted;
    } cases[] = {{"", "the ask"}, {"hello", "\nthe ask"}, {"hello\n", "the ask"}};
    for (const Case& c : cases) {
        claude->type(c.box);
        fill(0);
        const qsizetype pressed = access.pressed.size();
        QString pasted;
        // Called directly instead of through the fixture's send(), because the clipboard has to be
        // looked at between steps.
        Enhance::send(model, [] {});
        for (int t = 0; t < 8000; t += 10) {
            run(10);
            // Takes the clipboard at the first step that shows a new press and keeps that value,
            // so whatever the clipboard holds later in the loop does not matter.
            if (pasted.isEmpty() && access.pressed.size() > pressed) pasted = clipboard.text();
        }
        EXPECT_EQ(pasted, c.pasted) << c.box.toStdString();
    }
}

// Unlike sending, copying trims nothing: the blanks and the line break reach the clipboard, and
// the sound is played once.
TEST_F(EnhanceSend, CopyPutsTheResultAsItStands)
{
    model.setResult("  spaced \n");
    Enhance::copy(model);
    EXPECT_EQ(clipboard.text(), "  spaced \n");
    EXPECT_EQ(sounds.played, QStringList{"Pop"});
}
