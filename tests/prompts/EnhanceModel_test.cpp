// The Enhance model: the request text, the picture sheet, and rewrites run
// through the stand-in engine with their outcomes on a fake clock.
#include "agents/EngineLauncher.h"
#include "agents/RunState.h"
#include "agents/Vesk.h"
#include "agents/WarmAgent.h"
#include "prompts/Enhance.h"
#include "prompts/EnhanceModel.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/LogLines.h"
#include "support/Pictures.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitEnhanceModel = 30000;  // a bound on events; nothing here waits for time to pass

// The bytes are no real PNG; the request is built from the notes and their order, so they need not
// decode.
EnhanceShot shot(const QString& note)
{
    return EnhanceShot{QUuid::createUuid(), QByteArray("png"), note};
}

// Ends right where the ask begins; each expected text adds the ask and the closing marks itself.
const QString kHead = QStringLiteral("Rewrite my ask as a clear prompt for Claude.\n\nMy ask:\n<<<\n");
// Starts after the count, since "1 picture" and "2 pictures" differ while the rest stays the same.
const QString kNotes = QStringLiteral(" go with it, labelled 🖼 1… in the image. My note on each (sent under its picture as I "
                                      "wrote it, so point at the pictures, don't repeat the notes):\n");

}  // namespace

// Without pictures the text ends at the closing marks. With them come a count, the fixed sentence
// and one numbered line for each. A note of nothing but white space is replaced by "(no note)",
// while any other is kept to the letter, outer spaces and line end included.
TEST(EnhanceRequest, WrapsTheAskAndNamesEachPicture)
{
    struct Case {
        const char* what;
        QList<EnhanceShot> shots;
        QString expected;
    } cases[] = {
        {"no pictures", {}, kHead + "make it faster\n>>>"},
        {"one", {shot("the button")}, kHead + "make it faster\n>>>\n\n1 picture" + kNotes + "🖼 1: the button"},
        {"two", {shot("a"), shot("b")}, kHead + "make it faster\n>>>\n\n2 pictures" + kNotes + "🖼 1: a\n🖼 2: b"},
        {"blank note", {shot(" \n\t ")}, kHead + "make it faster\n>>>\n\n1 picture" + kNotes + "🖼 1: (no note)"},
        {"spaces kept", {shot("  look here\n")}, kHead + "make it faster\n>>>\n\n1 picture" + kNotes + "🖼 1:   look here\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnhanceModel::request("make it faster", c.shots), c.expected) << c.what;
    // The picture sign carries no variation selector.
    EXPECT_FALSE(EnhanceModel::request("x", {shot("a")}).contains(QChar(0xFE0F)));
}

namespace {

// No data, or data that does not decode, gives a null image. RGB32 makes every pixel opaque, so it
// can be compared directly with qRgb values.
QImage decoded(const std::optional<QByteArray>& png)
{
    QImage image;
    if (png) image.loadFromData(*png, "PNG");
    return image.convertToFormat(QImage::Format_RGB32);
}

bool rowIsWhite(const QImage& image, int y)
{
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    return true;
}

// The first row at or below `from`, before `to`, with a pixel that is not white; -1 for none.
int firstInkedRow(const QImage& image, int from, int to)
{
    for (int y = from; y < to; ++y)
        if (!rowIsWhite(image, y)) return y;
    return -1;
}

}  // namespace

TEST(EnhanceSheet, WidestPictureCappedAndNothingEnlarged)
{
    const QColor red(200, 30, 30), green(30, 160, 60), blue(30, 60, 200);
    // The widest picture, 3000 across, is over the cap of 1600 and shrinks to it; the other two
    // are narrower and keep their size.
    const QImage sheet = decoded(Enhance::sheet({pngBytes(3000, 300, red), pngBytes(800, 100, green), pngBytes(1, 1, blue)}));
    ASSERT_FALSE(sheet.isNull());
    // 300 × 1600 / 3000 = 160, the others as they are.
    EXPECT_EQ(sheet.size(), QSize(1600, 160 + 100 + 1 + 3 * 44));
    // Each picture has a band of 44 rows above it. The first fills rows 44 to 203, the second
    // starts at 204 + 44 = 248 and ends at 347, and the third is the single row 348 + 44 = 392.
    EXPECT_EQ(QColor(sheet.pixel(1599, 44 + 80)), red);       // shrunk to the whole width
    EXPECT_EQ(QColor(sheet.pixel(10, 44 + 159)), red);
    EXPECT_EQ(QColor(sheet.pixel(799, 248 + 50)), green);     // its own width, not stretched
    EXPECT_EQ(QColor(sheet.pixel(801, 248 + 50)), QColor(Qt::white));
    EXPECT_EQ(QColor(sheet.pixel(0, 392)), blue);
    EXPECT_EQ(QColor(sheet.pixel(1, 392)), QColor(Qt::white));
}

TEST(EnhanceSheet, BandsOf44PointsWithTheLabelSixPointsDown)
{
    const QColor fill(20, 120, 180);
    const QImage sheet = decoded(Enhance::sheet({pngBytes(400, 240, fill), pngBytes(400, 240, fill), pngBytes(400, 240, fill)}));
    // Three times a band of 44 and a picture of 240 is 3 × 284 = 852, which also puts the bands at
    // 0, 284 and 568.
    ASSERT_EQ(sheet.size(), QSize(400, 852));
    for (int band : {0, 284, 568}) {
        for (int y = band; y < band + 6; ++y) EXPECT_TRUE(rowIsWhite(sheet, y)) << "band " << band << " row " << y;
        // The exact row of the first ink depends on the font, so a range is accepted: no higher
        // than 6 rows into the band and less than 20.
        const int ink = firstInkedRow(sheet, band, band + 44);
        EXPECT_GE(ink, band + 6) << band;
        EXPECT_LT(ink, band + 20) << band;
        // The label sits at the left, from x = 8.
        for (int y = band; y < band + 44; ++y)
            for (int x = 0; x < 8; ++x) ASSERT_EQ(sheet.pixel(x, y), qRgb(255, 255, 255)) << band << " " << x << "," << y;
        // The last row of the band stays white, so the label does not run into its picture.
        EXPECT_TRUE(rowIsWhite(sheet, band + 43)) << band;
        EXPECT_EQ(QColor(sheet.pixel(0, band + 44)), fill) << band;
        // The opposite corner, to show that the picture fills its whole place, down to the row
        // before the next band.
        EXPECT_EQ(QColor(sheet.pixel(399, band + 44 + 239)), fill) << band;
    }
}

TEST(EnhanceSheet, UndecodableDataIsSkipped)
{
    EXPECT_FALSE(Enhance::sheet({}));
    EXPECT_FALSE(Enhance::sheet({QByteArray("\x89PNG not really")}));
    // The one that decodes is picture 1.
    const QImage one = decoded(Enhance::sheet({QByteArray("junk"), pngBytes(50, 20, Qt::red)}));
    // One band and one picture: 44 + 20 = 64. Had the junk kept a band of its own, the sheet would
    // be taller.
    EXPECT_EQ(one.size(), QSize(50, 64));
}

namespace {

// A model over its own warm agent and launcher, the stand-in engine as the engine.
class EnhanceRunTest : public ::testing::Test {
protected:
    // Runs after the members are built but before any test asks the engine for something. A poll
    // interval of 0 lets a run be watched without real waiting.
    void SetUp() override
    {
        qputenv("TMPDIR", QFile::encodeName(TestHome::path() + "/tmp"));
        QDir().mkpath(TestHome::path() + "/tmp");
        RunState::setPollIntervalForTesting(0);
        // The warm processes asked for after each rewrite never get ready, so
        // rewrites go cold unless a test says otherwise.
        root.script("warm", QJsonObject{{"ready", "starting"}, {"request", false}});
    }
    // Stops the warm processes first and waits for them, then for the rest of the engine's work,
    // so nothing still runs on the root when the members are destroyed.
    void TearDown() override
    {
        warm.stop();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !warm.anyRunning(); }, kWaitEnhanceModel));
        EXPECT_TRUE(root.waitUntilDone());
    }
    void waitIdle()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model.working(); }, kWaitEnhanceModel));
    }
    // The cold runs only, in the form EngineRoot::shape gives, where the picture argument reads
    // IMAGE and can be compared with a fixed word.
    QList<QStringList> runCalls() const
    {
        QList<QStringList> out;
        for (const QStringList& args : root.callArgs())
            if (args.value(0) == "run") out << EngineRoot::shape(args);
        return out;
    }

    // The order of the members matters: each is built from those above it and destroyed before
    // them. The model refers to the warm agent, whose callback uses the launcher, which works on
    // the root.
    FakeClock clock{QDateTime(QDate(2026, 10, 3), QTime(9, 0), QTimeZone("Europe/Paris"))};
    EngineRoot root;
    EngineLauncher launcher{root.path(), {}};
    WarmAgent warm{"enhance", [] { return Vesk::root(); },
                   [this](const QStringList& args, WarmAgent::Started started) { launcher.vesk(args, std::move(started)); }};
    EnhanceModel model{warm};
};

}  // namespace

TEST_F(EnhanceRunTest, ColdRunTakesThePictureSheetOnlyWithPictures)
{
    // The outer white space is there to be trimmed: the expected request holds the bare ask.
    model.setDraft("  make it faster \n");
    model.enhance();
    EXPECT_TRUE(model.working());
    EXPECT_EQ(model.since(), clock.now());
    waitIdle();
    EXPECT_EQ(model.result(), "Stand-in answer to: " + EnhanceModel::request("make it faster", {}));
    EXPECT_EQ(model.problem(), std::nullopt);

    model.attach(pngBytes(400, 240));
    clock.advance(2);
    model.enhance();
    waitIdle();
    const QList<QStringList> calls = runCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0], (QStringList{"run", "enhance", EnhanceModel::request("make it faster", {})}));
    // The request names the picture and its note, while the image itself travels as one separate
    // argument.
    EXPECT_EQ(calls[1], (QStringList{"run", "enhance", EnhanceModel::request("make it faster", model.shots()), "--image", "IMAGE"}));
    // A fresh warm process is asked for after each rewrite.
    int warmCalls = 0;
    for (const QStringList& args : root.callArgs()) warmCalls += args == QStringList{"warm", "enhance"};
    EXPECT_GE(warmCalls, 1);
    // The clock stands still during each rewrite, so both take 0ms; the two seconds advanced
    // between them count towards neither.
    EXPECT_EQ(TestHome::logLines("enhance: done in"), (QStringList{"enhance: done in 0ms", "enhance: done in 0ms"}));
    EXPECT_EQ(TestHome::logLines("enhance: picture"), QStringList{"enhance: picture 1 attached"});
}

TEST_F(EnhanceRunTest, ReadyWarmProcessTakesTheRequest)
{
    // Replaces the script from SetUp, under which warm processes never get ready.
    root.script("warm", QJsonObject{});
    warm.prepare(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return warm.isReady(); }, kWaitEnhanceModel));
    model.setDraft("tidy");
    model.attach(pngBytes());
    model.enhance();
    waitIdle();
    // No cold run took place: the request went as a single line to the process that was waiting,
    // with the picture inside that line.
    EXPECT_TRUE(runCalls().isEmpty());
    const auto lines = root.lines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first()["line"].toString().contains("\"image\""));
    EXPECT_TRUE(model.result().startsWith("Stand-in answer to: Rewrite my ask"));
}

TEST_F(EnhanceRunTest, BlankAskOrOneAlreadyWorkingStartsNothing)
{
    model.setDraft(" \n\t");
    model.enhance();
    EXPECT_FALSE(model.working());
    model.setDraft("go");
    model.enhance();
    // Kept to tell a refused second call from a restart, which would have moved the start five
    // seconds on.
    const QDateTime first = model.since();
    clock.advance(5);
    model.enhance();  // still working: nothing
    EXPECT_EQ(model.since(), first);
    waitIdle();
    // One run in all: neither the blank ask nor the second call reached the engine.
    EXPECT_EQ(runCalls().size(), 1);
}

// Only a run that is done with a non-empty result replaces the old one. Otherwise the engine's
// stderr, trimmed, becomes the problem, with a fixed message where there is none; a call that
// yields no run id counts as not started.
TEST_F(EnhanceRunTest, OutcomesOfARewrite)
{
    struct Case {
        const char* what;
        QJsonObject answer;
        std::optional<QString> problem;
        QString result;
    } cases[] = {
        {"done with a result", {{"result", "The prompt."}}, std::nullopt, "The prompt."},
        {"done, empty result, stderr", {{"result", ""}, {"stderr", "  claude: rate limited\n"}}, "claude: rate limited", "earlier"},
        {"done, empty result, no stderr", {{"result", ""}}, EnhanceModel::noAnswer(), "earlier"},
        {"failed with stderr", {{"status", "died"}, {"stderr", "boom"}}, "boom", "earlier"},
        {"no run id", {{"exit", 1}}, EnhanceModel::notStarted(), "earlier"},
    };
    for (const Case& c : cases) {
        // Put in before each case, so that a failed rewrite can be seen to leave the former result
        // standing.
        model.setResult("earlier");
        root.script("run", c.answer);
        model.setDraft("ask");
        model.enhance();
        waitIdle();
        EXPECT_EQ(model.problem(), c.problem) << c.what;
        EXPECT_EQ(model.result(), c.result) << c.what;
        // Lets the engine finish this case before the next one changes its script.
        EXPECT_TRUE(root.waitUntilDone());
    }
}

TEST_F(EnhanceRunTest, NoAnswerAfterFiveMinutes)
{
    // The run never leaves "working".
    root.script("run", QJsonObject{{"status", "working"}});
    model.setDraft("ask");
    model.enhance();
    // The run has started and is being watched.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !TestHome::logLines("enhance: run started in").isEmpty(); }, kWaitEnhanceModel));
    // Gives the watcher several turns with the clock unmoved, to show that a run which stays
    // "working" is not ended early.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(model.working());
    // One second past the limit on the fake clock, so the five minutes cost no real time.
    clock.advance(RunState::limitSeconds + 1);
    waitIdle();
    EXPECT_EQ(model.problem(), QStringLiteral("No answer after 5 minutes."));
}

// The rewrite must still end when no process can be started, or the model would stay working and
// refuse each later ask.
TEST_F(EnhanceRunTest, EngineThatCannotStartEndsTheRewrite)
{
    // No engine at the root: the launcher answers with nothing.
    QFile::remove(root.program());
    model.setDraft("ask");
    model.enhance();
    waitIdle();
    EXPECT_EQ(model.problem(), EnhanceModel::notStarted());
    EXPECT_FALSE(model.working());
}

TEST(EnhanceAttach, EachAttachLogsTheCountAndRemovingRenumbers)
{
    EnhanceModel model;
    QSignalSpy changed(&model, &EnhanceModel::changed);
    // The widths 10, 11 and 12 make the pictures differ, so the later comparison shows which ones
    // are left and in what order.
    for (int i = 0; i < 3; ++i) model.attach(pngBytes(10 + i, 10));
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(TestHome::logLines("enhance: picture"),
              (QStringList{"enhance: picture 1 attached", "enhance: picture 2 attached", "enhance: picture 3 attached"}));
    // The ids are copied before the removal, because positions shift: the picture at index 1 moves
    // to 0, and its number from 2 to 1.
    const QUuid second = model.shots()[1].id, third = model.shots()[2].id;
    model.remove(model.shots()[0].id);
    EXPECT_EQ(model.number(second), 1);
    EXPECT_EQ(model.number(third), 2);
    EXPECT_EQ(model.pictures(), (QList<QByteArray>{pngBytes(11, 10), pngBytes(12, 10)}));
    // The note is set by id, so it lands on the picture that was third and now stands at index 1.
    model.setNote(third, "here");
    EXPECT_EQ(model.shots()[1].note, "here");
}
