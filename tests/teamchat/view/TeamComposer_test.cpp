// The message box as the user meets it: keys, the mention list, the quote bar
// and chip, sending through the stand-in engine with a picture or a text
// file, a drop on the box, hold-to-talk with a stand-in recogniser, and the
// box drawn in light and dark.
#include "app/Appearance.h"
#include "base/Files.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/FakeMicrophone.h"
#include "support/TestHome.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/Pictures.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/sending/Contexts.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/EmojiPicker.h"
#include "teamchat/view/TeamComposer.h"
#include "ui/Popover.h"
#include "voice/Voice.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

const QList<Composing::Member> teamMembers{{"Scout", TeamAvatar{}, "Finds sources"}, {"Scribe", TeamAvatar{}, "Writes it up"}};

struct Box {
    Box()
    {
        Defaults::shared().setText("model.chat", "sonnet");
        Defaults::shared().setText("model.agents", "opus");
        data.agent("chat");
        data.store();  // the composer was made before the assistant's folder: the store reads it now
    }
    ~Box() { EXPECT_TRUE(root.waitUntilDone()); }
    QStringList call(int n)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return root.calls().size() >= n; }, 20000)) << "call " << n;
        return root.callArgs().value(n - 1);
    }
    void type(const QString& text) { composer.field()->setPlainText(text); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(composer.field(), k, m); }
    QString draft() const { return state.draft(composer.chat()); }

    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    EngineRoot root;
    ChatData data;
    TeamChatState state;
    FakeSpeechRecognizer recognizer;
    FakeMicrophone microphone;
    Voice voice{recognizer};
    QTemporaryDir dir;
    TeamComposer composer{data.store(), state, voice};
};

}  // namespace

TEST(TeamComposer, ReturnTabAndLineBreaks)
{
    Box b;
    // The chat is busy, so sends queue and no engine is needed here; the thread says so too.
    b.data.mission("m", QJsonObject{{"title", "M"}});
    b.data.run("m", "20260310-115900", "Earlier").kind("chat").status("working");
    b.data.store();
    b.composer.setChat(ChatID::mission("m"));
    b.composer.setMembers(teamMembers);
    b.composer.setBusy(true);

    // The field is bound to the chat's text.
    b.type("hi @sc");
    EXPECT_EQ(b.draft(), "hi @sc");
    EXPECT_EQ(b.composer.suggestions().size(), 2);
    EXPECT_FALSE(b.composer.mentionList()->isHidden());

    // Tab and Return pick the first suggestion while the list is open.
    b.key(Qt::Key_Tab);
    EXPECT_EQ(b.draft(), "hi @Scout ");
    EXPECT_EQ(b.composer.field()->toPlainText(), "hi @Scout ");
    EXPECT_TRUE(b.composer.mentionList()->isHidden());
    b.type("@scr");
    b.key(Qt::Key_Return);
    EXPECT_EQ(b.draft(), "@Scribe ");

    // Shift+Return and Alt+Return add a line break at the end, even with the list open or the caret elsewhere.
    b.type("@s");
    b.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(b.draft(), "@s\n");
    b.type("one two");
    b.composer.field()->moveCursor(QTextCursor::Start);
    b.key(Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(b.draft(), "one two\n");

    // Tab without suggestions is left to the field; Return with nothing to send does nothing.
    b.type("   ");
    b.key(Qt::Key_Return);
    EXPECT_EQ(b.draft(), "   ");
    EXPECT_TRUE(b.state.queue().queued().isEmpty());
    EXPECT_FALSE(b.composer.canSend());
    EXPECT_TRUE(b.composer.sendButton()->isHidden());
    EXPECT_FALSE(b.composer.micButton()->isHidden());

    // Return sends (here: queues), clearing box, chip and quote.
    b.state.setQuote(ChatID::mission("m"), TeamQuote{"Scout", "Found it", false});
    EXPECT_FALSE(b.composer.quoteBar()->isHidden());
    b.type("  thanks\n");
    EXPECT_FALSE(b.composer.sendButton()->isHidden());
    EXPECT_EQ(b.composer.sendButton()->toolTip(), "Send when it's done (Return)");
    b.key(Qt::Key_Return);
    EXPECT_EQ(b.state.queue().queued().value(ChatID::mission("m")),
              (QList<TeamQueued>{{"Replying to Scout:\n> Found it\n\nthanks", std::nullopt}}));
    EXPECT_EQ(b.draft(), "");
    EXPECT_TRUE(b.composer.quoteBar()->isHidden());

    // A meeting has nobody to mention.
    b.composer.setMembers({});
    b.type("@");
    EXPECT_TRUE(b.composer.mentionList()->isHidden());
}

TEST(TeamComposer, ReturnSendsAPictureToTheAssistantAndAFileToAMission)
{
    Box b;
    b.root.script("run", QJsonObject{{"folder", false}});
    const QString shot = b.dir.filePath("shot.png");
    ASSERT_TRUE(Files::writeAtomic(shot, pngBytes()));
    b.composer.setChat(ChatID::mirel());
    ASSERT_TRUE(TeamComposer::attach(shot, b.state));
    EXPECT_FALSE(b.composer.chip()->isHidden());
    b.type("what is this?");
    b.key(Qt::Key_Return);
    const QStringList first = b.call(1);
    EXPECT_EQ(EngineRoot::shape(first), (QStringList{"run", "chat", "what is this?", "--model", "sonnet", "--image", "IMAGE"}));
    EXPECT_TRUE(first.value(first.indexOf("--image") + 1).contains("vesk-shot-"));
    EXPECT_EQ(b.draft(), "");
    EXPECT_EQ(b.state.attachment(), std::nullopt);
    EXPECT_TRUE(b.composer.chip()->isHidden());

    // A mission chat with a text file and nothing typed: the fixed text and the context file.
    b.data.mission("mission-m", QJsonObject{{"title", "News"}});
    AgentStore& store = b.data.store();
    const QString missionText = Contexts::missionContext(*store.views().agentNamed("mission-m"), store);
    const QString notes = b.dir.filePath("notes.md");
    ASSERT_TRUE(Files::writeAtomic(notes, "# Notes\nDone."));
    b.composer.setChat(ChatID::mission("mission-m"));
    ASSERT_TRUE(TeamComposer::attach(notes, b.state));
    b.type(" \n");
    b.key(Qt::Key_Return);
    EXPECT_EQ(EngineRoot::shape(b.call(2)), (QStringList{"run", "mission-m", "Have a look at notes.md.", "--model", "opus", "--kind",
                                             "chat", "--context", "CONTEXT"}));
    EXPECT_EQ(b.root.calls().value(1).value("context").toString(),
              missionText + "\n\n---\n\nThe user attached the file notes.md:\n\n# Notes\nDone.");
}

TEST(TeamComposer, ADropOnTheBoxAttachesTheFirstFile)
{
    Box b;
    const QString a = b.dir.filePath("a.txt");
    const QString c = b.dir.filePath("c.png");
    ASSERT_TRUE(Files::writeAtomic(a, "first"));
    ASSERT_TRUE(Files::writeAtomic(c, pngBytes()));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b.dir.filePath("missing.txt")), QUrl::fromLocalFile(c)});
    const QPointF at(10, 10);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b.composer.textBox(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b.composer.textBox(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(b.state.attachment());
    EXPECT_EQ(b.state.attachment()->name, "a.txt");
    EXPECT_EQ(b.state.attachment()->text, "first");
    // The thread hands its drops to the same door.
    QMimeData picture;
    picture.setUrls({QUrl::fromLocalFile(c)});
    EXPECT_TRUE(TeamComposer::drop(&picture, b.state));
    EXPECT_EQ(b.state.attachment()->name, "c.png");
    EXPECT_FALSE(TeamComposer::drop(nullptr, b.state));
}

TEST(TeamComposer, HoldToTalkSendsWhatWasHeardOnRelease)
{
    Box b;
    b.root.script("run", QJsonObject{{"folder", false}});
    b.composer.setChat(ChatID::mirel());
    QAbstractButton* mic = b.composer.micButton();
    ASSERT_FALSE(mic->isHidden());

    QTest::mousePress(mic, Qt::LeftButton);
    b.recognizer.answerPermissions(true);
    ASSERT_TRUE(b.voice.listening());
    EXPECT_EQ(b.composer.field()->placeholderText(), "Listening…");
    b.recognizer.report(QString("…"), false);
    EXPECT_EQ(b.draft(), "");
    b.recognizer.report(QString("hello there"), false);
    EXPECT_EQ(b.draft(), "hello there");
    // Words make the box sendable, but the held microphone stays where the press began.
    EXPECT_TRUE(b.composer.canSend());
    EXPECT_FALSE(mic->isHidden());
    EXPECT_TRUE(b.composer.sendButton()->isHidden());

    QTest::mouseRelease(mic, Qt::LeftButton);
    b.recognizer.report(QString("hello there, Mirel"), true);
    EXPECT_EQ(b.call(1), (QStringList{"run", "chat", "hello there, Mirel", "--model", "sonnet"}));
    EXPECT_FALSE(b.voice.listening());
    EXPECT_EQ(b.draft(), "");

    // Silence: nothing is sent and the box is left empty.
    QTest::mousePress(mic, Qt::LeftButton);
    b.recognizer.answerPermissions(true);
    ASSERT_TRUE(b.voice.listening());
    QTest::mouseRelease(mic, Qt::LeftButton);
    b.recognizer.report(QString(), true);
    EXPECT_FALSE(b.voice.listening());
    EXPECT_EQ(b.draft(), "");

    // Refused permission: asked once for the press, not again as the held press moves; nothing sent on release.
    b.type("kept");
    const int asks = b.recognizer.permissionAsks;
    QTest::mousePress(mic, Qt::LeftButton);
    b.recognizer.answerPermissions(false);
    EXPECT_FALSE(b.voice.listening());
    QTest::mouseMove(mic, QPoint(5, 5));
    QTest::mouseMove(mic, QPoint(8, 8));
    QTest::mouseRelease(mic, Qt::LeftButton);
    EXPECT_EQ(b.recognizer.permissionAsks, asks + 1);
    EXPECT_EQ(b.draft(), "kept");
    EXPECT_EQ(b.root.calls().size(), 1);
}

TEST(TeamComposer, DrawnWithMentionsQuoteAndChipInLightAndDark)
{
    Box b;
    b.composer.setChat(ChatID::mission("m"));
    b.composer.setMembers(teamMembers);
    b.composer.setPlaceholder("Message News…");
    const QString shot = b.dir.filePath("beach.png");
    ASSERT_TRUE(Files::writeAtomic(shot, pngBytes()));
    for (bool dark : {false, true}) {
        QWidget host;
        host.setPalette(Appearance::palette(dark));
        host.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        auto* composerWidget = new TeamComposer(b.data.store(), b.state, b.voice, &host);
        TeamComposer& composer = *composerWidget;
        layout->addWidget(composerWidget);
        composer.setChat(ChatID::mission("m"));
        composer.setMembers(teamMembers);
        composer.setPlaceholder("Message News…");
        b.state.setAttachment(std::nullopt);
        ASSERT_TRUE(TeamComposer::attach(shot, b.state));
        b.state.setQuote(ChatID::mission("m"), TeamQuote{"Scout", "Three sources agree.\nOne does not.", false});
        b.state.setDraft(ChatID::mission("m"), "Thanks, what about @S");
        EXPECT_FALSE(composer.mentionList()->isHidden());
        EXPECT_FALSE(composer.chip()->isHidden());
        EXPECT_FALSE(composer.quoteBar()->isHidden());
        Render::save(Render::grab(&host, QSize(640, 300), 2), dark ? "composer-dark" : "composer-light");

        // Empty: the prompt and the microphone.
        b.state.setAttachment(std::nullopt);
        b.state.setQuote(ChatID::mission("m"), std::nullopt);
        b.state.setDraft(ChatID::mission("m"), "");
        Render::save(Render::grab(&host, QSize(640, 80), 2), dark ? "composer-empty-dark" : "composer-empty-light");
    }
}

TEST(TeamComposer, EmojiJoinTheEndOfTheTextAndThePickerStaysOpen)
{
    Box b;
    b.composer.setChat(ChatID::mirel());
    Render::grab(&b.composer, QSize(600, 80));
    b.type("one two");
    b.composer.field()->moveCursor(QTextCursor::Start);
    b.composer.emojiButton()->click();
    EXPECT_TRUE(b.state.emojiOpen());
    ASSERT_TRUE(b.composer.emojiPopover());
    auto* picker = b.composer.emojiPopover()->findChild<EmojiPicker*>();
    ASSERT_TRUE(picker);
    picker->pick("👍");
    picker->pick("🎉");
    EXPECT_EQ(b.draft(), "one two👍🎉");
    EXPECT_TRUE(b.state.emojiOpen());
    EXPECT_TRUE(b.composer.emojiPopover()->isVisible());
    b.composer.emojiButton()->click();
    EXPECT_FALSE(b.state.emojiOpen());
    QCoreApplication::processEvents();
    EXPECT_FALSE(b.composer.emojiPopover() && b.composer.emojiPopover()->isVisible());
}

// Without a microphone the held button says so in the field and listens to nothing.
TEST(TeamComposer, HoldToTalkWithoutAMicrophoneSaysSo)
{
    Box b;
    b.microphone.input = false;
    b.composer.setChat(ChatID::mirel());
    QAbstractButton* mic = b.composer.micButton();
    QTest::mousePress(mic, Qt::LeftButton);
    EXPECT_FALSE(b.voice.listening());
    EXPECT_EQ(b.composer.field()->placeholderText(), "No microphone found.");
    QTest::mouseRelease(mic, Qt::LeftButton);
    EXPECT_EQ(b.composer.field()->placeholderText(), "No microphone found.");
    EXPECT_EQ(b.recognizer.permissionAsks, 0);
    EXPECT_TRUE(TestHome::readLog().contains(" dictation: no microphone\n"));
    EXPECT_TRUE(b.root.calls().isEmpty());
}
