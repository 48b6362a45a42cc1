// The chat window reads messages through the program's voice: what it speaks,
// which message is being read, and stopping.
#include "support/FakeSpeechRecognizer.h"
#include "support/FakeSpeechSynth.h"
#include "support/QtPrinting.h"
#include "teamchat/thread/TeamSpeech.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// Follows one message through the shared TeamSpeech, from speak to stop, with a fake recognizer
// and synthesizer in place of the real ones. The id passed to speak is the one reported while
// reading, and each change is also announced by signal.
TEST(TeamSpeech, ReadsThroughTheProgramsVoice)
{
    FakeSpeechRecognizer recognizer;
    FakeSpeechSynth synth;
    synth.installed = {{"id-Ava", "Ava", "en-US", 1, false}};
    TeamSpeech& speech = TeamSpeech::shared();
    QSignalSpy changed(&speech, &TeamSpeech::speakingIDChanged);
    EXPECT_EQ(speech.speakingID(), std::nullopt);

    speech.speak("Noted.", "20260310-090000");
    EXPECT_EQ(speech.speakingID(), "20260310-090000");
    // last() must not be called on an empty list, so the test stops here if nothing was spoken.
    ASSERT_FALSE(synth.spoken.isEmpty());
    EXPECT_TRUE(synth.spoken.last().text.contains("Noted")) << synth.spoken.last().text.toStdString();
    ASSERT_GE(changed.count(), 1);
    EXPECT_EQ(changed.last().first().toString(), "20260310-090000");

    speech.stop();
    EXPECT_EQ(speech.speakingID(), std::nullopt);
    // Stopping announces an empty string, where speakingID() itself returns nullopt.
    EXPECT_EQ(changed.last().first().toString(), "");
}
