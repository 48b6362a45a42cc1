// Voice's speech out: Kokoro paths against the stand-in speech process (a real
// child rendering with espeak-ng, played through a recording player), system
// voice paths against the synthesizer double.
#include "voice/Voice.h"

#include "base/Files.h"
#include "platform/Defaults.h"
#include "voice/Kokoro.h"
#include "voice/KokoroText.h"
#include "voice/Pronounce.h"
#include "support/Event.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/FakeSpeechSynth.h"
#include "support/FakeWavPlayer.h"
#include "support/QtPrinting.h"
#include "support/SpeechRoot.h"
#include "support/LogLines.h"
#include "support/TestHome.h"
#include "voice/VoiceText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

// Builds a voice whose id is "id-" plus its name, so an expectation on voiceId such as "id-Ava"
// tells which voice was picked. The defaults describe a plain US English voice, and a test names
// just what differs.
SystemVoice systemVoice(const QString& name, const QString& language = QStringLiteral("en-US"), int quality = 1,
                        bool novelty = false)
{
    return {QStringLiteral("id-") + name, name, language, quality, novelty};
}

// The four bytes between the two tags are the RIFF chunk size, which varies, so they are skipped.
// The length test turns away a file that holds a header and hardly any sound.
bool isWavVoiceSpeech(const QByteArray& bytes)
{
    return bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE" && bytes.size() > 1000;
}

// Holds the real Kokoro and the doubles that each Voice is built on. A test sets up installed
// voices, defaults and name files first, then calls make(), then drives playback by hand with
// playThrough or synthFinishes. Nothing finishes a sound or utterance by itself, so a test decides
// exactly when speech ends.
class VoiceSpeechTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (HasFailure()) std::cerr << "log:\n" << TestHome::readLog().toStdString();
        // The spy watches the voice and the voice was built on kokoro, so they go in that order,
        // before the process is told to quit.
        spoken.reset();
        voice.reset();
        // Let the speech process end and its helpers go, so nothing is left behind.
        QSignalSpy ended(&kokoro, &Kokoro::processEnded);
        // The spy above exists before quit() is called, so an end reported at once is not missed.
        // When quit() returns false there is nothing to wait for.
        if (kokoro.quit()) {
            EXPECT_TRUE(ended.wait(20000));
        }
        // Objects given to deleteLater are freed by this call, since no event loop runs after the
        // test to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts a fresh Voice and a fresh record of its markers. The new Voice is built before the
    // assignment destroys the old one, so for a moment both exist on the same doubles. A reference
    // from an earlier call dangles afterwards.
    Voice& make()
    {
        spoken.reset();
        voice = std::make_unique<Voice>(recognizer, synth, kokoro);
        // Attached after construction, so markers() starts empty even if the constructor changes
        // the id.
        spoken = std::make_unique<QSignalSpy>(voice.get(), &Voice::speakingIDChanged);
        return *voice;
    }
    // The markers published so far, silence as "".
    QStringList markers() const
    {
        QStringList out;
        for (const QList<QVariant>& args : *spoken) out << args.at(0).toString();
        return out;
    }
    // Waits until at least count sounds have started since the test began. The count is checked
    // before each wait, so sounds that have already started return at once. The 20 seconds apply
    // to each wait, not to the whole call.
    bool waitPlaying(int count)
    {
        while (player.started.size() < count)
            if (!startedSpy.wait(20000)) return false;
        return true;
    }
    // Finishes each sound as it starts until `count` have played to their end.
    bool playThrough(int count)
    {
        // Counting begins at the sounds already started, and those are not finished here. With one
        // started and a count of 2, the loop runs once, for the second sound.
        for (int n = int(player.started.size()); n < count; ++n)
            if (!waitPlaying(n + 1) || !player.finishCurrent()) return false;
        // Lets the end of the last sound reach the voice, so speakingID() is settled when the
        // caller reads it.
        QCoreApplication::processEvents();
        return true;
    }
    QStringList requestTexts() const { return speech.requested("text"); }
    QStringList requestVoices() const { return speech.requested("voice"); }
    // The synthesizer's word reaches the voice as a task of its own.
    void synthFinishes()
    {
        // A failed ASSERT in a helper leaves the helper, not the test that called it.
        ASSERT_TRUE(synth.finishCurrent());
        QCoreApplication::processEvents();
    }

    SpeechRoot speech;
    FakeWavPlayer player;
    // Takes the address of player, so player has to be declared above it.
    QSignalSpy startedSpy{&player, &FakeWavPlayer::playing};
    FakeSpeechSynth synth;
    FakeSpeechRecognizer recognizer;
    Kokoro kokoro;
    // Declared after the recognizer, the synthesizer and kokoro, so that it would also be
    // destroyed before them if TearDown had not reset it.
    std::unique_ptr<Voice> voice;
    std::unique_ptr<QSignalSpy> spoken;
};

}  // namespace

TEST_F(VoiceSpeechTest, SpeaksAPreparedTextWithKokoroAndANewSpeechReplacesIt)
{
    speech.install({"af_heart", "bm_lewis"});
    // Written before the voice is made, so the name list is in place for the first request.
    ASSERT_TRUE(Files::writeAtomic(Pronounce::url(), Pronounce::encode({{"Ivan", "ee-VAHN"}})));
    Voice& v = make();
    v.speak(QStringLiteral("Ask **Ivan** about [the plan](https://example.com/plan)."), QStringLiteral("run-1"));
    EXPECT_EQ(v.speakingID(), "run-1");
    // The first sound must really be playing here, otherwise the second speech would have nothing
    // to cut off.
    ASSERT_TRUE(waitPlaying(1));
    // The stars go, the link shrinks to its label, and the name list turns "Ivan" into "ee-VAHN"
    // before the text is sent.
    EXPECT_EQ(requestTexts(), QStringList{"Ask ee-VAHN about the plan."});
    EXPECT_EQ(requestVoices(), QStringList{"af_heart"});

    // The second speech cuts the first off; the first's end never comes.
    v.speak(QStringLiteral("Something else."), QStringLiteral("run-2"));
    EXPECT_EQ(v.speakingID(), "run-2");
    // Having no current sound and having a stopped one both count as silence.
    EXPECT_TRUE(!player.current || !player.current->isPlaying());
    // One sound has started already, so this waits for the second speech's sound and finishes that
    // one.
    ASSERT_TRUE(playThrough(2));
    EXPECT_EQ(v.speakingID(), "");
    // The empty marker between the ids shows that the first speech is ended before the second is
    // announced.
    EXPECT_EQ(markers(), (QStringList{"run-1", "", "run-2", ""}));
    EXPECT_EQ(TestHome::logLines("speak "), (QStringList{"speak run-1 with Kokoro af_heart", "speak run-2 with Kokoro af_heart"}));
    EXPECT_TRUE(synth.spoken.isEmpty());
}

TEST_F(VoiceSpeechTest, ALateSystemFinishOfAnEarlierSpeechLeavesTheNewerIdAlone)
{
    synth.installed = {systemVoice("Alex")};
    Voice& v = make();
    v.speak(QStringLiteral("First."), QStringLiteral("a"));
    // The synthesizer is done with "a", but its word is still on its way when "b" starts.
    ASSERT_TRUE(synth.finishCurrent());
    v.speak(QStringLiteral("Second."), QStringLiteral("b"));
    QCoreApplication::processEvents();
    EXPECT_EQ(v.speakingID(), "b");

    synthFinishes();
    EXPECT_EQ(v.speakingID(), "");
    // A single empty marker follows "b", and it comes from its own finish. The late word of "a"
    // published nothing.
    EXPECT_EQ(markers(), (QStringList{"a", "", "b", ""}));
    ASSERT_EQ(synth.spoken.size(), 2);
    EXPECT_EQ(synth.spoken[1].text, "Second.");
    EXPECT_EQ(synth.spoken[1].voiceId, "id-Alex");
}

TEST_F(VoiceSpeechTest, SystemVoicesAreEnglishBestFirstAndTheLogNamesTheTopFour)
{
    synth.installed = {systemVoice("Zed"),          systemVoice("Samantha"),           systemVoice("Alex"),
                       systemVoice("Ava", "en-GB", 2), systemVoice("Amélie", "fr-FR", 3), systemVoice("Bubbles", "en-US", 1, true),
                       systemVoice("Karen", "en-AU"), systemVoice("Moira", "en-IE")};
    QStringList names;
    for (const SystemVoice& voice : Voice::voices()) names << voice.name;
    // Amélie is left out as French despite the highest quality, and Bubbles as a novelty voice.
    // Ava leads with quality 2. Among the voices of quality 1 the order is neither that of
    // installation nor the alphabet: Zed was listed first and comes last, and Samantha stands
    // before Alex.
    EXPECT_EQ(names, (QStringList{"Ava", "Samantha", "Alex", "Karen", "Moira", "Zed"}));

    Voice& v = make();
    const Voice::Pick chosen = v.pick();
    // A pick names one engine: with no Kokoro installed its side is empty and the system side is
    // set.
    EXPECT_EQ(chosen.kokoro, std::nullopt);
    ASSERT_TRUE(chosen.system.has_value());
    EXPECT_EQ(chosen.system->name, "Ava");

    v.speak(QStringLiteral("Hello."), QStringLiteral("r1"));
    ASSERT_EQ(synth.spoken.size(), 1);
    EXPECT_EQ(synth.spoken[0].voiceId, "id-Ava");
    // Six voices qualify, and the line stops after four, so Moira and Zed are missing from it.
    EXPECT_EQ(TestHome::logLines("speak "), QStringList{"speak r1 with Ava (top voices: Ava, Samantha, Alex, Karen)"});
    // The synthesizer's word is handled on its own turn of the event loop.
    ASSERT_TRUE(synth.finishCurrent());
    EXPECT_EQ(v.speakingID(), "r1");
    QCoreApplication::processEvents();
    EXPECT_EQ(v.speakingID(), "");
}

TEST_F(VoiceSpeechTest, WithoutEnglishVoicesTheDefaultSpeaks)
{
    // The one installed voice is French, so it is passed over. The text is still handed to the
    // synthesizer, and the list in the log line has no names.
    synth.installed = {systemVoice("Amélie", "fr-FR")};
    Voice& v = make();
    v.speak(QStringLiteral("Hello."), QStringLiteral("r1"));
    ASSERT_EQ(synth.spoken.size(), 1);
    EXPECT_EQ(synth.spoken[0].voiceId, "");
    EXPECT_EQ(TestHome::logLines("speak "), QStringList{"speak r1 with default (top voices: )"});
    EXPECT_EQ(v.speakingID(), "r1");
}

TEST_F(VoiceSpeechTest, AKokoroStreamSpeaksItsPiecesAndEndsWhenTheLastHasPlayed)
{
    speech.install({"af_heart", "bm_lewis"});
    Voice& v = make();
    v.setVoiceID(QStringLiteral("kokoro:bm_lewis"));
    EXPECT_EQ(Defaults::shared().get(VoiceSettings::voiceID), "kokoro:bm_lewis");

    v.beginSpeaking(QStringLiteral("turn-7"));
    v.appendSpeech(QStringLiteral("  The **first** piece.\n"));
    // A piece that is all code leaves nothing to say, so it makes no request and the stream goes
    // on to the next piece.
    v.appendSpeech(QStringLiteral("```\nnot said\n```"));
    v.appendSpeech(QStringLiteral("And the second."));
    // Closes the stream to further pieces but does not end the speech: the id stays until both
    // queued sounds have played.
    v.endSpeaking();
    v.appendSpeech(QStringLiteral("Too late."));
    EXPECT_EQ(v.speakingID(), "turn-7");
    ASSERT_TRUE(playThrough(2));
    EXPECT_EQ(v.speakingID(), "");
    EXPECT_EQ(requestTexts(), (QStringList{"The first piece.", "And the second."}));
    EXPECT_EQ(requestVoices(), (QStringList{"bm_lewis", "bm_lewis"}));
    // The id is published once for the whole stream, not once per piece.
    EXPECT_EQ(markers(), (QStringList{"turn-7", ""}));
    EXPECT_EQ(TestHome::logLines("speak "), QStringList{"speak (streaming) turn-7"});
}

TEST_F(VoiceSpeechTest, AStreamOfOnlyEmptyPiecesEndsAtOnce)
{
    const QStringList nothing = {"   \n", "```\ncode();\n```", "https://example.com/page"};
    // Guards the premise: if one of these pieces came to hold speakable text, the rest of the test
    // would prove nothing.
    for (const QString& piece : nothing) ASSERT_TRUE(VoiceText::plain(piece).trimmed().isEmpty()) << piece.toStdString();

    // The order matters: the first round installs Kokoro, and the second deletes its folder so
    // that the same steps run through the system voice.
    for (const bool kokoroInstalled : {true, false}) {
        if (kokoroInstalled) speech.install({"af_heart"});
        else QDir(Kokoro::home()).removeRecursively();
        Voice& v = make();
        v.beginSpeaking(QStringLiteral("s"));
        for (const QString& piece : nothing) v.appendSpeech(piece);
        // An open stream keeps its id even though nothing has been said yet.
        EXPECT_EQ(v.speakingID(), "s");
        v.endSpeaking();
        // No events are run in between, so endSpeaking itself has to clear the id when nothing is
        // left to play.
        EXPECT_EQ(v.speakingID(), "") << kokoroInstalled;
    }
    EXPECT_TRUE(speech.requests().isEmpty());
    EXPECT_TRUE(synth.spoken.isEmpty());
}

TEST_F(VoiceSpeechTest, ASystemStreamQueuesItsPiecesAndEndsWithTheLastUtterance)
{
    synth.installed = {systemVoice("Alex")};
    Voice& v = make();
    v.beginSpeaking(QStringLiteral("s"));
    v.appendSpeech(QStringLiteral("One."));
    v.appendSpeech(QStringLiteral("Two."));
    // Between two pieces the synthesizer may fall idle: the open stream stays.
    synthFinishes();
    // Both utterances are done now and the queue is empty, yet the id must survive because more
    // pieces may come.
    synthFinishes();
    EXPECT_EQ(v.speakingID(), "s");
    v.appendSpeech(QStringLiteral("Three."));
    v.endSpeaking();
    // The stream is closed but "Three." is still being spoken, so the id waits for that last
    // finish.
    EXPECT_EQ(v.speakingID(), "s");
    synthFinishes();
    EXPECT_EQ(v.speakingID(), "");
    ASSERT_EQ(synth.spoken.size(), 3);
    for (const auto& utterance : synth.spoken) EXPECT_EQ(utterance.voiceId, "id-Alex");
    EXPECT_EQ(synth.spoken[2].text, "Three.");
}

TEST_F(VoiceSpeechTest, AfterAStopPiecesAndTheEndAreIgnored)
{
    for (const bool kokoroInstalled : {true, false}) {
        if (kokoroInstalled) speech.install({"af_heart"});
        else QDir(Kokoro::home()).removeRecursively();
        Voice& v = make();
        v.beginSpeaking(QStringLiteral("s"));
        v.stop();
        EXPECT_EQ(v.speakingID(), "");
        v.appendSpeech(QStringLiteral("Nobody hears this."));
        v.endSpeaking();
        // Exactly two markers: the piece and the end that follow the stop publish nothing. Each
        // round has its own spy, so the first round's markers are not counted again.
        EXPECT_EQ(markers(), (QStringList{"s", ""}));
    }
    EXPECT_TRUE(speech.requests().isEmpty());
    EXPECT_TRUE(synth.spoken.isEmpty());
}

TEST_F(VoiceSpeechTest, StartingDictationSilencesSpeech)
{
    Voice& v = make();
    v.speak(QStringLiteral("A long answer."), QStringLiteral("r1"));
    ASSERT_TRUE(synth.isSpeaking());
    v.startListening();
    EXPECT_FALSE(synth.isSpeaking());
    // The one stop comes from startListening, so speak() on a silent synthesizer adds none.
    EXPECT_EQ(synth.stops, 1);
    EXPECT_EQ(v.speakingID(), "");
    EXPECT_TRUE(v.listening());
}

TEST_F(VoiceSpeechTest, TheStoredVoiceIsCleanedAtStart)
{
    // No voice file is installed in this test, and "kokoro:bm_fable" is still kept. The clean-up
    // therefore goes by the voice's name, not by what is on disk. A value without the prefix, an
    // unknown name and a bare prefix are all dropped.
    const struct {
        const char* stored;
        const char* kept;
    } cases[] = {
        {"kokoro:af_heart", "kokoro:af_heart"},
        {"kokoro:bm_fable", "kokoro:bm_fable"},
        {"en_US/slt", ""},
        {"kokoro:zz_nobody", ""},
        {"kokoro:", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        Defaults::shared().set(VoiceSettings::voiceID, QString::fromUtf8(c.stored));
        // The log grows from case to case, so the lines present before this case are counted and
        // skipped below.
        const qsizetype before = TestHome::logLines("voice: ").size();
        Voice& v = make();
        EXPECT_EQ(v.voiceID(), c.kept) << c.stored;
        // The cleaned value is written back to the defaults, not just held by the voice, so the
        // log line does not return at the next start.
        EXPECT_EQ(Defaults::shared().text("voiceID"), QString::fromUtf8(c.kept)) << c.stored;
        const QStringList logged = TestHome::logLines("voice: ").mid(before);
        // Wrapping one side in QByteArray compares the characters. Two plain char pointers would
        // compare addresses.
        if (QByteArray(c.stored) == c.kept)
            EXPECT_TRUE(logged.isEmpty()) << c.stored;
        else
            EXPECT_EQ(logged, QStringList{QStringLiteral("voice: %1 is gone, back to Heart").arg(c.stored)});
    }
}

TEST_F(VoiceSpeechTest, TheKokoroVoiceFollowsTheCallTheChoiceAndWhatIsInstalled)
{
    Voice& v = make();
    v.setCallVoice(QStringLiteral("af_heart"));
    EXPECT_EQ(v.kokoroVoice(), std::nullopt);  // no model
    // The same Voice is asked again after each install, so what is installed must be looked up on
    // each call and not remembered from construction.
    speech.install({});
    EXPECT_EQ(v.kokoroVoice(), std::nullopt);  // no voice file, no choice

    speech.install({"af_heart", "bm_lewis"});
    v.setCallVoice(std::nullopt);
    // With neither a call voice nor a choice, the installed af_heart is taken.
    EXPECT_EQ(v.kokoroVoice(), "af_heart");
    v.setVoiceID(QStringLiteral("kokoro:bm_lewis"));
    EXPECT_EQ(v.kokoroVoice(), "bm_lewis");
    v.setCallVoice(QStringLiteral("af_heart"));
    // The call voice wins over the stored choice as long as its file is there.
    EXPECT_EQ(v.kokoroVoice(), "af_heart");
    // A call voice that is not installed gives way to the user's choice.
    v.setCallVoice(QStringLiteral("bf_emma"));
    EXPECT_EQ(v.kokoroVoice(), "bm_lewis");
    EXPECT_EQ(v.pick().kokoro, "bm_lewis");
    EXPECT_EQ(v.pick().system, std::nullopt);

    v.speak(QStringLiteral("Hello."), QStringLiteral("r"));
    ASSERT_TRUE(playThrough(1));
    EXPECT_EQ(requestVoices(), QStringList{"bm_lewis"});
}

// Unlike a call voice, the user's stored choice is not checked against the installed files. It
// goes to the speech process as it is, and the error that comes back ends the speech instead of
// leaving the id set.
TEST_F(VoiceSpeechTest, AStoredChoiceWithoutItsVoiceFileIsUsedAndItsErrorEndsTheSpeech)
{
    speech.install({});
    speech.script({{"replies", QJsonArray{"error: no voice file for bf_emma"}}});
    Defaults::shared().set(VoiceSettings::voiceID, QStringLiteral("kokoro:bf_emma"));
    Voice& v = make();
    EXPECT_EQ(v.kokoroVoice(), "bf_emma");
    v.speak(QStringLiteral("Hello."), QStringLiteral("r"));
    EXPECT_EQ(v.speakingID(), "r");
    // The marker for "r" is already recorded, so this waits for the next change, which is the
    // error clearing it.
    ASSERT_TRUE(spoken->wait(20000));
    EXPECT_EQ(v.speakingID(), "");
    EXPECT_EQ(requestVoices(), QStringList{"bf_emma"});
    EXPECT_TRUE(player.started.isEmpty());
    EXPECT_EQ(TestHome::logLines("kokoro: "), QStringList{"kokoro: error: no voice file for bf_emma"});
}

TEST_F(VoiceSpeechTest, RenderingGivesOneKokoroFilePerPiece)
{
    speech.install({"af_heart"});
    Voice& v = make();
    // Text that comes down to nothing gives an empty list without asking the speech process at
    // all.
    EXPECT_TRUE(QCoro::waitFor(v.render(QString())).isEmpty());
    EXPECT_TRUE(QCoro::waitFor(v.render(QStringLiteral("```\nonly code\n```"))).isEmpty());
    EXPECT_TRUE(speech.requests().isEmpty());

    const QString sentence = QStringLiteral("This sentence is here to make a paragraph long enough to fill a piece. ");
    // Six sentences of 71 characters make paragraphs of about 426 characters, separated by blank
    // lines.
    const QString text = sentence.repeated(6) + "\n\n" + sentence.repeated(6) + "\n\n" + sentence.repeated(6);
    const QStringList pieces = KokoroText::split(VoiceText::plain(text));
    // With fewer pieces the order checks below would say little.
    ASSERT_GE(pieces.size(), 3);

    const QStringList files = QCoro::waitFor(v.render(text));
    EXPECT_EQ(requestTexts(), pieces);
    ASSERT_EQ(files.size(), pieces.size());
    QStringList outs;
    for (const QJsonObject& r : speech.requests()) outs << r.value("out").toString();
    // The files come back in the order of the pieces, under the very paths that were asked for.
    EXPECT_EQ(files, outs);
    for (const QString& file : files) {
        EXPECT_TRUE(QFileInfo(file).fileName().startsWith("vesk-tg-"));
        EXPECT_TRUE(isWavVoiceSpeech(Files::read(file).value_or(QByteArray()))) << file.toStdString();
        // The rendered files are left to the caller, so the test removes them itself.
        QFile::remove(file);
    }
    EXPECT_TRUE(synth.renders.isEmpty());
}

TEST_F(VoiceSpeechTest, RenderingWithTheSystemVoiceLeavesOutAPieceThatFails)
{
    synth.installed = {systemVoice("Zed"), systemVoice("Ava", "en-US", 2)};
    Voice& v = make();
    const QString first = QStringLiteral("A first sentence that is surely long enough to close the opening piece of this short text.");
    const QString second = QStringLiteral("The second one fails.");
    // Fixes where the text is split, since the failure below is set for exactly the second piece.
    ASSERT_EQ(KokoroText::split(first + " " + second), (QStringList{first, second}));
    synth.failing = {second};

    const QStringList files = QCoro::waitFor(v.render(first + " " + second));
    // Both pieces are tried: a failure drops its own file and does not undo the first one.
    ASSERT_EQ(synth.renders.size(), 2);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0], synth.renders[0].target);
    // The name is the prefix and a UUID in capitals without braces, which keeps the files of
    // different pieces apart.
    const QRegularExpression name(
        QStringLiteral("^vesk-tg-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.wav$"));
    EXPECT_EQ(QFileInfo(files[0]).absolutePath(), QDir::tempPath());
    EXPECT_TRUE(name.match(QFileInfo(files[0]).fileName()).hasMatch()) << files[0].toStdString();
    EXPECT_NE(synth.renders[0].target, synth.renders[1].target);
    for (const auto& render : synth.renders) {
        ASSERT_TRUE(render.voice.has_value());
        // Ava wins by quality 2 although Zed was installed first.
        EXPECT_EQ(render.voice->name, "Ava");
    }
    EXPECT_EQ(synth.renders[0].text, first);
    // The double puts the text it was given at the end of the file, so this ties the file to its
    // piece.
    EXPECT_TRUE(Files::read(files[0]).value_or(QByteArray()).endsWith(first.toUtf8()));
    QFile::remove(files[0]);

    // No English voice: the system default renders.
    synth.installed.clear();
    synth.failing.clear();
    const QStringList again = QCoro::waitFor(v.render(second));
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(synth.renders.last().voice, std::nullopt);
    QFile::remove(again[0]);
}
