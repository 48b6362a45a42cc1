/*
 * Checks how a picture gets its numbered label, where it is sent and when a repeat is dropped. The
 * settings that steer this live in Defaults, so a test writes keys there, calls PasterPictures and
 * compares the label, the log, the clipboard or the presses seen by the doubles. State carries
 * over inside a test: the running number sits in pictures.n and its time in pictures.at, so the
 * numbering steps hold only in their written order. The fake clock moves only when a test advances
 * it, which lets the limits of 2 s and 300 s be met exactly.
 */
#include "PasterFixture.h"

#include "base/Files.h"
#include "paste/ClaudeAppSettings.h"
#include "paste/PasterPictures.h"
#include "platform/Defaults.h"
#include "support/TestHome.h"

using namespace PasterFixture;

namespace {

// Seconds as a real, the unit of pictures.at; dividing by 1000.0 keeps the milliseconds as a
// fraction.
double nowSeconds()
{
    return double(Time::nowMs()) / 1000.0;
}

// Replaces the whole file, so keys stored by earlier cases are gone, and reloads so that d sees
// the new text. A failed ASSERT returns from this helper only; the calling test goes on.
void byHand(Defaults& d, const QByteArray& json)
{
    ASSERT_TRUE(Files::writeAtomic(d.path(), json));
    d.reload();
}

}  // namespace

class PasterPicturesTest : public Test {};

TEST_F(PasterPicturesTest, LinesBetweenLabels)
{
    Defaults& d = Defaults::shared();
    // A value of another kind keeps its integer reading and is said once in the log.
    const auto readAs = [&](int n) {
        return "settings: screenshots.lines in " + d.path() + " is not of kind integer; read as " + QString::number(n) + "\n";
    };
    // Readings are held to 0..5, so 9 gives 5 and -2 gives 0. A plain 2.0 passes as an integer
    // without a log line, while 3.7 is cut to 3 and reported.
    const struct {
        const char* name;
        std::function<void()> store;
        int lines;
        int said;  // the "read as" line now in the log, -1 for none
    } cases[] = {
        {"0", [&] { d.setInteger("screenshots.lines", 0); }, 0, -1},
        {"1", [&] { d.setInteger("screenshots.lines", 1); }, 1, -1},
        {"9: at most 5", [&] { d.setInteger("screenshots.lines", 9); }, 5, -1},
        {"-2: none", [&] { d.setInteger("screenshots.lines", -2); }, 0, -1},
        {"unset: 1", [&] { d.remove("screenshots.lines"); }, 1, -1},
        {"a text that is no number: 0", [&] { d.setText("screenshots.lines", "many"); }, 0, 0},
        {"a real", [&] { d.setReal("screenshots.lines", 3.7); }, 3, 3},
        // Written by hand as plain JSON numbers, as a person edits the file.
        {"plain 3", [&] { byHand(d, R"({"screenshots.lines": 3, "pictures.at": 0})"); }, 3, -1},
        {"plain 0", [&] { byHand(d, R"({"screenshots.lines": 0})"); }, 0, -1},
        {"plain 2.0", [&] { byHand(d, R"({"screenshots.lines": 2.0})"); }, 2, -1},
        {"plain text", [&] { byHand(d, R"({"screenshots.lines": "many"})"); }, 0, 0},
        {"plain text \"3\"", [&] { byHand(d, R"({"screenshots.lines": "3"})"); }, 3, 3},
        {"plain true", [&] { byHand(d, R"({"screenshots.lines": true})"); }, 1, 1},
    };
    for (const auto& c : cases) {
        c.store();
        // The log grows over the cases, so only what is written after this point counts. The text
        // "many" is stored in two cases with other values between, and each time it must be
        // reported anew.
        const qsizetype logged = TestHome::readLog().size();
        EXPECT_EQ(PasterPictures::linesBetween(), c.lines) << c.name;
        EXPECT_EQ(PasterPictures::linesBetween(), c.lines) << c.name;  // said once, not at every use
        EXPECT_EQ(TestHome::readLog().mid(logged).count(QStringLiteral(" is not of kind integer")), c.said < 0 ? 0 : 1) << c.name;
        if (c.said >= 0) EXPECT_TRUE(TestHome::readLog().mid(logged).endsWith(readAs(c.said))) << c.name;
        // The lines go before every label of a run but its first.
        d.setReal("pictures.at", 0);
        // With pictures.at at 0 the first label starts a run and has no line breaks before it. The
        // second call comes at the same clock time and continues the run: for 3 lines it gives
        // three line breaks, then number 2.
        EXPECT_EQ(PasterPictures::pictureLabel(), "🖼 1 ") << c.name;
        EXPECT_EQ(PasterPictures::pictureLabel(), QString(c.lines, '\n') + "🖼 2 ") << c.name;
    }
}

TEST_F(PasterPicturesTest, NumberingRunsOnWithin300Seconds)
{
    Defaults& d = Defaults::shared();
    EXPECT_TRUE(PasterPictures::numberPictures());
    d.setBool("screenshots.number", false);
    EXPECT_FALSE(PasterPictures::numberPictures());
    d.setText("screenshots.number", "no");  // not a Boolean: as unset
    EXPECT_TRUE(PasterPictures::numberPictures());

    // Each label call stores its number and time for the next step. The clock is advanced in
    // seconds here, unlike the fixture's run(), which takes milliseconds. A gap of 299 s still
    // continues the run and 300 s starts again at 1; continuing after 3 pictures makes the next
    // one 4, whatever number came before.
    const struct {
        const char* name;
        std::function<void()> before;
        QString label;
    } steps[] = {
        {"after a long pause", [] {}, "🖼 1 "},
        {"10 s later", [&] { clock.advance(10); }, "\n🖼 2 "},
        {"299 s later", [&] { clock.advance(299); }, "\n🖼 3 "},
        {"300 s later: a new run", [&] { clock.advance(300); }, "🖼 1 "},
        {"continued after 3 pictures, 20 s later", [&] { PasterPictures::continuePictures(3); clock.advance(20); }, "\n🖼 4 "},
        {"a time ahead of now counts as recent", [&] { d.setReal("pictures.at", nowSeconds() + 5000); }, "\n🖼 5 "},
        {"the menu's reset", [&] { d.setReal("pictures.at", 0); }, "🖼 1 "},
        {"an integer 0 written by the expander", [&] { d.setInteger("pictures.at", 0); }, "🖼 1 "},
    };
    for (const auto& step : steps) {
        step.before();
        EXPECT_EQ(PasterPictures::pictureLabel(), step.label) << step.name;
    }
    // Stored as a real, seconds since 1970.
    EXPECT_EQ(d.value("pictures.at")->kind, Defaults::Kind::real);
    // The last step stored an integer 0, so the real found here was written by the label call
    // itself.
    EXPECT_DOUBLE_EQ(*d.real("pictures.at"), nowSeconds());
    EXPECT_EQ(d.integer("pictures.n"), 1);
}

TEST_F(PasterPicturesTest, WhereAPictureGoes)
{
    ClaudeTree claude(access);
    const QByteArray red("\x89PNG red");
    struct Row {
        const char* name;
        QString target;
        bool claudeRunning;
        bool numbered;
        QStringList lines;
        int attached;      // pictures handed to the chat
        QString number;    // pictures.n afterwards
    };
    const QList<Row> rows{
        {"claude: labelled", "claude", true, true,
         {"0 paste image into " + kClaudeId, "0 focus in Claude: AXTextArea / Prompt", "0 prompt box: already focused",
          "0 pressed Edit > Paste", "0 label in after 0ms", "0 pressed Edit > Paste"},
         0, "1"},
        {"claude, numbering off: no label", "claude", true, false,
         {"0 paste image into " + kClaudeId, "0 focus in Claude: AXTextArea / Prompt", "0 prompt box: already focused",
          "0 pressed Edit > Paste"},
         0, ""},
        {"front: no label", "front", true, true,
         {"0 paste image into " + kClaudeId, "0 focus in Claude: AXTextArea / Prompt", "0 prompt box: already focused",
          "0 pressed Edit > Paste"},
         0, ""},
        {"clipboard", "clipboard", true, true, {"0 copied image to the clipboard"}, 0, ""},
        {"chat", "chat", true, true, {"0 no agent to take the screenshot"}, 1, ""},
        {"claude not running: the chat", "claude", false, true, {"0 no agent to take the screenshot"}, 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Run again for each row so that the log lines start afresh, their times count from 0 and
        // the clipboard holds the user's words again. The clipboard row leaves its picture there,
        // which would fail the chat row after it.
        SetUp();
        // Every row pastes the same bytes, so the memory of the last picture must go or the repeat
        // check could drop them.
        PasterPictures::forgetLastImageForTesting();
        // Without a stored number, an empty value afterwards shows that the row made no label.
        Defaults::shared().remove("pictures.n");
        Defaults::shared().setText("pasteTarget", row.target);
        Defaults::shared().setBool("screenshots.number", row.numbered);
        apps.apps = row.claudeRunning ? QList<AppRegistry::App>{{kClaude, kClaudeId, "Claude"}} : QList<AppRegistry::App>{};
        apps.front(row.claudeRunning ? kClaude : 0);
        // The stand-in box shows what is pasted into it at once.
        claude.type("");
        PasterPictures::pasteImageIntoClaude(red);
        drain();
        // The label is pasted before the picture. Showing it in the box before the clock moves is
        // what gives "label in after 0ms", followed by the second press.
        if (row.numbered && row.target == "claude" && row.claudeRunning) claude.type("🖼 1 ");
        run(2000);
        EXPECT_EQ(lines(), row.lines) << lines().join('\n').toStdString();
        EXPECT_EQ(Defaults::shared().integer("pictures.n").has_value() ? QString::number(*Defaults::shared().integer("pictures.n")) : QString(),
                  row.number);
        if (row.target == "clipboard") EXPECT_EQ(clipboard.save(), (Clipboard::Content{{"image/png", red}}));
        else EXPECT_EQ(clipboard.text(), "the user's words");
        // A picture counts as handed to the chat when nothing was pressed; the clipboard target
        // presses nothing either, so it is excluded.
        EXPECT_EQ(row.attached > 0, access.pressed.isEmpty() && row.target != "clipboard");
        // SetUp does not clear the presses, and the next row's check needs an empty list.
        access.pressed.clear();
    }
}

TEST_F(PasterPicturesTest, TheSamePictureWithinTwoSecondsIsDroppedOnce)
{
    ClaudeTree claude(access);
    apps.front(kClaude);
    Defaults::shared().setText("pasteTarget", "clipboard");
    const QByteArray red("\x89PNG red"), blue("\x89PNG blue");
    // Pictures are compared by their bytes: at 1900 ms red is dropped as a repeat, while blue goes
    // through at the same moment.
    PasterPictures::pasteImageIntoClaude(red);
    run(1900);
    PasterPictures::pasteImageIntoClaude(red);   // dropped
    PasterPictures::pasteImageIntoClaude(blue);  // another picture
    run(100);
    PasterPictures::pasteImageIntoClaude(blue);  // dropped: 0.1 s after blue
    run(2000);
    PasterPictures::pasteImageIntoClaude(blue);  // 2.1 s after: pasted
    EXPECT_EQ(lines(), (QStringList{"0 copied image to the clipboard", "1900 same image again within 2 s: not pasted twice",
                                    "1900 copied image to the clipboard",
                                    "2000 same image again within 2 s: not pasted twice",
                                    "4000 copied image to the clipboard"}));
    // Even a picture that went to the chat counts.
    Defaults::shared().setText("pasteTarget", "chat");
    // The clock stays at 4000 and only the target changes between the two calls, so the repeat
    // check must hold across targets.
    const QByteArray green("\x89PNG green");
    PasterPictures::pasteImageIntoClaude(green);
    Defaults::shared().setText("pasteTarget", "clipboard");
    PasterPictures::pasteImageIntoClaude(green);
    EXPECT_EQ(lines().last(), "4000 same image again within 2 s: not pasted twice");
}
