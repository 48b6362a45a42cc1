#pragma once
// A call with real parts where they exist: the stand-in engine as the `live`
// session, real run folders, the shared store; the microphone, recogniser and
// system voice are doubles the test drives, and timers run on the fake clock.
#include "calls/AgentCall.h"
#include "support/ClockTimers.h"
#include "support/EngineRoot.h"
#include "support/FakeCamera.h"
#include "support/FakeClock.h"
#include "support/FakeMicrophone.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/FakeSpeechSynth.h"
#include "support/FakeUserAccount.h"
#include "support/LogLines.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/DirectChat.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/sending/GroupTurns.h"
#include "voice/Kokoro.h"
#include "voice/Voice.h"

#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>

struct CallBench {
    FakeClock clock{QDateTime(QDate(2026, 11, 3), QTime(9, 0))};
    ClockTimers timers{clock};
    FakeSpeechRecognizer recognizer;
    FakeMicrophone microphone;
    FakeCamera camera;
    FakeSpeechSynth synth;
    FakeUserAccount account{"Ada Lovelace"};
    EngineRoot root;
    ChatData data;
    Voice voice{recognizer, synth, Kokoro::shared()};
    int answer = 0;  // what every random choice picks
    std::unique_ptr<AgentCall> call;

    CallBench()
    {
        data.agent("chat");
    }
    // A group the store does not show yet, as it is right after it was made.
    void freshGroup(const QString& id, const QStringList& members)
    {
        AgentStore& s = store();
        EXPECT_TRUE(GroupRoster::saveRoster(id, members));
        QList<TeamContact> contacts;
        QList<Conversation> convs;
        for (const QString& m : members) {
            contacts << *Contacts::contact(m, s);
            convs << Conversation{"pending-" + id + "-" + m, {}};
        }
        GroupTurns::fresh().insert(id, DirectChat{id, contacts, convs});
    }
    ~CallBench()
    {
        if (call) call->end();
        call.reset();
        root.waitUntilDone();
    }
    AgentStore& store() { return data.store(); }
    AgentCall& make()
    {
        AgentStore& s = store();
        call = std::make_unique<AgentCall>(s, voice, Kokoro::shared(), recognizer, timers.schedule(),
                                           [this](int n) { return std::min(answer, n - 1); });
        return *call;
    }
    // Starts a call and lets it through its permissions to the greeting.
    void startAndGreet(const ChatID& chat)
    {
        call->start(chat, store(), false, false);
        recognizer.answerPermissions(true);
    }
    // The system voice finishes everything it was given; the end-of-speech watch sees it.
    void finishSpeech()
    {
        while (synth.finishCurrent()) {}
        QCoreApplication::processEvents();  // the voice hears of it on its next turn
        timers.advance(CallReplies::speechPollMs);
    }
    bool waitFor(std::function<bool()> done) { return QTest::qWaitFor(std::move(done), 20000); }
    // The microphone hears sound, its level reaching the call.
    void sound()
    {
        microphone.playLevel(0.3f, 1024);
        QCoreApplication::processEvents();
    }
    // The microphone hears the room's quiet as the clock moves on, a chunk of 0.1 s at a time,
    // while the call listens; once the turn has ended only the clock moves, so nothing
    // else the call waits for (the engine's answer) comes in meanwhile.
    void quiet(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += quietStepMs) {
            if (call && call->phase() != AgentCall::Phase::listening) {
                timers.advance(ms - done);
                return;
            }
            microphone.playLevel(0.0f, Microphone::chunkFrames, Microphone::chunkFrames * 1000 / quietStepMs);
            QCoreApplication::processEvents();
            timers.advance(std::min(quietStepMs, ms - done));
        }
    }
    static constexpr qint64 quietStepMs = 100;
    // The user says `words` (the recogniser hears them while the microphone hears sound), then is quiet.
    void say(const QString& words, qint64 quietMs = 1000)
    {
        sound();
        recognizer.report(words, false);
        quiet(quietMs);
    }
    QList<QJsonObject> turnLines() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& l : root.lines()) out << QJsonDocument::fromJson(l["line"].toString().toUtf8()).object();
        return out;
    }
    QStringList callLog() const { return TestHome::logLines("call:"); }
};
