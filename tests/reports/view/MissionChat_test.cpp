// The mission chat over real folders and the stand-in engine: the first
// message starts a chat about the mission with its reports as background, a
// later one follows it, "New" starts over, a reply that cannot be continued
// stays in the field, the mission page shows the chat in its slot, and the
// chat drawn in light and dark.
#include "reports/view/MissionChat.h"

#include "app/Appearance.h"
#include "app/Mirel.h"
#include "hub/HubState.h"
#include "reports/view/Composer.h"
#include "hub/view/MissionPane.h"
#include "reports/view/Transcript.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "voice/Voice.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The fixture each test builds on: one mission titled "Morning News" with one finished run, laid
// in folders before the test body starts. Members are built in the order they are declared, so the
// file path exists before the defaults, the defaults before the state, and the recognizer before
// the voice that refers to it. Keep that order when adding members.
struct Page {
    Page()
    {
        // The two settings name different models on purpose: the calls below carry "opus", which
        // shows that a mission chat takes its model from "model.agents" and not from "model.chat".
        Defaults::shared().setText("model.chat", "sonnet");
        Defaults::shared().setText("model.agents", "opus");
        data.agent("chat");
        data.mission("mission-x", QJsonObject{{"title", "Morning News"}});
        data.run("mission-x", "20260310-060000").report("pull").result("Three new models shipped.");
    }
    // The destructor body runs before any member goes away, so the folders and the engine root
    // still exist while the last calls finish.
    ~Page() { EXPECT_TRUE(root.waitUntilDone()); }
    // Waits up to 20 seconds for the n-th call, counting from 1, and returns its arguments. If it
    // never comes, value() gives an empty list, so the caller's comparison fails instead of
    // reading past the end.
    QStringList call(int n)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return root.calls().size() >= n; }, 20000)) << "call " << n;
        return root.callArgs().value(n - 1);
    }
    // Dereferences the lookup unchecked, so the mission must already be laid.
    Agent agent() { return *data.store().views().agentNamed("mission-x"); }
    // Replaces the whole draft, then presses Return in the field, so the message takes the path of
    // a typed one.
    static void send(MissionChat& chat, const QString& text)
    {
        chat.composer()->field()->setPlainText(text);
        QTest::keyClick(chat.composer()->field(), Qt::Key_Return);
    }

    EngineRoot root;
    ChatData data;
    QTemporaryDir dir;
    // The hub state keeps its settings in a temporary file of its own, apart from
    // Defaults::shared(), which holds the models set above.
    Defaults defaults{dir.filePath("s.json")};
    HubState state{&defaults};
    FakeSpeechRecognizer recognizer;
    Voice voice{recognizer};
};

}  // namespace

TEST(MissionChat, TheFirstMessageStartsAChatAboutTheMissionAndALaterOneFollows)
{
    Page p;
    MissionChat chat(p.agent(), p.data.store(), p.state, p.voice);
    EXPECT_EQ(chat.headerLabel()->text(), "Chat about Morning News");
    EXPECT_FALSE(chat.invitation()->isHidden());
    EXPECT_EQ(chat.invitation()->text(),
              "Ask about these reports: what matters, what to read first, what it means for you.");
    EXPECT_FALSE(chat.transcript());
    EXPECT_EQ(chat.composer()->field()->placeholderText(), "Ask about Morning News…");

    // Spaces and line breaks send nothing.
    Page::send(chat, " \n ");
    EXPECT_TRUE(p.root.calls().isEmpty());

    // Set by hand first, so that finding it cleared after the send proves something.
    p.state.setMissionNewChat(true);
    Page::send(chat, "What matters today?");
    const QStringList first = p.call(1);
    // shape() puts the word CONTEXT where the background argument stands, so the rest can be
    // compared word for word.
    EXPECT_EQ(EngineRoot::shape(first), (QStringList{"run", "mission-x", "What matters today?", "--kind", "chat", "--context", "CONTEXT",
                                         "--model", "opus"}));
    // The background itself is read from the recorded call and must hold the result that Page
    // laid.
    EXPECT_TRUE(p.root.calls().first().value("context").toString().contains("Three new models shipped."));
    EXPECT_FALSE(p.state.missionNewChat());
    EXPECT_EQ(p.state.missionMessage(), "");

    // Once the store has read the new run, it is the conversation shown.
    EXPECT_TRUE(p.root.waitUntilDone());
    // Called for its effect on the store; the return value is not needed. The widget follows
    // through the event loop, hence the wait on the next line.
    p.data.store();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chat.transcript() != nullptr; }, 5000));
    ASSERT_TRUE(chat.page().chat);
    const QString id = chat.page().chat->id;
    EXPECT_TRUE(chat.invitation()->isHidden());
    EXPECT_EQ(chat.composer()->field()->placeholderText(), "Reply…");
    Page::send(chat, "And what should I read first?");
    // A later message names the conversation's id instead of the mission and carries neither a
    // kind nor a background.
    EXPECT_EQ(p.call(2), (QStringList{"follow", id, "And what should I read first?", "--model", "opus"}));
    EXPECT_EQ(p.state.missionMessage(), "");

    // "New": the invitation again, and the next message starts another chat.
    chat.newButton()->click();
    EXPECT_TRUE(p.state.missionNewChat());
    EXPECT_FALSE(chat.transcript());
    EXPECT_FALSE(chat.invitation()->isHidden());
    EXPECT_EQ(chat.composer()->field()->placeholderText(), "Ask about Morning News…");
    Page::send(chat, "Anything else?");
    // The first four words are enough here: "run" with the mission's name, not "follow" with an
    // id, shows that another chat began.
    EXPECT_EQ(EngineRoot::shape(p.call(3)).mid(0, 4), (QStringList{"run", "mission-x", "Anything else?", "--kind"}));
    EXPECT_FALSE(p.state.missionNewChat());
}

TEST(MissionChat, AReplyThatCannotBeContinuedStaysAndAWorkingChatTakesNothing)
{
    Page p;
    p.data.chatRun("mission-x", "20260310-070000", "Hi", "done", QString("chat"));  // no session_id
    MissionChat chat(p.agent(), p.data.store(), p.state, p.voice);
    ASSERT_TRUE(chat.page().chat);
    Page::send(chat, "Go on");
    // The refusal comes before the engine is reached: no call is recorded, the text stays as the
    // draft in the state, and the composer's notice says something.
    EXPECT_TRUE(p.root.calls().isEmpty());
    EXPECT_EQ(p.state.missionMessage(), "Go on");
    EXPECT_FALSE(chat.composer()->noticeLabel()->isHidden());
    EXPECT_FALSE(chat.composer()->noticeLabel()->text().isEmpty());

    // A working conversation: nothing can be typed or sent.
    p.data.chatRun("mission-x", "20260310-080000", "Busy?", "working", QString("chat")).sessionID("s2");
    p.data.store();
    EXPECT_TRUE(QTest::qWaitFor([&] { return chat.page().busy; }, 5000));
    EXPECT_FALSE(chat.composer()->field()->isEnabled());
    EXPECT_FALSE(chat.composer()->sendButton()->isEnabled());
    // Goes past the disabled field and button straight to the model, which must refuse as well.
    EXPECT_FALSE(chat.composer()->model().submit());
    EXPECT_TRUE(p.root.calls().isEmpty());
}

TEST(MissionChat, TheMissionPageShowsItInItsSlotAndAReplyFillsIt)
{
    Page p;
    // Both values are set before the pane exists, so the chat has to pick up the waiting draft
    // while it is being built.
    p.state.setMissionChatOpen(true);
    p.state.setMissionMessage("About your report of 10 Mar: ");
    MissionPane page("mission-x", p.data.store(), p.state);
    auto* chat = page.findChild<MissionChat*>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->composer()->field()->toPlainText(), "About your report of 10 Mar: ");
    p.state.setMissionChatOpen(false);
    // Closing the slot hides the widget and does not delete it: the pointer found above is still
    // used.
    EXPECT_TRUE(chat->isHidden());
}

TEST(MissionChat, DrawnInLightAndDark)
{
    Page p;
    auto first = p.data.chatRun("mission-x", "20260310-070000", "What matters in today's report?", "done", QString("chat"));
    first.sessionID("s1").result("The **security fix** matters most: update before Friday.");
    // Resuming "s1" joins this run to the conversation above, so the picture has a finished answer
    // and a question still being worked on.
    p.data.chatRun("mission-x", "20260310-071000", "Anything I can skip?", "working", QString("chat")).resume("s1");
    for (bool dark : {false, true}) {
        QWidget host;
        // The palette is set on the host, and the chat inherits it as a child.
        host.setPalette(Appearance::palette(dark));
        host.setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        // The host owns the chat and deletes it at the end of each pass.
        auto* chat = new MissionChat(p.agent(), p.data.store(), p.state, p.voice, &host);
        layout->addWidget(chat);
        ASSERT_TRUE(chat->transcript());
        EXPECT_TRUE(chat->page().busy);
        Render::save(Render::grab(&host, QSize(420, 560), 2), dark ? "missionchat-dark" : "missionchat-light");
        p.state.setMissionNewChat(true);
        Render::save(Render::grab(&host, QSize(420, 360), 2), dark ? "missionchat-new-dark" : "missionchat-new-light");
        // The state outlives the pass. Left on, the flag would make the next chat open with the
        // invitation, and the transcript assertion would fail.
        p.state.setMissionNewChat(false);
    }
}
