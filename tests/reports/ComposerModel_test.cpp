// The hub's message field without widgets: what submit() sends, when the send
// button may be pressed, Return, a refused send keeping its text, and
// hold-to-talk with a stand-in recogniser.
#include "reports/ComposerModel.h"

#include "support/FakeSpeechRecognizer.h"
#include "support/QtPrinting.h"
#include "voice/Voice.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct Field {
    Field()
    {
        model.setSend([this](const QString& text) {
            sent << text;
            return refuse;
        });
    }

    QString text;
    QStringList sent;
    std::optional<QString> refuse;
    FakeSpeechRecognizer recognizer;
    Voice voice{recognizer};
    ComposerModel model{voice, {[this] { return text; }, [this](const QString& t) { text = t; }}};
};

const QByteArray png("\x89PNG\r\n\x1a\n", 8);

}  // namespace

TEST(ComposerModel, SubmitTrimsFallsBackToTheScreenshotQuestionAndSendsNothingWhenBusyOrBlank)
{
    const struct {
        const char* message;
        std::optional<QByteArray> image;
        bool busy;
        std::optional<QString> sent;  // nothing: send is not called
        const char* after;
    } cases[] = {
        {"  hello there \n", std::nullopt, false, "hello there", ""},
        {"\tline one\nline two\n\n", std::nullopt, false, "line one\nline two", ""},
        {"", png, false, "What's in this screenshot?", ""},
        {" \n\n ", png, false, "What's in this screenshot?", ""},
        // Data that is no picture still counts as a screenshot.
        {"", QByteArray("not a picture"), false, "What's in this screenshot?", ""},
        {"  look at this ", png, false, "look at this", ""},
        {"", std::nullopt, false, std::nullopt, ""},
        {"   ", std::nullopt, false, std::nullopt, "   "},
        {"\n\t\n", std::nullopt, false, std::nullopt, "\n\t\n"},
        {"hi", std::nullopt, true, std::nullopt, "hi"},
        {"", png, true, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        Field f;
        f.text = c.message;
        f.model.setImage(c.image);
        f.model.setBusy(c.busy);
        const bool went = f.model.submit();
        const QString label = QString("%1 image %2 busy %3").arg(c.message).arg(c.image.has_value()).arg(c.busy);
        EXPECT_EQ(went, c.sent.has_value()) << label.toStdString();
        EXPECT_EQ(f.sent, c.sent ? QStringList{*c.sent} : QStringList()) << label.toStdString();
        EXPECT_EQ(f.text, c.after) << label.toStdString();
    }
}

TEST(ComposerModel, TheSendButtonUsesTheSameBlankAsSubmit)
{
    const struct {
        const char* message;
        bool image;
        bool busy;
        bool enabled;
    } cases[] = {
        {"hi", false, false, true},
        {"", false, false, false},
        {" \t ", false, false, false},
        {"\n\n", false, false, false},  // only line breaks: nothing would go out
        {"", true, false, true},
        {"\n", true, false, true},
        {"hi", false, true, false},
        {"", true, true, false},
    };
    for (const auto& c : cases) {
        Field f;
        f.text = c.message;
        if (c.image) f.model.setImage(png);
        f.model.setBusy(c.busy);
        EXPECT_EQ(f.model.canSend(), c.enabled) << c.message << " image " << c.image << " busy " << c.busy;
        // Whatever the button shows, pressing it does what it promises.
        EXPECT_EQ(f.model.submit(), c.enabled) << c.message;
    }
}

TEST(ComposerModel, ReturnSendsAndShiftOrAltReturnAddsALine)
{
    Field f;
    f.text = "one";
    f.model.returnKey(true);
    EXPECT_EQ(f.text, "one\n");
    EXPECT_TRUE(f.sent.isEmpty());
    f.model.returnKey(false);
    EXPECT_EQ(f.sent, QStringList{"one"});
    EXPECT_EQ(f.text, "");
    // Busy: Return sends nothing and keeps the text.
    f.text = "later";
    f.model.setBusy(true);
    f.model.returnKey(false);
    EXPECT_EQ(f.sent.size(), 1);
    EXPECT_EQ(f.text, "later");
}

TEST(ComposerModel, ARefusedSendKeepsTheTextWithItsNotice)
{
    Field f;
    f.text = "  keep me ";
    f.refuse = "Not sent.";
    QSignalSpy changed(&f.model, &ComposerModel::changed);
    EXPECT_FALSE(f.model.submit());
    EXPECT_EQ(f.sent, QStringList{"keep me"});
    EXPECT_EQ(f.text, "  keep me ");
    EXPECT_EQ(f.model.notice(), "Not sent.");
    EXPECT_GE(changed.count(), 1);
    // The next message that goes out clears the notice.
    f.refuse.reset();
    EXPECT_TRUE(f.model.submit());
    EXPECT_EQ(f.text, "");
    EXPECT_EQ(f.model.notice(), "");
}

TEST(ComposerModel, HoldToTalkSendsWhatWasHeardOnRelease)
{
    Field f;
    f.model.setPlaceholder("Message Mirel…");
    EXPECT_EQ(f.model.prompt(), "Message Mirel…");
    f.model.pressMic();
    f.recognizer.answerPermissions(true);
    ASSERT_TRUE(f.voice.listening());
    EXPECT_EQ(f.model.prompt(), "Listening…");
    // Words heard so far go into the field as they come; "…" is no words.
    f.recognizer.report(QString("…"), false);
    EXPECT_EQ(f.text, "");
    f.recognizer.report(QString("what is on"), false);
    EXPECT_EQ(f.text, "what is on");
    f.model.releaseMic();
    f.recognizer.report(QString("what is on today"), true);
    EXPECT_FALSE(f.voice.listening());
    EXPECT_EQ(f.sent, QStringList{"what is on today"});
    EXPECT_EQ(f.text, "");

    // Heard text while not listening is left alone.
    f.text = "typed";
    Q_EMIT f.voice.heardChanged("stray");
    EXPECT_EQ(f.text, "typed");
}

TEST(ComposerModel, SilenceSendsNothingAndClearsOnlyAnEllipsis)
{
    for (const QString& before : {QString("…"), QString("kept")}) {
        Field f;
        f.model.pressMic();
        f.recognizer.answerPermissions(true);
        ASSERT_TRUE(f.voice.listening());
        f.text = before;  // typed while listening
        f.model.releaseMic();
        f.recognizer.report(QString(), true);
        EXPECT_FALSE(f.voice.listening());
        EXPECT_TRUE(f.sent.isEmpty());
        EXPECT_EQ(f.text, before == "…" ? QString() : before);
    }
}

TEST(ComposerModel, ThePressStartsNothingWhileBusyOrListeningAndAsksOncePerHold)
{
    Field f;
    f.model.setBusy(true);
    f.model.pressMic();
    f.model.moveMic();
    EXPECT_FALSE(f.voice.listening());
    EXPECT_TRUE(f.recognizer.tasks.isEmpty());
    EXPECT_EQ(f.recognizer.permissionAsks, 0);
    f.model.releaseMic();

    // A refused permission is asked once for the press, not again as the press moves.
    f.model.setBusy(false);
    f.recognizer.allowed = false;
    f.model.pressMic();
    const int asks = f.recognizer.permissionAsks;
    EXPECT_EQ(asks, 1);
    f.recognizer.answerPermissions(false);
    EXPECT_FALSE(f.voice.listening());
    f.model.moveMic();
    f.model.moveMic();
    EXPECT_EQ(f.recognizer.permissionAsks, asks);
    f.model.releaseMic();
    EXPECT_TRUE(f.sent.isEmpty());

    // Already listening: a second press starts nothing more.
    f.recognizer.allowed = true;
    f.model.pressMic();
    f.recognizer.answerPermissions(true);
    ASSERT_TRUE(f.voice.listening());
    const qsizetype tasks = f.recognizer.tasks.size();
    f.model.pressMic();
    EXPECT_EQ(f.recognizer.tasks.size(), tasks);
}
