/*
 * Checks that settings writes reach the shared Defaults store and set off the right effects. The
 * bindings are built from a LabsState and three callbacks, in the order refresh, close, redraw.
 * The first three tests count those callbacks and compare the counts with what the store holds and
 * with the version in LabsState. The last test wires the close callback to a real VoiceAgent and
 * talks to it through fake keys, microphone, recognizer and clock, so that a model write can be
 * seen ending a running session. Values are read back from the store as well as through the
 * bindings, which shows the key a setting is kept under.
 */
#include "settings/SettingsBindings.h"

#include "agents/AgentStore.h"
#include "platform/Defaults.h"
#include "settings/LabsState.h"
#include "support/ClockTimers.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/FakeMicrophone.h"
#include "support/FakeModifierKeys.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/TestHome.h"
#include "voice/LiveSession.h"
#include "voice/Voice.h"
#include "voice/VoiceAgent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Bindings whose effects are counted.
struct Counted {
    LabsState labs;
    int refreshes = 0;
    int closes = 0;
    int redraws = 0;
    // The callbacks capture this, so a Counted must stay where it was made: a copy would go on
    // counting in the first object. The labs member is declared earlier because members are
    // initialised in that order and the constructor is handed it.
    SettingsBindings bindings{labs, {[this] { ++refreshes; }, [this] { ++closes; }, [this] { ++redraws; }}};
};

}  // namespace

TEST(SettingsBindings, GeneralSettingsReadTheirFallbacksAndOnlyTheClockRereadsTheStore)
{
    Counted c;
    Defaults& d = Defaults::shared();
    EXPECT_EQ(SettingsBindings::fuelUnit(), "tokens");
    EXPECT_EQ(SettingsBindings::clockStyle(), "system");
    EXPECT_TRUE(SettingsBindings::sessionsOpen());
    EXPECT_FALSE(SettingsBindings::devTools());
    EXPECT_FALSE(SettingsBindings::rosterNotes());

    // The unit setter is called without an object, so it has no callbacks to run and the refresh
    // count stays 0. The clock setter goes through the bindings and raises it to 1.
    SettingsBindings::setFuelUnit("api");
    EXPECT_EQ(d.text("fuel.unit"), "api");
    EXPECT_EQ(c.refreshes, 0);
    c.bindings.setClockStyle("24");
    EXPECT_EQ(d.text("clock.style"), "24");
    EXPECT_EQ(c.refreshes, 1);

    // A value of another kind is not a Boolean: the sessions list stays on.
    d.setText("history.sessionsOpen", "no");
    EXPECT_TRUE(SettingsBindings::sessionsOpen());
    // Zero would turn false if numbers were converted. The list staying on shows that the fallback
    // is used for an integer too.
    d.setInteger("history.sessionsOpen", 0);
    EXPECT_TRUE(SettingsBindings::sessionsOpen());
    SettingsBindings::setSessionsOpen(false);
    EXPECT_EQ(d.boolean("history.sessionsOpen"), false);
    EXPECT_FALSE(SettingsBindings::sessionsOpen());
    SettingsBindings::setDevTools(true);
    EXPECT_EQ(d.boolean("dev.tools"), true);
    SettingsBindings::setRosterNotes(true);
    EXPECT_EQ(d.boolean("roster.notes"), true);
    EXPECT_EQ(c.labs.version(), 0);  // none of these goes through the labs state
}

TEST(SettingsBindings, LabsWritesBumpTheStateRereadTheStoreAndRedrawTheDock)
{
    Counted c;
    EXPECT_FALSE(c.bindings.labs("labs.chief"));
    // The text sits under the same key that setLabs writes next, so the later Boolean read also
    // shows that a value of the wrong kind is replaced.
    Defaults::shared().setText("labs.chief", "true");
    EXPECT_FALSE(c.bindings.labs("labs.chief"));  // not a Boolean
    c.bindings.setLabs("labs.chief", true);
    // The repeated write is deliberate. Version, refreshes and redraws all end at 2, so a write
    // that changes nothing still has its full effect.
    c.bindings.setLabs("labs.chief", true);
    EXPECT_TRUE(c.bindings.labs("labs.chief"));
    EXPECT_EQ(Defaults::shared().boolean("labs.chief"), true);
    EXPECT_EQ(c.labs.version(), 2);
    EXPECT_EQ(c.refreshes, 2);
    EXPECT_EQ(c.redraws, 2);
    EXPECT_EQ(c.closes, 0);
}

TEST(SettingsBindings, ModelPicksStoreEvenEmptyTextAndOnlyTalkClosesTheSession)
{
    // The closes field is the running total after the row, not the row's own share: 0, 0, 0, 1, 2.
    // The order of the rows therefore matters, and the second voice row shows that an equal pick
    // closes again.
    struct Case {
        const char* role;
        const char* model;
        int closes;
    } cases[] = {{"chat", "sonnet", 0}, {"phone", "", 0}, {"agents", "haiku", 0}, {"voice", "opus", 1}, {"voice", "opus", 2}};
    Counted c;
    int version = 0;
    for (const Case& k : cases) {
        c.bindings.setModelPick(k.role, k.model);
        EXPECT_EQ(Defaults::shared().text(QStringLiteral("model.") + k.role), QString(k.model)) << k.role;
        EXPECT_EQ(c.bindings.modelPick(k.role), k.model);
        EXPECT_EQ(c.closes, k.closes) << k.role;
        // Every row raises the version by one, from 1 to 5, including the rows that close nothing.
        EXPECT_EQ(c.labs.version(), ++version);
    }
    EXPECT_EQ(c.bindings.modelPick("nobody"), "");
}

// The live effect on a real voice agent with the stand-in engine: each of two
// equal writes for Talk ends the session; a write for Chat leaves it running.
TEST(SettingsBindings, EachTalkModelWriteClosesTheLiveSession)
{
    // The timers run on this clock, so the hold and poll delays pass only when the test advances
    // them.
    FakeClock clock{QDateTime(QDate(2026, 11, 3), QTime(9, 0))};
    ClockTimers timers{clock};
    FakeSpeechRecognizer recognizer;
    FakeModifierKeys keys;
    FakeMicrophone microphone;
    EngineRoot root;
    root.addAgent("chat", "# Chat\nThe assistant.\n");
    root.script("live", QJsonObject{{"session", "sess-1"}, {"deltas", QJsonArray{"Yes."}}});
    AgentStore store{TestHome::dataFolder(), root.path()};
    Voice voice{recognizer};
    VoiceAgent::Speech speech;
    speech.stop = [] {};
    speech.begin = [](const QString&) {};
    speech.append = [](const QString&) {};
    speech.end = [] {};
    // Reports that nothing is being spoken, so the agent's next poll finds the answer finished and
    // goes idle.
    speech.speakingID = [] { return std::optional<QString>(); };
    // Held by pointer so that the agent can be destroyed before the test waits for the engine to
    // finish.
    auto agent = std::make_unique<VoiceAgent>(voice, speech, store, keys, timers.schedule());
    QCoreApplication::processEvents();

    LabsState labs;
    // The close callback reads the agent pointer when it runs, so no Talk pick may be written
    // after the reset at the end of the test.
    SettingsBindings bindings{labs, {[] {}, [&] { agent->closeSession(); }, [] {}}};
    // Holds the talk keys, says the words, lets go, and waits for the spoken answer to end.
    const auto ask = [&](const QString& words) {
        // The order matters: the keys must be held for the full hold time before listening starts,
        // and the final words are reported only after the keys are let go.
        keys.hold(ModifierKeys::super | ModifierKeys::control);
        timers.advance(VoiceAgent::holdMs);
        recognizer.answerPermissions(true);
        recognizer.report(words, false);
        keys.hold(0);
        recognizer.report(words, true);
        // The engine answers in real time, so this wait runs the event loop for up to 30 seconds
        // while the fake clock stands still.
        const bool answered = QTest::qWaitFor([&] { return agent->phase() == VoiceAgent::Phase::speaking; }, 30000);
        timers.advance(VoiceAgent::speechPollMs);
        return answered && agent->phase() == VoiceAgent::Phase::idle && agent->hasSession();
    };

    ASSERT_TRUE(ask("hello"));
    bindings.setModelPick("chat", "sonnet");
    EXPECT_TRUE(agent->hasSession());
    for (int write = 1; write <= 2; ++write) {
        // The first write closed the session, so the second needs a new one; without it there
        // would be nothing left to close.
        if (write == 2) {
            ASSERT_TRUE(ask("again"));
        }
        // Sharing ownership keeps the session object valid after the agent lets go of it, so that
        // its end can still be watched.
        const std::shared_ptr<LiveSession> live = agent->session();
        bindings.setModelPick("voice", "haiku");
        EXPECT_FALSE(agent->hasSession()) << "write " << write;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !live->alive(); }, 30000));
    }
    agent.reset();
    EXPECT_TRUE(root.waitUntilDone());
}
