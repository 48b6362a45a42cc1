// Calls heard and answered through a real audio server: the program's own
// microphone, recogniser and system voice on a private PulseAudio whose input
// is a recording played in real time and whose output is recorded, with the
// stand-in engine answering. Each case runs in a process of its own (Qt
// Multimedia keeps its audio connection per process).
#include "base/Later.h"
#include "calls/AgentCall.h"
#include "platform/Defaults.h"
#include "platform/SpeechRecognizer.h"
#include "platform/SpeechSynth.h"
#include "support/EngineRoot.h"
#include "support/FakeUserAccount.h"
#include "support/LogLines.h"
#include "support/PulseServer.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/DirectChat.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/sending/GroupTurns.h"
#include "voice/Kokoro.h"
#include "voice/Voice.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <iostream>

namespace {

const QString librivox = QStringLiteral("/usr/share/pocketsphinx/test/data/librivox/");
const QString dashwood = librivox + QStringLiteral("sense_and_sensibility_01_austen_64kb-0870.wav");
const QString illDisposed = librivox + QStringLiteral("sense_and_sensibility_01_austen_64kb-0880.wav");

// What the recogniser makes of a whole file: the words dictation gets from it.
QString dictated(const QString& file)
{
    QObject context;
    std::optional<QString> text;
    bool done = false;
    SpeechRecognizer::Request request;
    request.partialResults = false;
    const auto task = SpeechRecognizer::shared().recognizeFile(file, request, &context,
                                                               [&](const std::optional<QString>& t, bool isFinal) {
                                                                   if (!isFinal) return;
                                                                   text = t;
                                                                   done = true;
                                                               });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    return text.value_or(QString());
}

QStringList words(const QString& text)
{
    QStringList out;
    for (const QString& w : text.toLower().split(QRegularExpression(QStringLiteral("[^a-z']+")), Qt::SkipEmptyParts))
        out << w;
    return out;
}

struct AudioBench {
    PulseServer pulse;  // first made, last gone: everything that plays or listens ends before it
    FakeUserAccount account{"Ada Lovelace"};
    EngineRoot root;
    ChatData data;
    std::unique_ptr<Voice> voice;
    std::unique_ptr<AgentCall> call;
    QString skip;

    AudioBench()
    {
        if (!pulse.error().isEmpty()) {
            skip = pulse.error();
            return;
        }
        if (!QFileInfo::exists(dashwood)) {
            skip = QStringLiteral("pocketsphinx-testdata is not installed (scripts/setup installs it)");
            return;
        }
        QString why;
        if (!pulse.record(&why)) {
            skip = why;
            return;
        }
        data.agent("chat");
        voice = std::make_unique<Voice>(SpeechRecognizer::shared(), SpeechSynth::shared(), Kokoro::shared());
    }
    ~AudioBench()
    {
        if (call) call->end();
        call.reset();
        root.waitUntilDone();
        voice.reset();
    }
    AgentCall& make()
    {
        call = std::make_unique<AgentCall>(data.store(), *voice, Kokoro::shared(), SpeechRecognizer::shared(),
                                           Later::mainQueue(), [](int) { return 0; });
        return *call;
    }
    bool waitFor(const std::function<bool()>& done, int ms = 60000) { return QTest::qWaitFor(done, ms); }
    bool phase(AgentCall::Phase p, int ms = 60000) { return waitFor([&] { return call->phase() == p; }, ms); }
    // How long the system voice takes to say `text` on its own, through the same server.
    double spokenLength(const QString& text)
    {
        const double mark = pulse.recorded();
        QSignalSpy done(&SpeechSynth::shared(), &SpeechSynth::finished);
        SpeechSynth::shared().speak(text, QString());
        EXPECT_TRUE(done.wait(30000));
        // The last of it reaches the monitor a moment after the engine is done.
        waitFor([&] { return pulse.recorded() > mark + 0.1 && !pulse.sounds(mark).isEmpty()
                             && pulse.recorded() - pulse.sounds(mark).last().to > 0.7; }, 5000);
        return soundSince(mark);
    }
    // The stretch of sound from `mark` on, first to last.
    double soundSince(double mark) const
    {
        const auto spans = pulse.sounds(mark);
        return spans.isEmpty() ? 0 : spans.last().to - spans.first().from;
    }
    QList<QJsonObject> turnLines() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject& l : root.lines()) out << QJsonDocument::fromJson(l["line"].toString().toUtf8()).object();
        return out;
    }
    QStringList callLog() const { return TestHome::logLines("call:"); }
    // Every failure of the system voice on the way; none is expected.
    QString voiceFailures() const { return TestHome::logLines("voice: the system synthesizer").join('\n'); }
};

#define SKIP_WITHOUT_AUDIO(bench) \
    if (!(bench).skip.isEmpty()) GTEST_SKIP() << (bench).skip.toStdString()

}  // namespace

TEST(CallAudio, QtMultimediaSeesThePrivateServersSourceAndSinkAsItsDefaults)
{
    PulseServer pulse;
    if (!pulse.error().isEmpty()) GTEST_SKIP() << pulse.error().toStdString();
    EXPECT_EQ(pulse.defaults(), PulseServer::sourceName() + " " + PulseServer::sinkName());
    EXPECT_EQ(QMediaDevices::defaultAudioInput().id(), PulseServer::sourceName().toUtf8());
    EXPECT_EQ(QMediaDevices::defaultAudioOutput().id(), PulseServer::sinkName().toUtf8());
}

TEST(CallAudio, ACallWithTheAssistantHearsARecordingAndSpeaksTheAnswer)
{
    AudioBench bench;
    SKIP_WITHOUT_AUDIO(bench);
    const QString answer = QStringLiteral("Mister Dashwood meant to help them. He had a few thousand pounds in mind.");
    bench.root.script("live", QJsonObject{{"deltas", QJsonArray{answer}}});
    const QString heardInFile = dictated(dashwood);
    ASSERT_GE(words(heardInFile).size(), 8) << heardInFile.toStdString();
    const QString greeting = QStringLiteral("Hi Ada, what's up?");
    const double greetingLength = bench.spokenLength(greeting);
    const double answerLength = bench.spokenLength(answer);
    ASSERT_GT(greetingLength, 0.5);
    ASSERT_GT(answerLength, 2.0);

    AgentCall& call = bench.make();
    double mark = bench.pulse.recorded();
    call.start(ChatID::mirel(), bench.data.store(), false, false);
    ASSERT_TRUE(bench.phase(AgentCall::Phase::speaking, 20000)) << TestHome::readLog().toStdString();
    EXPECT_EQ(call.said(), greeting);
    ASSERT_TRUE(call.tapped()) << "the microphone of the server is open";
    ASSERT_TRUE(bench.phase(AgentCall::Phase::listening, 30000));
    const double greeted = bench.soundSince(mark);
    EXPECT_NEAR(greeted, greetingLength, 0.3 * greetingLength + 0.2) << "the greeting, about as long as it takes to say";

    // The recording goes into the server's microphone as if spoken now.
    ASSERT_TRUE(bench.pulse.play(dashwood));
    ASSERT_TRUE(bench.phase(AgentCall::Phase::thinking, 60000)) << call.heard().toStdString();
    EXPECT_EQ(call.turns(), 1);
    EXPECT_LT(bench.pulse.pending(), 0.5) << "the turn ends once the recording has been heard out";
    mark = bench.pulse.recorded();
    ASSERT_TRUE(bench.waitFor([&] { return bench.turnLines().size() == 1; }));
    const QString turn = bench.turnLines()[0]["text"].toString();
    // The words of the turn are those dictation hears in the same recording.
    const QStringList said = words(turn);
    const QStringList expected = words(heardInFile);
    int common = 0;
    for (const QString& w : expected)
        if (said.contains(w)) ++common;
    EXPECT_GE(common, int(expected.size() * 0.8)) << "turn: " << turn.toStdString() << "\nfile: " << heardInFile.toStdString();
    EXPECT_LE(std::abs(int(said.size()) - int(expected.size())), 3) << turn.toStdString();

    // The stand-in's answer is shown and spoken.
    ASSERT_TRUE(bench.phase(AgentCall::Phase::speaking, 30000));
    // The answer is shown sentence by sentence as it is spoken.
    ASSERT_TRUE(bench.waitFor([&] { return call.said() == answer || call.phase() != AgentCall::Phase::speaking; }));
    EXPECT_EQ(call.said(), answer);
    ASSERT_TRUE(bench.phase(AgentCall::Phase::listening, 60000));
    const double answered = bench.soundSince(mark);

    call.end();
    const QString last = bench.callLog().last();
    EXPECT_TRUE(last.startsWith("call: ended with Mirel after ") && last.endsWith(" s, 1 turn")) << last.toStdString();
    std::cout << "[call] played: " << QFileInfo(dashwood).fileName().toStdString() << "\n[call] heard: "
              << turn.toStdString() << "\n[call] dictation on the file: " << heardInFile.toStdString()
              << "\n[call] answered: " << answer.toStdString() << " (spoken " << answered << " s, greeting " << greeted
              << " s)\n";
    EXPECT_EQ(bench.voiceFailures(), "") << "the system voice spoke through while the microphone was open";
    EXPECT_NEAR(answered, answerLength, 0.3 * answerLength + 0.2)
        << "the whole answer was heard\n" << TestHome::readLog().toStdString();
}

TEST(CallAudio, RealWordsWhileTheAnswerIsSpokenCutItAndOneWordDoesNot)
{
    AudioBench bench;
    SKIP_WITHOUT_AUDIO(bench);
    Defaults::shared().setBool("call.bargeIn", true);
    const QString answer = QStringLiteral(
        "Well, that is a long story, and I will tell it slowly. The Dashwoods had lived at Norland for many "
        "generations, and the old gentleman left the estate to his nephew. His son John was to have it after him.");
    bench.root.script("live", QJsonObject{{"deltas", QJsonArray{answer}}});
    const QString opening = TestHome::path() + "/opening.wav";
    const QString word = TestHome::path() + "/word.wav";
    const QString phrase = TestHome::path() + "/phrase.wav";
    QString why;
    ASSERT_TRUE(PulseServer::cut(dashwood, 0, 3.2, opening, &why)) << why.toStdString();
    ASSERT_TRUE(PulseServer::cut(illDisposed, 0.0, 0.4, word, &why)) << why.toStdString();
    ASSERT_TRUE(PulseServer::cut(illDisposed, 0.0, 2.6, phrase, &why)) << why.toStdString();
    ASSERT_EQ(words(dictated(word)).size(), 1) << "one word: " << dictated(word).toStdString();
    ASSERT_GE(words(dictated(phrase)).size(), 3) << dictated(phrase).toStdString();
    const double answerLength = bench.spokenLength(answer);

    AgentCall& call = bench.make();
    call.start(ChatID::mirel(), bench.data.store(), false, false);
    ASSERT_TRUE(bench.phase(AgentCall::Phase::speaking, 20000));
    ASSERT_TRUE(bench.phase(AgentCall::Phase::listening, 30000));

    // First answer: a one-word interjection while it is spoken leaves it whole.
    ASSERT_TRUE(bench.pulse.play(opening));
    ASSERT_TRUE(bench.phase(AgentCall::Phase::speaking, 60000));
    double mark = bench.pulse.recorded();
    ASSERT_TRUE(bench.pulse.play(word));
    bool playedWhileSpeaking = false;
    ASSERT_TRUE(bench.waitFor([&] {
        if (bench.pulse.pending() == 0 && call.phase() == AgentCall::Phase::speaking) playedWhileSpeaking = true;
        return call.phase() != AgentCall::Phase::speaking;
    }));
    EXPECT_EQ(bench.voiceFailures(), "") << "the system voice spoke through while the microphone was open";
    EXPECT_TRUE(playedWhileSpeaking);
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening);
    EXPECT_TRUE(TestHome::logLines("call: you cut in").isEmpty()) << TestHome::readLog().toStdString();
    EXPECT_NEAR(bench.soundSince(mark), answerLength, 0.3 * answerLength) << "the whole answer was spoken";

    // Second answer: several words cut it.
    ASSERT_TRUE(bench.pulse.play(opening));
    ASSERT_TRUE(bench.phase(AgentCall::Phase::speaking, 60000));
    mark = bench.pulse.recorded();
    ASSERT_TRUE(bench.pulse.play(phrase));
    bench.waitFor([&] { return !TestHome::logLines("call: you cut in").isEmpty(); });
    EXPECT_EQ(bench.voiceFailures(), "") << "the system voice spoke through while the microphone was open";
    ASSERT_FALSE(TestHome::logLines("call: you cut in").isEmpty()) << TestHome::readLog().toStdString();
    EXPECT_TRUE(TestHome::logLines("call: you cut in").first().endsWith(") while speaking"));
    EXPECT_EQ(call.phase(), AgentCall::Phase::listening);
    const double cutAt = bench.pulse.recorded();
    // The turn goes on from the words that cut in, and reaches the engine with the note.
    ASSERT_TRUE(bench.waitFor([&] { return bench.turnLines().size() == 3; })) << call.heard().toStdString();
    EXPECT_TRUE(bench.turnLines()[2]["note"].toString().startsWith("The user cut you off."))
        << bench.turnLines()[2]["note"].toString().toStdString();
    const auto spans = bench.pulse.sounds(mark);
    ASSERT_FALSE(spans.isEmpty());
    EXPECT_LT(spans.first().to, cutAt + 0.5) << "the answer fell silent when the user cut in";
    EXPECT_LT(spans.first().length(), answerLength * 0.7);
    std::cout << "[barge-in] cut in with: " << TestHome::logLines("call: you cut in").first().toStdString()
              << "\n[barge-in] the next turn: " << bench.turnLines()[2]["text"].toString().toStdString() << "\n";
}

TEST(CallAudio, AGroupOfTwoAnswersInTurnWithTheVoicesOfTheRotation)
{
    AudioBench bench;
    SKIP_WITHOUT_AUDIO(bench);
    const QString group = QStringLiteral("group-0000000b");
    bench.data.person("anna", DataFolder::personObject("anna", "Anna"));
    bench.data.person("bob", DataFolder::personObject("bob", "Bob"));
    AgentStore& store = bench.data.store();
    ASSERT_TRUE(GroupRoster::saveRoster(group, {"person:anna", "person:bob"}));
    QList<TeamContact> contacts;
    QList<Conversation> convs;
    for (const QString& m : {QStringLiteral("person:anna"), QStringLiteral("person:bob")}) {
        contacts << *Contacts::contact(m, store);
        convs << Conversation{"pending-" + group + "-" + m, {}};
    }
    GroupTurns::fresh().insert(group, DirectChat{group, contacts, convs});
    const QString annaSays = QStringLiteral("I would take the morning train to town.");
    const QString bobSays = QStringLiteral("I would rather walk along the river.");
    bench.root.script("live", QJsonArray{QJsonObject{{"deltas", QJsonArray{annaSays}}, {"result", annaSays}},
                                         QJsonObject{{"deltas", QJsonArray{bobSays}}, {"result", bobSays}}});
    const QString opening = TestHome::path() + "/opening.wav";
    QString why;
    ASSERT_TRUE(PulseServer::cut(dashwood, 0, 3.2, opening, &why)) << why.toStdString();

    AgentCall& call = bench.make();
    // Who speaks, with which voice, as the call publishes it.
    QStringList speakers;
    QMap<QString, QSet<QString>> voices;
    AgentCall::Phase was = AgentCall::Phase::idle;
    // The call outlives these locals (it ends with the bench): the watch ends before them.
    QObject watch;
    QObject::connect(&call, &AgentCall::changed, &watch, [&] {
        const bool began = call.phase() == AgentCall::Phase::speaking && was != AgentCall::Phase::speaking;
        was = call.phase();
        if (!call.speaker() || call.phase() != AgentCall::Phase::speaking) return;
        voices[*call.speaker()].insert(bench.voice->callVoice().value_or("default"));
        if (began) speakers << *call.speaker();
    });
    call.start(ChatID::dm(group), store, false, false);
    ASSERT_TRUE(bench.phase(AgentCall::Phase::speaking, 20000)) << TestHome::readLog().toStdString();
    EXPECT_EQ(call.said(), "Hi Ada, Anna here, with Bob. what's up?");
    ASSERT_TRUE(bench.phase(AgentCall::Phase::listening, 30000));

    const double mark = bench.pulse.recorded();
    ASSERT_TRUE(bench.pulse.play(opening));
    ASSERT_TRUE(bench.phase(AgentCall::Phase::thinking, 60000));
    // The round: the picked member, then the floor offered to the other; then the user again.
    ASSERT_TRUE(bench.waitFor([&] {
        return bench.turnLines().size() == 2 && call.phase() == AgentCall::Phase::listening && !call.speaker();
    }, 90000)) << TestHome::readLog().toStdString();
    const QStringList groupLines = TestHome::logLines("call: group ");
    ASSERT_EQ(groupLines.size(), 1);
    EXPECT_TRUE(groupLines[0].startsWith("call: group " + group + ": ")) << groupLines[0].toStdString();
    const auto lines = bench.turnLines();
    EXPECT_EQ(lines[0]["text"], lines[1]["text"]) << "every member hears the same words";
    EXPECT_FALSE(lines[0]["text"].toString().isEmpty());
    EXPECT_TRUE(lines[0]["note"].toString().contains("It's your turn."));
    EXPECT_TRUE(lines[1]["note"].toString().contains("the floor is open")
                || lines[1]["note"].toString().endsWith("It's your turn."))
        << lines[1]["note"].toString().toStdString();
    // The host greets, then each member answers once; Anna (first in the group) and Bob
    // speak with the first two voices of the rotation that are not in use.
    ASSERT_EQ(speakers.size(), 3) << speakers.join(", ").toStdString();
    EXPECT_EQ(speakers[0], "Anna");
    EXPECT_EQ(QSet<QString>(speakers.begin() + 1, speakers.end()), (QSet<QString>{"Anna", "Bob"}));
    EXPECT_EQ(voices.value("Anna"), QSet<QString>{"af_aoede"});
    EXPECT_EQ(voices.value("Bob"), QSet<QString>{"af_bella"});
    // Both answers were heard on the speakers, one after the other.
    EXPECT_EQ(bench.voiceFailures(), "") << "the system voice spoke through while the microphone was open";
    double total = 0;
    for (const auto& s : bench.pulse.sounds(mark)) total += s.length();
    // The second answer may follow the first with no silence between them, so the two
    // can be one sound on the speakers: their length tells that both were spoken.
    EXPECT_GT(total, 2.5) << "two spoken answers";
}
