// The Linux synthesizer's rendering: a real espeak-ng child writing a WAV file.
#include "platform/SpeechSynth.h"

#include "base/Files.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

TEST(SpeechSynth, RendersATextIntoARealWavFile)
{
    const QString target = TestHome::path() + QStringLiteral("/spoken.wav");
    // Standard input carries the text: a leading dash is no option.
    const bool made = QCoro::waitFor(SpeechSynth::shared().render(
        QStringLiteral("-- Hello from the system voice, in British English."),
        SystemVoice{QStringLiteral("en_GB/x"), QStringLiteral("x"), QStringLiteral("en-GB")}, target));
    ASSERT_TRUE(made) << TestHome::readLog().toStdString();
    const QByteArray bytes = Files::read(target).value_or(QByteArray());
    ASSERT_GT(bytes.size(), 44);
    EXPECT_TRUE(bytes.startsWith("RIFF"));
    EXPECT_EQ(bytes.mid(8, 4), "WAVE");
    EXPECT_EQ(bytes.mid(12, 4), "fmt ");
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 20), 1);  // PCM
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 22), 1);  // mono
    // Over a second of 16-bit speech at espeak-ng's 22,050 samples a second.
    EXPECT_EQ(qFromLittleEndian<quint32>(bytes.constData() + 24), 22050u);
    EXPECT_GT(bytes.size(), 44 + 2 * 22050);
}

TEST(SpeechSynth, AFailedRenderLeavesNoFileAndSaysWhy)
{
    const QString target = TestHome::path() + QStringLiteral("/no such folder/spoken.wav");
    EXPECT_FALSE(QCoro::waitFor(SpeechSynth::shared().render(QStringLiteral("Nobody hears this."), std::nullopt, target)));
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(TestHome::readLog().contains("voice: espeak-ng could not render: exit ")) << TestHome::readLog().toStdString();
}
