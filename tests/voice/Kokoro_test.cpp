// Kokoro against the stand-in speech process (espeak-ng behind the line
// protocol, started through the stand-in `uv`), playing through a recording player.
#include "voice/Kokoro.h"

#include "agents/Vesk.h"
#include "base/Files.h"
#include "base/Text.h"
#include "support/Event.h"
#include "support/FakeWavPlayer.h"
#include "support/QtPrinting.h"
#include "support/SpeechRoot.h"
#include "support/TestHome.h"
#include "voice/KokoroText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <iostream>
#include <qcoro/qcorotask.h>

namespace {

// Follows text through Kokoro: it goes in by speak() or by begin(), append() and end(), is cut
// into chunks, and each chunk becomes one request line to the speech process. The WAV file made
// for it goes to the player and is deleted afterwards. Sounds end only when a test finishes them,
// so the test decides how far playback has come. The speech root and the player are declared
// before kokoro, so they are there when it is made and outlive it.
class KokoroTest : public ::testing::Test {
protected:
    void SetUp() override { speech.install({"af_heart", "bm_lewis"}); }
    void TearDown() override
    {
        if (HasFailure()) std::cerr << "log:\n" << TestHome::readLog().toStdString();
        // Let the speech process end and its helpers go, so nothing is left behind.
        QSignalSpy ended(&kokoro, &Kokoro::processEnded);
        // The spy stands before quit(), so the signal can't slip by. When quit() answers false
        // there is no end to wait for, as in a test that started no process.
        if (kokoro.quit()) {
            EXPECT_TRUE(ended.wait(20000));
        }
        // Objects given to deleteLater() would otherwise wait for an event loop that may not run
        // again before the fixture goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Waits until `count` sounds have started in all.
    bool waitPlaying(int count)
    {
        // The size is looked at first, so sounds that started earlier count as well. The 20
        // seconds are for each wait, not for all of them together.
        while (player.started.size() < count)
            if (!startedSpy.wait(20000)) return false;
        return true;
    }
    // Finishes each sound as it starts until `count` have played to their end.
    bool playThrough(int count)
    {
        // Counts from the fixture's first sound, so it is meant for a test that hasn't finished
        // any sound yet.
        for (int n = 0; n < count; ++n)
            if (!waitPlaying(n + 1) || !player.finishCurrent()) return false;
        // The end of the last sound reaches Kokoro through the event queue.
        QCoreApplication::processEvents();
        return true;
    }
    QStringList requestTexts() const { return speech.requested("text"); }
    QStringList requestOuts() const { return speech.requested("out"); }

    SpeechRoot speech;
    FakeWavPlayer player;
    QSignalSpy startedSpy{&player, &FakeWavPlayer::playing};
    Kokoro kokoro;
    Event done;
};

bool isWav(const QByteArray& bytes)
{
    // A WAV file has "RIFF", four bytes of size, then "WAVE" at offset 8. The 1000 bytes rule out
    // a header with next to no sound behind it.
    return bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE" && bytes.size() > 1000;
}

}  // namespace

TEST_F(KokoroTest, SpeaksAWholeTextChunkByChunkInOrder)
{
    const QString text = QStringLiteral(
        "Hello there. This is the second sentence, which is a bit longer than the first one, so it is cut apart. "
        "And a third.");
    int plays = 0;
    kokoro.onPlay = [&] { ++plays; };
    kokoro.speak(text, "af_heart", [&] { done.raise(); });

    ASSERT_TRUE(playThrough(4));
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(done.count(), 1);

    // The first piece is cut into clauses; the second piece, with three chunks queued, is not.
    const QStringList chunks = {"Hello there. This is the second sentence,", "which is a bit longer than the first one,",
                                "so it is cut apart.", "And a third."};
    EXPECT_EQ(requestTexts(), chunks);
    // One compact JSON object per line with exactly the three texts.
    const QRegularExpression wavName(QStringLiteral("^vesk-voice-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.wav$"));
    for (const QString& line : speech.requestLines()) {
        EXPECT_FALSE(line.contains(QLatin1Char('\n')));
        const QJsonObject request = QJsonDocument::fromJson(line.toUtf8()).object();
        EXPECT_EQ(request.keys(), (QStringList{"out", "text", "voice"})) << line.toStdString();
        EXPECT_EQ(request.value("voice").toString(), QStringLiteral("af_heart"));
        const QFileInfo out(request.value("out").toString());
        EXPECT_EQ(out.absolutePath(), QDir::tempPath());
        EXPECT_TRUE(wavName.match(out.fileName()).hasMatch()) << out.fileName().toStdString();
        // Writing the parsed object again must give the same bytes, which shows that the line had
        // no spare spaces and its keys in sorted order.
        EXPECT_EQ(QJsonDocument(request).toJson(QJsonDocument::Compact), line.toUtf8());
    }
    // Played in order, each a real WAV made by the speech process, each deleted once played.
    EXPECT_EQ(player.started, requestOuts());
    ASSERT_EQ(player.audio.size(), 4);
    for (const QByteArray& audio : player.audio) EXPECT_TRUE(isWav(audio));
    for (const QString& out : requestOuts()) EXPECT_FALSE(QFile::exists(out)) << out.toStdString();
    EXPECT_EQ(plays, 4);

    int chunkChars = 0;
    for (const QString& c : chunks) chunkChars += Text::graphemeCount(c);
    // The chunks have 41 + 41 + 19 + 12 = 113 characters, the pieces 103 + 12 = 115. The two
    // spaces where the first piece was cut are in no chunk, so a text played to its end still has
    // fewer characters played than appended.
    EXPECT_EQ(kokoro.playedChars, chunkChars);
    int pieceChars = 0;
    for (const QString& piece : KokoroText::split(text)) pieceChars += Text::graphemeCount(piece);
    EXPECT_EQ(kokoro.appendedChars, pieceChars);

    // Started once, through uv on the program's PATH, with the script under the engine root.
    const auto starts = speech.starts();
    ASSERT_EQ(starts.size(), 1);
    EXPECT_EQ(starts[0].value("name").toString(), QStringLiteral("uv"));
    EXPECT_EQ(starts[0].value("args").toArray().toVariantList(),
              (QVariantList{"run", "--quiet", "--script", qEnvironmentVariable("VESK_ROOT") + "/voice/kokoro.py", "--server"}));
    EXPECT_EQ(starts[0].value("PATH").toString(), Vesk::path());
    EXPECT_TRUE(TestHome::readLog().contains("kokoro helper kokoro stand-in ready (espeak-ng)"));
}

TEST_F(KokoroTest, AStreamCutsOnlyItsEarlyTextAndEndsAtOnceWhenAllHasPlayed)
{
    const QString early = QStringLiteral(
        "When the morning comes around slowly, we leave the house quietly, and we walk down to the sea together");
    const QString later = QStringLiteral(
        "Later on, when the sun is up and high in the sky, we come back home again, tired, happy, and hungry.");
    kokoro.begin("bm_lewis", [&] { done.raise(); });
    kokoro.append("  " + early + "\n");
    kokoro.append(later, QStringLiteral("af_heart"));
    // Blank text makes no request and adds nothing to the count; the spaces around the first text
    // aren't counted either.
    kokoro.append("   ");

    ASSERT_TRUE(playThrough(4));
    // Over 90 characters each; the second comes with three chunks queued and stays whole.
    EXPECT_EQ(requestTexts(), (QStringList{"When the morning comes around slowly,", "we leave the house quietly,",
                                           "and we walk down to the sea together", later}));
    QStringList voices;
    for (const QJsonObject& r : speech.requests()) voices << r.value("voice").toString();
    EXPECT_EQ(voices, (QStringList{"bm_lewis", "bm_lewis", "bm_lewis", "af_heart"}));
    EXPECT_EQ(kokoro.appendedChars, Text::graphemeCount(early) + Text::graphemeCount(later));

    // Everything has played and the stream is still open: end() completes it now.
    EXPECT_EQ(done.count(), 0);
    kokoro.end();
    EXPECT_EQ(done.count(), 1);
    // Closed: more text is ignored.
    kokoro.append("Too late.");
    EXPECT_EQ(speech.requests().size(), 4);
}

TEST_F(KokoroTest, AnEmptyTextOrStreamCompletesAtOnce)
{
    kokoro.speak(" \n  ", "af_heart", [&] { done.raise(); });
    // Read with no event loop in between: the callback has to run inside speak() itself, since no
    // sound will ever end to trigger it.
    EXPECT_EQ(done.count(), 1);
    kokoro.begin("af_heart", [&] { done.raise(); });
    kokoro.end();
    EXPECT_EQ(done.count(), 2);
    EXPECT_TRUE(player.opened.isEmpty());
}

TEST_F(KokoroTest, AStopMakesALateReplyDeleteItsFileAndANewStreamGoesOn)
{
    Event first;
    kokoro.begin("af_heart", [&] { first.raise(); });
    kokoro.append("The first stream.");
    kokoro.stop();
    // "The first stream." has 17 characters, and stop() doesn't reset them. No event has been
    // handled since append(), so the reply is sure to come after the stop.
    EXPECT_EQ(kokoro.appendedChars, 17);

    kokoro.begin("af_heart", [&] { done.raise(); });
    kokoro.append("The second stream.");
    kokoro.end();
    ASSERT_TRUE(waitPlaying(1));
    const QStringList outs = requestOuts();
    ASSERT_EQ(outs.size(), 2);
    // Replies come in the order of the requests, so the first one has been dealt with by the time
    // the second stream is heard.
    EXPECT_EQ(player.started, QStringList{outs[1]});
    EXPECT_FALSE(QFile::exists(outs[0]));  // made after the stop, deleted on arrival
    player.finishCurrent();
    ASSERT_TRUE(done.wait());
    // A stopped stream never calls its callback; only the new one's is raised.
    EXPECT_EQ(first.count(), 0);
    EXPECT_EQ(player.opened, QStringList{outs[1]});
}

TEST_F(KokoroTest, AStopKeepsTheCountsAndDeletesWhatWasMade)
{
    kokoro.begin("af_heart", [&] { done.raise(); });
    kokoro.append("One little sentence.");
    ASSERT_TRUE(waitPlaying(1));
    kokoro.append("Another one.");
    const QString playing = player.started.first();
    kokoro.stop();
    EXPECT_TRUE(!player.current || !player.current->isPlaying());
    EXPECT_FALSE(QFile::exists(playing));
    // 20 + 12 = 32 characters were appended. Only the first chunk began to play, and it counts
    // with all its 20 although it was cut off.
    EXPECT_EQ(kokoro.appendedChars, 32);
    EXPECT_EQ(kokoro.playedChars, 20);
    EXPECT_EQ(kokoro.level(), 0.0);
    // The second chunk's reply comes after the stop: its file goes, nothing plays.
    kokoro.render("Flush.", "af_heart", [&](std::optional<QString> file) {
        if (file) QFile::remove(*file);
        done.raise();
    });
    // The render was asked for last and is answered last, so by now the late reply to the second
    // chunk has been handled and the checks below don't come too early.
    ASSERT_TRUE(done.wait());
    EXPECT_EQ(player.started.size(), 1);
    EXPECT_FALSE(QFile::exists(requestOuts().at(1)));
}

TEST_F(KokoroTest, AnErrorReplyIsLoggedAndEndsTheStream)
{
    // One entry for each request, in order: the first chunk gets its sound, the second an error.
    speech.script({{"replies", QJsonArray{"ok", "voice file is broken"}}});
    kokoro.begin("af_heart", [&] { done.raise(); });
    kokoro.append("First part.");
    kokoro.append("Second part.");
    ASSERT_TRUE(waitPlaying(1));
    const QString playing = player.started.first();
    // Nobody called end(): the failed reply alone completes the stream, stops the sound still
    // playing and has its file deleted.
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(TestHome::readLog().contains("kokoro: voice file is broken"));
    EXPECT_TRUE(!player.current || !player.current->isPlaying());
    EXPECT_FALSE(QFile::exists(playing));
    EXPECT_EQ(player.started.size(), 1);
}

TEST_F(KokoroTest, AFileThatCannotBePlayedEndsTheStream)
{
    player.failing = true;
    kokoro.speak("Nobody hears this.", "af_heart", [&] { done.raise(); });
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(player.started.isEmpty());
    // The speech was made, and its file has to go even though it was never played.
    EXPECT_FALSE(QFile::exists(requestOuts().at(0)));
}

TEST_F(KokoroTest, RendersAndAStreamInBetweenGetTheirOwnRepliesInOrder)
{
    speech.script({{"replies", QJsonArray{"ok", "ok", "no room on the disk"}}});
    QList<std::optional<QString>> answers;
    kokoro.render("The first render.", "bm_lewis", [&](std::optional<QString> file) {
        answers << file;
        done.raise();
    });
    kokoro.begin("af_heart", [] {});
    kokoro.append("The stream.");
    kokoro.render("The second render.", "af_heart", [&](std::optional<QString> file) {
        answers << file;
        done.raise();
    });
    // Two raises, one from each render; the stream's own callback does nothing.
    ASSERT_TRUE(done.wait(2));
    ASSERT_TRUE(waitPlaying(1));

    const QStringList outs = requestOuts();
    EXPECT_EQ(requestTexts(), (QStringList{"The first render.", "The stream.", "The second render."}));
    ASSERT_EQ(answers.size(), 2);
    ASSERT_TRUE(answers[0].has_value());
    EXPECT_EQ(*answers[0], outs[0]);
    // A rendered file has a prefix of its own and belongs to the caller, who removes it below.
    // Files of a stream are deleted by Kokoro.
    EXPECT_TRUE(QFileInfo(*answers[0]).fileName().startsWith("vesk-tg-"));
    EXPECT_TRUE(isWav(Files::read(*answers[0]).value_or(QByteArray())));
    EXPECT_EQ(answers[1], std::nullopt);
    EXPECT_TRUE(TestHome::readLog().contains("kokoro render: no room on the disk"));
    EXPECT_EQ(player.started, QStringList{outs[1]});
    QFile::remove(*answers[0]);
}

TEST_F(KokoroTest, RenderAsACoroutine)
{
    auto file = QCoro::waitFor(kokoro.render(QStringLiteral("Rendered."), QStringLiteral("af_heart")));
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(isWav(Files::read(*file).value_or(QByteArray())));
    QFile::remove(*file);
}

TEST_F(KokoroTest, TheProcessEndingFailsEveryPendingRequest)
{
    speech.script({{"exitAt", 2}});
    // The outer optional tells whether the callback ran, the inner one whether it brought a file.
    // With a single one, "not called" and "called with nothing" would look the same.
    std::optional<std::optional<QString>> rendered;
    kokoro.begin("af_heart", [&] { done.raise(); });
    kokoro.append("One.");
    kokoro.append("Two.");
    kokoro.render("Three.", "af_heart", [&](std::optional<QString> file) { rendered = file; });
    ASSERT_TRUE(done.wait());
    ASSERT_TRUE(rendered.has_value());
    EXPECT_EQ(*rendered, std::nullopt);
    EXPECT_TRUE(TestHome::readLog().contains("kokoro helper ended: exit 3"));
    EXPECT_EQ(player.started.size(), 1);  // "One." was answered before the end
    EXPECT_TRUE(!player.current || !player.current->isPlaying());

    // The next speech starts a new process.
    speech.script({});
    Event again;
    kokoro.speak("Once more.", "af_heart", [&] { again.raise(); });
    // The player's list still holds "One.", so the wait is for one sound more than it has now: the
    // second.
    const qsizetype before = player.started.size();
    ASSERT_TRUE(waitPlaying(int(before) + 1));
    player.finishCurrent();
    ASSERT_TRUE(again.wait());
    EXPECT_EQ(speech.starts().size(), 2);
}

TEST_F(KokoroTest, AProcessThatCannotRunFailsTheStream)
{
    QFile::remove(speech.uv());  // env finds no uv on the PATH
    kokoro.speak("Nobody runs this.", "af_heart", [&] { done.raise(); });
    ASSERT_TRUE(done.wait());
    EXPECT_TRUE(player.started.isEmpty());
    // env itself does start and then exits with 127, its status for a command it can't find. The
    // failure therefore arrives as a process that ended, and the stream completes through that.
    EXPECT_TRUE(TestHome::readLog().contains("kokoro helper ended: exit 127"));
}

TEST_F(KokoroTest, WithoutAnEngineRootNothingStartsAndEverythingAnswersAtOnce)
{
    const QByteArray root = qgetenv("VESK_ROOT");
    qunsetenv("VESK_ROOT");
    EXPECT_FALSE(kokoro.start());
    kokoro.speak("Silence.", "af_heart", [&] { done.raise(); });
    EXPECT_EQ(done.count(), 1);
    bool answered = false;
    // Becomes true only if the callback ran, and ran without a file, before render() returned.
    kokoro.render("Silence.", "af_heart", [&](std::optional<QString> file) { answered = !file.has_value(); });
    EXPECT_TRUE(answered);
    // Put back before TearDown(), so the rest of the fixture finds the environment it was made
    // with.
    qputenv("VESK_ROOT", root);
    EXPECT_TRUE(speech.starts().isEmpty());
}

TEST_F(KokoroTest, AMissingChosenVoiceSpeaksWithTheFirstInstalledOne)
{
    kokoro.begin("bf_emma", [&] { done.raise(); });
    kokoro.append("First.");
    kokoro.append("Second.");
    kokoro.append("Third.", QStringLiteral("bm_lewis"));
    kokoro.end();
    ASSERT_TRUE(playThrough(3));
    ASSERT_TRUE(done.wait());
    QStringList voices;
    for (const QJsonObject& r : speech.requests()) voices << r.value("voice").toString();
    EXPECT_EQ(voices, (QStringList{"af_heart", "af_heart", "bm_lewis"}));
    // Two texts used the replacement, but it is logged once. The third names an installed voice
    // and gets it.
    EXPECT_EQ(TestHome::readLog().count("kokoro: voice bf_emma is not installed, speaking with af_heart"), 1);
}

TEST_F(KokoroTest, TheLevelFollowsThePlayingSound)
{
    kokoro.begin("af_heart", [&] { done.raise(); });
    EXPECT_EQ(kokoro.level(), 0.0);
    kokoro.append("Loud and clear.");
    ASSERT_TRUE(waitPlaying(1));
    // The values fit (power + 50) / 50, held between 0 and 1: -20 gives 30 / 50 = 0.6, -80 would
    // give -0.6 and stays at 0, and 6 would give 1.12 and stays at 1.
    const QList<std::pair<double, double>> levels = {{-20.0, 0.6}, {-50.0, 0.0}, {-80.0, 0.0}, {0.0, 1.0}, {6.0, 1.0}};
    for (const auto& [power, level] : levels) {
        player.power = power;
        EXPECT_DOUBLE_EQ(kokoro.level(), level) << power;
    }
    player.finishCurrent();
    // The end of the sound reaches Kokoro through the event queue, so the level is read after a
    // turn of it.
    QCoreApplication::processEvents();
    EXPECT_EQ(kokoro.level(), 0.0);
}
