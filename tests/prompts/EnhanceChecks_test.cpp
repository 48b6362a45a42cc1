// The Enhance developer jobs, run as the program itself with the stand-in engine.
#include "base/Files.h"
#include "base/Proc.h"
#include "prompts/view/EnhanceChecks.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Starts the built program as a child process and blocks until it ends. The offscreen platform
// spares it a display, and TMPDIR points it to a folder the test can look into afterwards.
ProcResult runApp(const QStringList& args, const QString& tmp)
{
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    options.env.insert("TMPDIR", tmp);
    options.timeoutMs = 120000;
    return QCoro::waitFor(Proc::run(VESK_APP_PATH, args, options));
}

// mkpath also succeeds on a folder that exists, so repeated calls in a test answer the same one.
QString tmpFolder()
{
    const QString tmp = TestHome::path() + "/tmp";
    QDir().mkpath(tmp);
    return tmp;
}

}  // namespace

TEST(EnhanceChecks, EscapedForm)
{
    // Newline, quote, tab and backslash each become a two-character escape and the whole is put in
    // quotes; the picture sign passes through as it is.
    EXPECT_EQ(EnhanceChecks::escaped("a\n\"b\"\t\\ 🖼"), "\"a\\n\\\"b\\\"\\t\\\\ 🖼\"");
}

TEST(EnhanceChecks, SendCheckPrintsTheWordsAndTheFileItems)
{
    EngineRoot root;
    const QString tmp = tmpFolder();
    const ProcResult got = runApp({"--send-check"}, tmp);
    ASSERT_TRUE(got.ok()) << got.err.toStdString();
    const QStringList lines = got.out.split('\n');
    // Three headings with their words make six lines, the timing line is the seventh, and the
    // split after the final newline adds an empty eighth.
    ASSERT_EQ(lines.size(), 8) << got.out.toStdString();
    // The words are printed escaped, so a note of two lines still takes one line of output. The
    // empty note of picture 2 leaves its sign, number and a trailing space.
    EXPECT_EQ(lines.mid(0, 6), (QStringList{
        "== words, 1 line between pictures:",
        "\"Fix the deploy. See 🖼 1 to 🖼 3.\\n\\n🖼 1 greyed out button\\n🖼 2 \\n🖼 3 the error\\nexit code 1\"",
        "== words, 0 lines:",
        "\"Fix it.\\n\\n🖼 1 a 🖼 2 b\"",
        "== no pictures:",
        "\"Just words.\"",
    }));
    // The two durations differ from run to run, so this line is matched by a pattern while the
    // rest are compared exactly.
    EXPECT_TRUE(QRegularExpression("^== 10 pictures \\(1200x800, made in \\d+ms\\): 10 file items, in order: true, all readable "
                                   "PNGs: true, types: \\[\"text/uri-list\"\\], written and read back in \\d+ms$")
                    .match(lines[6]).hasMatch())
        << lines[6].toStdString();
    EXPECT_EQ(lines[7], "");
    // The folder is gone afterwards.
    EXPECT_EQ(QDir(tmp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(root.calls().isEmpty());
}

TEST(EnhanceChecks, RenderWithoutPicturesRunsTheRewrite)
{
    EngineRoot root;
    root.script("run", QJsonObject{{"result", "Make the page load in under a second."}});
    const QString out = TestHome::path() + "/shots/out";
    QDir().mkpath(TestHome::path() + "/shots");
    const ProcResult got = runApp({"--render-enhance", "make it faster", out, "0"}, tmpFolder());
    ASSERT_TRUE(got.ok()) << got.err.toStdString();
    EXPECT_TRUE(QRegularExpression("^enhance answered in \\d+s:\nMake the page load in under a second.\n$").match(got.out).hasMatch())
        << got.out.toStdString();
    // entryList sorts by name, so "after" stands ahead of "before" although it is the later
    // picture.
    EXPECT_EQ(QDir(TestHome::path() + "/shots").entryList(QDir::Files), (QStringList{"out-after.png", "out-before.png"}));
    QImage before(out + "-before.png");
    EXPECT_EQ(before.size() / before.devicePixelRatio(), QSize(820, 560));
    ASSERT_EQ(root.callArgs().size() >= 1, true);
    bool ran = false;
    // The request may have gone to a warm process instead, so these checks apply only to a cold
    // run, and the flag tells whether there was one.
    for (const QStringList& args : root.callArgs())
        if (args.value(0) == "run") {
            ran = true;
            EXPECT_EQ(args.mid(0, 2), (QStringList{"run", "enhance"}));
            EXPECT_TRUE(args.value(2).contains("<<<\nmake it faster\n>>>"));
            // A picture count of 0 must leave the image argument out altogether.
            EXPECT_FALSE(args.contains("--image"));
        }
    // Warm or cold, the request reached the engine.
    EXPECT_TRUE(ran || !root.lines().isEmpty());
}

// With "norun" the program draws its pictures and stops short of the rewrite: no "after" file, no
// output and no call to the engine.
TEST(EnhanceChecks, RenderWithPicturesAndNoRun)
{
    EngineRoot root;
    const QString out = TestHome::path() + "/shots/p";
    QDir().mkpath(TestHome::path() + "/shots");
    struct Case {
        QStringList args;
        QStringList files;
    } cases[] = {
        {{"--render-enhance", "ask", out, "2", "norun"}, {"p-before.png", "p-expanded.png", "p-hover.png"}},
        // A count below 0 draws no picture.
        {{"--render-enhance", "ask", out, "-3", "norun"}, {"p-before.png"}},
    };
    for (const Case& c : cases) {
        // Both cases write under the same prefix, so files left by the first, such as p-hover.png,
        // would show up in the second one's listing.
        QDir(TestHome::path() + "/shots").removeRecursively();
        QDir().mkpath(TestHome::path() + "/shots");
        const ProcResult got = runApp(c.args, tmpFolder());
        ASSERT_TRUE(got.ok()) << got.err.toStdString();
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(QDir(TestHome::path() + "/shots").entryList(QDir::Files), c.files) << c.args.join(' ').toStdString();
    }
    EXPECT_TRUE(root.calls().isEmpty());
}
