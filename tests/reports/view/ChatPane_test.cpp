// The conversation pane over real folders and the stand-in engine: a first
// message asks the assistant and clears the selection, a waiting screenshot
// goes with an empty field, a reply follows the conversation, a reply that
// cannot be continued stays in the field, a working conversation takes
// nothing, the back row, and a meeting drawn with its header.
#include "reports/view/ChatPane.h"

#include "app/Appearance.h"
#include "app/Mirel.h"
#include "hub/HubState.h"
#include "reports/view/Composer.h"
#include "hub/view/HubReadingPane.h"
#include "reports/view/Transcript.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/Pictures.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "voice/Voice.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Hub {
    Hub()
    {
        // The two models differ on purpose: "--model sonnet" in a call then proves that the chat's
        // setting was used and not the one for agents.
        Defaults::shared().setText("model.chat", "sonnet");
        Defaults::shared().setText("model.agents", "opus");
        data.agent("chat", "Your chief of staff: ask anything.");
    }
    // Runs before the members are destroyed, so the engine finishes while the folders it works on
    // still exist.
    ~Hub() { EXPECT_TRUE(root.waitUntilDone()); }
    // Returns the arguments of the n-th call, counted from 1, after waiting up to 20 seconds for
    // it. If it does not come, value gives an empty list, so the test fails in a comparison
    // instead of reading out of range.
    QStringList call(int n)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return root.calls().size() >= n; }, 20000)) << "call " << n;
        return root.callArgs().value(n - 1);
    }
    std::unique_ptr<ChatPane> pane(const QString& id)
    {
        // The pane refers to members of this struct, so a test declares its Hub first; the pane is
        // then destroyed before it.
        return std::make_unique<ChatPane>(id, data.store(), state, voice);
    }
    static void type(ChatPane& pane, const QString& text) { pane.composer()->field()->setPlainText(text); }
    static void enter(ChatPane& pane, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(pane.composer()->field(), Qt::Key_Return, m);
    }

    // The order matters, as members are built from top to bottom and destroyed in reverse: dir
    // must exist before defaults, defaults before state, and recognizer before voice.
    EngineRoot root;
    ChatData data;
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("s.json")};
    HubState state{&defaults};
    FakeSpeechRecognizer recognizer;
    Voice voice{recognizer};
};

}  // namespace

TEST(ChatPane, ANewChatAsksTheAssistantAndClearsTheSelection)
{
    Hub h;
    h.root.script("run", QJsonObject{{"folder", false}});
    // Selected first so that the check at the end can show that sending clears it.
    h.state.setSelection(HubSelection::newChat());
    auto pane = h.pane("");
    ASSERT_TRUE(pane->emptyPage());
    EXPECT_FALSE(pane->transcript());
    EXPECT_TRUE(pane->meetingHeader()->isHidden());
    EXPECT_TRUE(pane->backRow()->parentWidget()->isHidden());
    EXPECT_EQ(pane->emptyPage()->findChild<QLabel*>("summary")->text(), "Your chief of staff: ask anything.");
    EXPECT_EQ(pane->composer()->field()->placeholderText(), "Message " + Mirel::name() + "…");
    EXPECT_FALSE(pane->composer()->sendButton()->isEnabled());

    // The field is the hub's message: it stays when the pane goes.
    Hub::type(*pane, "  Plan my week\n");
    // The hub holds the text exactly as typed, outer spaces and newline included. Trimming happens
    // on sending: the call below carries "Plan my week".
    EXPECT_EQ(h.state.message(), "  Plan my week\n");
    EXPECT_TRUE(pane->composer()->sendButton()->isEnabled());
    // Shift with Return adds a line and sends nothing; Return alone sends.
    Hub::enter(*pane, Qt::ShiftModifier);
    EXPECT_EQ(h.state.message(), "  Plan my week\n\n");
    EXPECT_EQ(h.root.calls().size(), 0);
    Hub::enter(*pane);
    EXPECT_EQ(h.call(1), (QStringList{"run", "chat", "Plan my week", "--model", "sonnet"}));
    EXPECT_EQ(h.state.message(), "");
    EXPECT_EQ(pane->composer()->field()->toPlainText(), "");
    EXPECT_EQ(h.state.selection(), std::nullopt);
}

TEST(ChatPane, AnEmptyFieldSendsTheWaitingScreenshot)
{
    Hub h;
    h.root.script("run", QJsonObject{{"folder", false}});
    AgentStore& store = h.data.store();
    // Set before the pane is built, so the composer must pick up a waiting screenshot on creation.
    // Later in the test pictures arrive while it is already open.
    store.requests().setPendingImage(PendingImage{"chat", pngBytes(160, 100)});
    auto pane = h.pane("");
    Composer* composer = pane->composer();
    EXPECT_FALSE(composer->screenshotRow()->isHidden());
    EXPECT_TRUE(composer->sendButton()->isEnabled());

    // Its drop button lets it go.
    composer->dropButton()->click();
    EXPECT_EQ(store.requests().pendingImage(), std::nullopt);
    EXPECT_TRUE(composer->screenshotRow()->isHidden());
    EXPECT_FALSE(composer->sendButton()->isEnabled());

    // Data that is no picture shows no row but still goes out with the question.
    store.requests().setPendingImage(PendingImage{"chat", "not a picture"});
    EXPECT_TRUE(composer->screenshotRow()->isHidden());
    EXPECT_TRUE(composer->sendButton()->isEnabled());
    store.requests().setPendingImage(PendingImage{"chat", pngBytes(160, 100)});
    EXPECT_FALSE(composer->screenshotRow()->isHidden());
    composer->sendButton()->click();
    const QStringList args = h.call(1);
    // With no text typed, a standard question goes along with the picture. The image path differs
    // from run to run, so shape puts IMAGE in its place and the next check looks at the real path.
    EXPECT_EQ(EngineRoot::shape(args), (QStringList{"run", "chat", "What's in this screenshot?", "--image", "IMAGE", "--model", "sonnet"}));
    EXPECT_TRUE(args.value(args.indexOf("--image") + 1).contains("vesk-shot-"));
    // The store took the screenshot.
    EXPECT_EQ(store.requests().pendingImage(), std::nullopt);
    EXPECT_TRUE(composer->screenshotRow()->isHidden());
}

TEST(ChatPane, AReplyFollowsTheConversation)
{
    Hub h;
    h.root.script("follow", QJsonObject{{"folder", false}});
    h.data.chatRun("chat", "20260310-080000", "Hi").sessionID("s1").result("Hello.");
    h.data.chatRun("chat", "20260310-081000", "Any news?").resume("s1").result("Not yet.");  // no session of its own
    h.state.setSelection(HubSelection::chat("20260310-080000"));
    auto pane = h.pane("20260310-080000");
    ASSERT_TRUE(pane->chat());
    EXPECT_EQ(pane->chat()->turns.size(), 2);
    ASSERT_TRUE(pane->transcript());
    EXPECT_EQ(pane->transcript()->turns().size(), 2);
    EXPECT_FALSE(pane->emptyPage());
    EXPECT_EQ(pane->composer()->field()->placeholderText(), "Reply to " + Mirel::name() + "…");
    Hub::type(*pane, "And then?");
    Hub::enter(*pane);
    // The call names the conversation by its first run, 08:00, although the last turn is the 08:10
    // one, which has no session id.
    EXPECT_EQ(h.call(1), (QStringList{"follow", "20260310-080000", "And then?", "--model", "sonnet"}));
    EXPECT_EQ(h.state.message(), "");
    // Unlike a first message, a reply leaves the selection where it is.
    EXPECT_EQ(h.state.selection(), HubSelection::chat("20260310-080000"));
    EXPECT_TRUE(pane->composer()->noticeLabel()->isHidden());
}

TEST(ChatPane, AReplyThatCannotBeContinuedStaysInTheField)
{
    Hub h;
    h.data.chatRun("chat", "20260310-080000", "Hi").result("Hello.");  // no session_id
    auto pane = h.pane("20260310-080000");
    Hub::type(*pane, "Still there?");
    Hub::enter(*pane);
    // Lets queued events run, so a call sent with a delay would be noticed by the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.root.calls().isEmpty());
    // The text must survive in both places, the hub's message and the field, so the user can take
    // it to a new chat.
    EXPECT_EQ(h.state.message(), "Still there?");
    EXPECT_EQ(pane->composer()->field()->toPlainText(), "Still there?");
    EXPECT_FALSE(pane->composer()->noticeLabel()->isHidden());
    EXPECT_EQ(pane->composer()->noticeLabel()->text(),
              "This chat can't be continued, so your message was not sent. Start a new chat to send it.");
}

TEST(ChatPane, AWorkingConversationTakesNothingUntilItsTurnEnds)
{
    Hub h;
    auto turn = h.data.chatRun("chat", "20260310-080000", "Hi", "working");
    turn.sessionID("s1");
    auto pane = h.pane("20260310-080000");
    Composer* composer = pane->composer();
    // Set through the hub because the field is disabled. With text waiting, the disabled send
    // button can only be due to the working turn, not to an empty field.
    h.state.setMessage("Wait for me");
    EXPECT_FALSE(composer->field()->isEnabled());
    EXPECT_FALSE(composer->sendButton()->isEnabled());
    QTest::mousePress(composer->micButton(), Qt::LeftButton);
    EXPECT_FALSE(h.voice.listening());
    QTest::mouseRelease(composer->micButton(), Qt::LeftButton);
    // Calls the model directly, past the disabled widgets: it has to refuse by itself, so that no
    // other route can send during a turn.
    EXPECT_FALSE(composer->model().submit());
    EXPECT_TRUE(h.root.calls().isEmpty());
    EXPECT_EQ(h.state.message(), "Wait for me");

    // The store reads the turn's end: the composer takes messages again.
    turn.status("done");
    h.data.store();
    EXPECT_TRUE(QTest::qWaitFor([&] { return composer->field()->isEnabled(); }, 5000));
    // The message written during the turn is still there, which is why the button comes on without
    // more typing.
    EXPECT_TRUE(composer->sendButton()->isEnabled());
}

TEST(ChatPane, TheBackRowOpensTheChannelsChats)
{
    Hub h;
    h.data.chatRun("chat", "20260310-080000", "Hi", "done", QString("telegram"));
    auto pane = h.pane("20260310-080000");
    QAbstractButton* back = pane->backRow();
    EXPECT_FALSE(back->parentWidget()->isHidden());
    // The tooltip carries the mode as the run has it, "telegram", while the label and the
    // selection use the channel's title, "Telegram".
    EXPECT_EQ(back->toolTip(), "All chats telegram");
    QStringList texts;
    // The row's text is read from the labels inside the button.
    for (const QLabel* label : back->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains("Telegram"));
    back->click();
    EXPECT_EQ(h.state.selection(), HubSelection::channel("Telegram"));
}

TEST(ChatPane, TheHubShowsThePaneForItsSelection)
{
    Hub h;
    h.root.script("run", QJsonObject{{"folder", false}});
    h.data.chatRun("chat", "20260310-080000", "First").sessionID("s1");
    h.data.chatRun("chat", "20260310-090000", "Second").sessionID("s2");
    HubReadingPane reading(h.data.store(), h.state, People::shared());
    auto* pane = qobject_cast<ChatPane*>(reading.page());
    ASSERT_TRUE(pane);
    // Nothing selected: the newest conversation.
    ASSERT_TRUE(pane->chat());
    EXPECT_EQ(pane->chat()->id, "20260310-090000");
    h.state.setSelection(HubSelection::newChat());
    // The page is fetched again after each change of selection, as the reading pane may have put
    // another one in place. The cast gives null if that is not a ChatPane.
    pane = qobject_cast<ChatPane*>(reading.page());
    ASSERT_TRUE(pane);
    EXPECT_FALSE(pane->chat());
    // A first message goes back to the assistant's newest conversation.
    Hub::type(*pane, "New topic");
    Hub::enter(*pane);
    EXPECT_EQ(h.call(1), (QStringList{"run", "chat", "New topic", "--model", "sonnet"}));
    QCoreApplication::processEvents();
    pane = qobject_cast<ChatPane*>(reading.page());
    ASSERT_TRUE(pane);
    ASSERT_TRUE(pane->chat());
    // Still the second conversation: the scripted call has added none to the store, so the newest
    // one is unchanged.
    EXPECT_EQ(pane->chat()->id, "20260310-090000");
    EXPECT_EQ(pane->composer()->field()->toPlainText(), "");
}

TEST(ChatPane, AMeetingDrawnWithItsHeader)
{
    Hub h;
    auto first = h.data.chatRun("chat", "20260310-080000", "Plan the spring launch", "done", QString("board"));
    // The attendees file is one comma-separated line; each name becomes a capsule, without the
    // space or the final newline. The agenda supplies the "About:" line.
    first.sessionID("s1").file("attendees", "Scout, Scribe, Lead\n").file("agenda", "Plan the spring launch\n");
    first.result("**Decisions**\n\n- Ship on 2 April.\n- Scribe drafts the notes.\n\n**Action items**\n\n1. Scout checks the venues.");
    h.data.chatRun("chat", "20260310-083000", "Who books the room?").resume("s1").result("Scout books it by Friday.");
    for (bool dark : {false, true}) {
        QWidget host;
        host.setPalette(Appearance::palette(dark));
        host.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        // The pane belongs to host, which deletes it at the end of each pass, so light and dark
        // each get a fresh one.
        auto* pane = new ChatPane("20260310-080000", h.data.store(), h.state, h.voice, &host);
        layout->addWidget(pane);
        EXPECT_FALSE(pane->meetingHeader()->isHidden());
        EXPECT_TRUE(pane->backRow()->parentWidget()->isHidden());
        QStringList capsules;
        for (const QLabel* label : pane->capsuleRow()->findChildren<QLabel*>()) capsules << label->text();
        EXPECT_EQ(capsules, (QStringList{"Scout", "Scribe", "Lead"}));
        EXPECT_EQ(pane->aboutLabel()->text(), "About: Plan the spring launch");
        const QImage image = Render::grab(&host, QSize(720, 640), 2);
        EXPECT_FALSE(image.isNull());
        Render::save(image, dark ? "chatpane-meeting-dark" : "chatpane-meeting-light");
    }
}

TEST(ChatPane, TheFieldGrowsFromOneToEightLinesAndListensWhileHeld)
{
    Hub h;
    auto pane = h.pane("");
    // Laid out at a real width first, since the heights compared below depend on it.
    Render::grab(pane.get(), QSize(600, 400));
    QPlainTextEdit* field = pane->composer()->field();
    const int one = field->height();
    h.state.setMessage("one\ntwo\nthree");
    const int three = field->height();
    // Eight "line\n" would end in a newline and so count as nine lines; chopping the last
    // character leaves exactly eight.
    h.state.setMessage(QString("line\n").repeated(8).chopped(1));
    const int eight = field->height();
    // Far beyond the limit: the field must stay at the height it had for eight lines.
    h.state.setMessage(QString("line\n").repeated(20));
    EXPECT_LT(one, three);
    EXPECT_LT(three, eight);
    EXPECT_EQ(field->height(), eight);

    // Held, the microphone listens and the field's prompt says so; the words go out on release.
    h.state.setMessage("");
    h.root.script("run", QJsonObject{{"folder", false}});
    QTest::mousePress(pane->composer()->micButton(), Qt::LeftButton);
    // Listening starts only once the permissions are granted, so the press alone is not enough.
    h.recognizer.answerPermissions(true);
    ASSERT_TRUE(h.voice.listening());
    EXPECT_EQ(field->placeholderText(), "Listening…");
    // A report with false is a draft: it shows in the field but is not sent. The final one, with
    // true, comes after the release and replaces it, so the call carries the capital letter and
    // the full stop.
    h.recognizer.report(QString("remind me at five"), false);
    EXPECT_EQ(field->toPlainText(), "remind me at five");
    QTest::mouseRelease(pane->composer()->micButton(), Qt::LeftButton);
    h.recognizer.report(QString("Remind me at five."), true);
    EXPECT_EQ(h.call(1), (QStringList{"run", "chat", "Remind me at five.", "--model", "sonnet"}));
    EXPECT_EQ(field->placeholderText(), "Message " + Mirel::name() + "…");
}
