/*
 * Checks turning sound files into lines of the form "name → text", at two levels. The first three
 * tests run the built program as a child process and read its output, the first of them on speech
 * made by espeak-ng. The last two call TranscribeMode::run in this process with a fake recogniser
 * and temporary files as its streams, so that the order of the tasks, the status and the exact
 * text can be checked.
 */
#include "shell/TranscribeMode.h"

#include "base/Files.h"
#include "base/Proc.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QTimer>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Waits for the program to end and returns its status and output together. The offscreen platform
// lets it start on a machine without a display.
ProcResult vesk(const QStringList& arguments)
{
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    return QCoro::waitFor(Proc::run(VESK_APP_PATH, arguments, options));
}

// A failed synthesis is recorded by the EXPECT but the path is still returned, so the calling test
// goes on with a file that may not exist.
QString spokenFile(const QString& name, const QString& text)
{
    const QString path = TestHome::path() + "/" + name;
    const ProcResult r = QCoro::waitFor(Proc::run("espeak-ng", {"-v", "en-us", "-s", "150", "-w", path, text}));
    EXPECT_TRUE(r.ok()) << r.err.toStdString();
    return path;
}

}  // namespace

TEST(TranscribeMode, PrintsEachFilesNameAndWordsInTheOrderGiven)
{
    const QString first = spokenFile("first.wav", "the report is ready");
    const QString second = spokenFile("second.wav", "please read the report");
    const ProcResult r = vesk({"--transcribe", first, second});
    ASSERT_TRUE(r.ok()) << r.err.toStdString();
    // Two lines that each end in a newline split into three parts, the last one empty.
    const QStringList lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_EQ(lines.last(), "");
    ASSERT_TRUE(lines[0].startsWith("first.wav → ")) << lines[0].toStdString();
    // "first.wav → " is 9 + 3 = 12 characters, so mid(12) is the text alone; for second.wav it is
    // 10 + 3 = 13. One word is looked for, so mishearing another does not fail the test.
    EXPECT_TRUE(lines[0].mid(12).contains("ready")) << lines[0].toStdString();
    ASSERT_TRUE(lines[1].startsWith("second.wav → ")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].mid(13).contains("please")) << lines[1].toStdString();
}

TEST(TranscribeMode, WithoutFilesPrintsNothingAndSucceeds)
{
    const ProcResult r = vesk({"--transcribe"});
    ASSERT_TRUE(r.ok()) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
}

TEST(TranscribeMode, AFileWithoutSpeechGetsTheEmptyText)
{
    const QString notAudio = TestHome::path() + "/notes.txt";
    ASSERT_TRUE(Files::writeAtomic(notAudio, "not sound"));
    // One file exists but holds no sound, the other does not exist: both still get their line, and
    // the status stays 0.
    const ProcResult r = vesk({"--transcribe", notAudio, TestHome::path() + "/missing.wav"});
    ASSERT_TRUE(r.ok()) << r.err.toStdString();
    EXPECT_EQ(r.out, "notes.txt → \nmissing.wav → \n");
}

TEST(TranscribeMode, TakesTheFilesOneAfterAnother)
{
    FakeSpeechRecognizer recognizer;
    std::FILE* out = std::tmpfile();
    ASSERT_TRUE(out);
    // The recogniser answers each file from the event loop, the second before the first would.
    int answered = 0;
    bool overlapped = false;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // A task is added for each file begun, and `answered` counts those finished, so one at a
        // time means at most answered + 1 tasks. With none answered, a second task sets the flag;
        // with as many tasks as answers, nothing is waiting and the tick does nothing.
        if (recognizer.tasks.size() > answered + 1) overlapped = true;
        if (recognizer.tasks.size() != answered + 1) return;
        // The spaces around the words must be gone from the printed line.
        recognizer.report(QString(" words of %1 ").arg(answered), true);
        ++answered;
    });
    // An interval of 0 fires at each turn of the event loop, so the answers come only while run()
    // below is waiting in one.
    ticker.start(0);
    const int status = TranscribeMode::run({"/a/one.wav", "two.wav", "/b/three.wav"}, recognizer, out);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(overlapped) << "one file at a time";
    ASSERT_EQ(recognizer.tasks.size(), 3);
    // The recogniser gets the path as it was given; only the printed name loses its folder.
    EXPECT_EQ(recognizer.tasks[1]->file, "two.wav");
    std::rewind(out);
    char buffer[512] = {};
    const size_t n = std::fread(buffer, 1, sizeof buffer - 1, out);
    std::fclose(out);
    EXPECT_EQ(QString::fromUtf8(buffer, qsizetype(n)), "one.wav → words of 0\ntwo.wav → words of 1\nthree.wav → words of 2\n");
}

// With the recogniser unavailable (its library or model missing) no empty result is
// printed as if the file were silent: the reason on standard error, status 1.
TEST(TranscribeMode, AnUnavailableRecogniserIsSaidWithItsReason)
{
    FakeSpeechRecognizer recognizer;
    recognizer.available = false;
    recognizer.reason = "its library libpocketsphinx.so.3 cannot be loaded (package libpocketsphinx3)";
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    EXPECT_EQ(TranscribeMode::run({"f.wav"}, recognizer, out, err), 1);
    EXPECT_TRUE(recognizer.tasks.isEmpty());
    // Closes the file after reading it, so each stream can be read only once.
    const auto contents = [](std::FILE* file) {
        std::rewind(file);
        char buffer[512] = {};
        const size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
        std::fclose(file);
        return QString::fromUtf8(buffer, qsizetype(n));
    };
    EXPECT_EQ(contents(out), "");
    EXPECT_EQ(contents(err), "Vesk: --transcribe: speech recognition is unavailable: its library libpocketsphinx.so.3 "
                             "cannot be loaded (package libpocketsphinx3)\n");
}
