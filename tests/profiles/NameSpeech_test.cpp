// What the speaker beside a name says, in which voice, and when it can be clicked.
#include "base/Files.h"
#include "profiles/NameSpeech.h"
#include "voice/Kokoro.h"
#include "voice/Pronounce.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(NameSpeech, SaysRecordedFormsInTheGivenThenChosenThenDefaultVoice)
{
    // This has to be asked before the model file is written. The file's mere presence decides, as
    // its four bytes are no real model.
    EXPECT_FALSE(NameSpeech::available());
    ASSERT_TRUE(QDir().mkpath(Kokoro::home()));
    ASSERT_TRUE(Files::writeAtomic(Kokoro::home() + "/model.onnx", "onnx"));
    EXPECT_TRUE(NameSpeech::available());

    // Only Dava has a recorded form, so Ann is spoken as written.
    ASSERT_TRUE(Files::writeAtomic(Pronounce::url(), R"([{"name": "Dava", "say": "DAH-va"}])"));
    EXPECT_EQ(NameSpeech::text("Dava"), "DAH-va");
    EXPECT_EQ(NameSpeech::text("Ann"), "Ann");

    // A given voice wins even when another one is chosen.
    EXPECT_EQ(NameSpeech::voice(QString("bf_emma"), QString("am_adam")), "bf_emma");
    EXPECT_EQ(NameSpeech::voice(std::nullopt, QString("am_adam")), "am_adam");
    EXPECT_EQ(NameSpeech::voice(std::nullopt, std::nullopt), "af_heart");
}
