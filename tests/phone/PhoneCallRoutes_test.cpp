// The phone's requests during a call, handed to the call as the phone
// interface hands them: turns, pieces, polls, audio and the routes around them.
#include "PhoneCallBench.h"

#include "phone/PhoneCallTexts.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using Query = QMap<QString, QString>;

// Sends requests straight to a call on the bench and checks both the reply and the call's own
// state. A posted turn becomes the current one; the engine's deltas become sentences with audio
// names, which polls list and audio requests fetch. Tests that need an answer script the engine
// before warm() and then wait on real events for it, while delays inside the call run on the fake
// timers. A gate file can hold the answer back, so that a running turn can be looked at. Other
// tests put turns into the state by hand and need no answer.
QByteArray said(const QString& text, const QString& language = {})
{
    QJsonObject body{{"text", text}};
    if (!language.isNull()) body.insert("language", language);
    return QJsonDocument(body).toJson();
}

// Holds the engine's answers until the test lets them go.
struct Gate {
    QTemporaryDir dir;
    QString path() const { return dir.path() + "/open"; }
    // Opening for writing creates the file. Nothing is written into it, so its presence is the
    // whole signal.
    void open() const
    {
        QFile f(path());
        (void)f.open(QIODevice::WriteOnly);
    }
};

}  // namespace

TEST(PhoneCallRoutes, UnknownRoutesAndMissingAudio)
{
    CallBench b;
    // A route is a method and a path together, and the method's case counts: "get" doesn't reach
    // /talk/trace, and PUT doesn't stop a call.
    for (const auto& [method, path] : QList<std::pair<QString, QString>>{
             {"GET", "/talk/turn"}, {"POST", "/talk/poll"}, {"get", "/talk/trace"}, {"GET", "/talk/nothing"}, {"PUT", "/talk/stop"}}) {
        const HttpReply reply = b.send(method, path);
        EXPECT_EQ(reply.status, 404) << path.toStdString();
        EXPECT_EQ(reply.contentType, "text/plain");
        EXPECT_EQ(reply.body, "not found");
    }
    // A name that is listed but has no file behind it. It gets the same answer as an empty name, a
    // name never given out and a path.
    b.state().files.insert("x.wav", "/nonexistent/x.wav");
    for (const char* name : {"", "unknown.wav", "x.wav", "../../etc/passwd"}) {
        const HttpReply reply = b.send("GET", "/talk/audio/" + QString(name));
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.body, "gone");
    }
    // A turn that isn't known and a missing turn parameter get the same answer.
    EXPECT_EQ(CallBench::object(b.send("GET", "/talk/poll", {{"turn", "nope"}})), (QJsonObject{{"error", "no turn"}}));
    EXPECT_EQ(CallBench::object(b.send("GET", "/talk/poll")), (QJsonObject{{"error", "no turn"}}));
    // Every request keeps the computer awake.
    EXPECT_EQ(b.keep.held.size(), 1);
}

TEST(PhoneCallRoutes, BusyUnlessTheUserTalksOver)
{
    CallBench b;
    Gate gate;
    // The gate keeps the answer from coming, so the first turn is still running when the next ones
    // are sent.
    b.root.script("live", QJsonObject{{"gate", gate.path()}, {"deltas", QJsonArray{"One. ", "Two."}}});
    b.call->warm();
    const QJsonObject first = CallBench::object(b.send("POST", "/talk/turn", {}, said("What's the weather?")));
    ASSERT_TRUE(first.contains("turn"));
    EXPECT_EQ(first["heard"].toString(), "What's the weather?");
    EXPECT_FALSE(first["merged"].toBool());
    EXPECT_EQ(b.state().current, first["turn"].toString());

    // A copy, so that the keys can be compared after the refused request: busy must not leave a
    // turn behind.
    const auto turnsBefore = b.state().turns;
    EXPECT_EQ(CallBench::object(b.send("POST", "/talk/turn", {}, said("hello?"))), (QJsonObject{{"error", "busy"}}));
    EXPECT_EQ(b.state().turns.keys(), turnsBefore.keys());

    // During the answer: the running turn is cut off (merged, since nothing of it was heard).
    b.clock.advance(40);
    // Forty seconds is more than the gap allowed after a finished turn, where 31 is already too
    // late (see Merging). The first turn is still unanswered, so its words are joined with the new
    // ones all the same.
    const QJsonObject second = CallBench::object(b.send("POST", "/talk/turn", {{"during", "1"}}, said("and tomorrow")));
    EXPECT_TRUE(second["merged"].toBool());
    EXPECT_EQ(second["heard"].toString(), "What's the weather? and tomorrow");
    // The replaced turn is marked done, so a phone still polling it learns that nothing more will
    // come.
    EXPECT_TRUE(b.state().turns[first["turn"].toString()].done);
    EXPECT_EQ(b.state().current, second["turn"].toString());
    // Joining isn't treated as cutting off an answer, because none of it had been heard.
    EXPECT_FALSE(b.state().cutOff);
    EXPECT_TRUE(CallBench::trace().contains("mac   turn heard  (joined with the last) (while Mirel busy) : What's the weather? and tomorrow"))
        << CallBench::trace().join("\n").toStdString();
    gate.open();
    // The wait is for the second turn. The first was already done before the gate opened.
    ASSERT_TRUE(b.done(second["turn"].toString()));
    // The deltas "One. " and "Two." become two sentences, and the space after the first is
    // trimmed.
    EXPECT_EQ(b.state().turns[second["turn"].toString()].sentences, (QStringList{"One.", "Two."}));
}

TEST(PhoneCallRoutes, Merging)
{
    // Two turns follow each other, and the rows vary what decides on joining. Ten seconds apart
    // they are joined, 31 seconds apart they aren't, and audio fetched from the first prevents it
    // even after ten. When both have a start, the smaller number is put first: 1999.0 before
    // 2000.5 turns the words round. Empty starts are left out of the query.
    struct Case {
        const char* name;
        int after;           // seconds after the first turn
        bool fetched;        // the phone fetched audio of the first
        std::optional<double> firstStart, secondStart;
        bool merged;
        QString heard;
    } cases[] = {
        {"ten seconds later", 10, false, {}, {}, true, "first half second half"},
        {"31 seconds later", 31, false, {}, {}, false, "second half"},
        {"after a fetch", 10, true, {}, {}, false, "second half"},
        {"the second began first", 10, false, 2000.5, 1999.0, true, "second half first half"},
        {"the second began later", 10, false, 2000.5, 2001.0, true, "first half second half"},
    };
    for (const Case& c : cases) {
        // A new bench for each row, so no turn of an earlier row can be joined.
        CallBench b;
        b.root.script("live", QJsonObject{{"deltas", QJsonArray{"Okay."}}});
        b.call->warm();
        Query q1, q2;
        if (c.firstStart) q1["start"] = QString::number(*c.firstStart);
        if (c.secondStart) q2["start"] = QString::number(*c.secondStart);
        const QString first = CallBench::object(b.send("POST", "/talk/turn", q1, said("first half")))["turn"].toString();
        // The first answer must be finished before its audio has a name that can be fetched. It
        // also means that the joining below is down to time and fetching, not to a running turn.
        ASSERT_TRUE(b.done(first)) << c.name;
        if (c.fetched) b.send("GET", "/talk/audio/" + b.state().turns[first].audio.value(0));
        b.clock.advance(c.after);
        const QJsonObject second = CallBench::object(b.send("POST", "/talk/turn", q2, said("second half")));
        EXPECT_EQ(second["merged"].toBool(), c.merged) << c.name;
        EXPECT_EQ(second["heard"].toString(), c.heard) << c.name;
        // A joined turn keeps the earlier start: 1999.0 from 2000.5 and 1999.0, and 2000.5 from
        // 2000.5 and 2001.0.
        if (c.firstStart) {
            EXPECT_EQ(b.state().turns[second["turn"].toString()].said, std::min(*c.firstStart, *c.secondStart)) << c.name;
        }
        // Lets the second answer end before the bench is taken down.
        ASSERT_TRUE(b.replied()) << c.name;
    }
}

TEST(PhoneCallRoutes, EchoIsIgnored)
{
    CallBench b;
    Gate gate;
    b.root.script("live", QJsonObject{{"gate", gate.path()}});
    b.call->warm();
    // Puts an answer into the state as if it had been spoken, without the engine. It is also made
    // the latest, as an answer just given would be.
    b.state().turns.insert("G", PhoneCall::Turn{"", {"Thank you for calling"}, {""}, true, false, 0, 0, {}});
    b.state().latest = "G";
    // The two words are the beginning of "Thank you for calling". The small letter and the double
    // space don't prevent the match, but the reply gives the text back just as it came.
    const QJsonObject echo = CallBench::object(b.send("POST", "/talk/turn", {{"during", "1"}}, said("thank  you")));
    EXPECT_EQ(echo, (QJsonObject{{"echo", true}, {"heard", "thank  you"}}));
    EXPECT_EQ(TestHome::logLines("phone: ignored"), QStringList{"phone: ignored an echo (2 words)"});
    // The echo has added no turn; the one put in by hand is still alone.
    EXPECT_EQ(b.state().turns.size(), 1);
    // Without "during" the same words are a turn.
    const QJsonObject turn = CallBench::object(b.send("POST", "/talk/turn", {}, said("thank you")));
    EXPECT_TRUE(turn.contains("turn"));
    gate.open();
    ASSERT_TRUE(b.replied());
}

TEST(PhoneCallRoutes, TextBodies)
{
    CallBench b;
    b.root.script("live", QJsonObject{{"deltas", QJsonArray{"Ok."}}});
    b.call->warm();
    // White space alone trims to nothing, and a text that isn't a string counts as nothing too.
    // Both get an empty "heard" and no turn.
    EXPECT_EQ(CallBench::object(b.send("POST", "/talk/turn", {}, said(" \n \t"))), (QJsonObject{{"heard", ""}}));
    EXPECT_EQ(CallBench::object(b.send("POST", "/talk/turn", {}, "{\"text\": 5}")), (QJsonObject{{"heard", ""}}));
    EXPECT_TRUE(b.state().turns.isEmpty());

    const QJsonObject turn = CallBench::object(b.send("POST", "/talk/turn", {{"phrase", "1"}, {"model", "claude-sonnet-4-5"}},
                                                      said("  Hallo Welt \n", "EN-us")));
    EXPECT_EQ(turn["heard"].toString(), "Hallo Welt");
    ASSERT_TRUE(b.replied());
    // The engine's record holds the line it was sent as text, and that text is JSON in itself, so
    // it is parsed a second time.
    const QJsonObject line = QJsonDocument::fromJson(b.root.lines().value(0)["line"].toString().toUtf8()).object();
    // "EN-us" is reduced to the language in lower case, without its region.
    EXPECT_EQ(line["language"].toString(), "en");
    EXPECT_EQ(line["recognizer"].toString(), "Phone \u00B7 Apple Speech (iPhone)");
    // warm() has started one engine. A turn that names another model needs a second start with
    // that model.
    ASSERT_TRUE(b.started(2));
    // The two engines record their start in either order.
    QStringList shapes;
    // shape() makes the arguments comparable between runs; the context, for one, appears as
    // CONTEXT.
    for (const QStringList& args : b.root.callArgs()) shapes << EngineRoot::shape(args).join(" ");
    EXPECT_TRUE(shapes.contains("live chat --context CONTEXT --kind phone --model claude-sonnet-4-5 --effort low"))
        << shapes.join("\n").toStdString();

    // Sixty seconds later the new text is too late to be joined with the one before.
    b.clock.advance(60);
    // said() leaves the language out when it is null, but "" isn't null, so an empty language is
    // really sent. The engine still gets "en".
    b.send("POST", "/talk/turn", {}, said("Again", ""));
    ASSERT_TRUE(b.replied());
    EXPECT_EQ(QJsonDocument::fromJson(b.root.lines().value(1)["line"].toString().toUtf8()).object()["language"].toString(), "en");
}

TEST(PhoneCallRoutes, PiecesAreJoinedInOrder)
{
    CallBench b;
    b.root.script("live", QJsonObject{{"deltas", QJsonArray{"Ok."}}});
    b.call->warm();
    // The first transcription is by far the slowest. If the pieces were heard side by side, the
    // second would be finished first.
    b.voice.hearMs = {300, 10, 10};
    // The piece is acknowledged while its transcription still has 300 ms to go: no timer has moved
    // yet.
    EXPECT_EQ(CallBench::object(b.send("POST", "/talk/chunk", {{"utt", "U"}, {"seq", "2"}}, VoiceDouble::audio("to the"))),
              (QJsonObject{{"ok", true}}));
    b.send("POST", "/talk/chunk", {{"utt", "U"}, {"seq", "1"}}, VoiceDouble::audio("I went"));
    // A silent piece, numbered after the one that comes with the turn. It must add neither a word
    // nor a space.
    b.send("POST", "/talk/chunk", {{"utt", "U"}, {"seq", "4"}}, VoiceDouble::audio(""));
    std::optional<HttpReply> reply;
    // send() would wait for a reply that can't come until the fake timers move, so the request is
    // started here and its reply caught later. It has to wait for all the pieces before it.
    auto done = b.call->handle("POST", "/talk/turn", {{"utt", "U"}, {"seq", "3"}}, VoiceDouble::audio("store"))
                    .then([&](HttpReply r) { reply = r; });
    EXPECT_FALSE(reply);
    b.timers.advance(1000);
    ASSERT_TRUE(reply);
    const QJsonObject object = CallBench::object(*reply);
    EXPECT_EQ(object["heard"].toString(), "I went to the store");
    // Once the turn has taken the pieces, both their texts and the work on them are forgotten.
    EXPECT_FALSE(b.state().pieces.contains("U"));
    EXPECT_FALSE(b.state().pieceWork.contains("U"));
    // The order of arrival, although the first took 300 ms and the next two 10 each:
    // transcriptions run one after another.
    EXPECT_EQ(b.voice.heard, (QStringList{"to the", "I went", "", "store"}));
    EXPECT_TRUE(CallBench::trace().contains("mac   piece in    utt U #2, 0 s"));
    EXPECT_TRUE(CallBench::trace().contains("mac   piece heard utt U #1: I went"));
    ASSERT_TRUE(b.replied());
    const QJsonObject line = QJsonDocument::fromJson(b.root.lines().value(0)["line"].toString().toUtf8()).object();
    // Words heard on the computer are marked as such; a turn sent as text names the phone's own
    // recognizer.
    EXPECT_EQ(line["recognizer"].toString(), "Phone \u00B7 speech recognition (computer)");

    // A piece can't be placed without an utterance or with a number that isn't one. Both get the
    // same error.
    EXPECT_EQ(CallBench::object(b.send("POST", "/talk/chunk", {{"seq", "1"}})), (QJsonObject{{"error", "no utt"}}));
    EXPECT_EQ(CallBench::object(b.send("POST", "/talk/chunk", {{"utt", "U"}, {"seq", "x"}})), (QJsonObject{{"error", "no utt"}}));
    // A body that opens like JSON but is none is audio.
    b.clock.advance(60);
    // The bytes go to the voice double, which finds no "SAID:" in them and so hears nothing.
    EXPECT_EQ(CallBench::object(b.send("POST", "/talk/turn", {}, "{not json")), (QJsonObject{{"heard", ""}}));
}

TEST(PhoneCallRoutes, WaitingPiecesAreBounded)
{
    CallBench b;
    // One more utterance than gives the first its place. They come a second apart, so it is clear
    // which is the oldest, and the zeros in the names keep U00 to U16 in order.
    for (int u = 0; u < 17; ++u) {
        b.send("POST", "/talk/chunk", {{"utt", QString("U%1").arg(u, 2, 10, QChar('0'))}, {"seq", "1"}}, VoiceDouble::audio("x"));
        b.clock.advance(1);
    }
    EXPECT_EQ(b.state().pieces.size(), PhoneCallTurns::utterancesWaiting);
    EXPECT_FALSE(b.state().pieces.contains("U00"));  // the oldest gave way
    // Brings U16 from one piece to 64. The next one is refused and the 64 stay, whereas a new
    // utterance pushes out an old one.
    for (int s = 2; s <= 64; ++s) b.send("POST", "/talk/chunk", {{"utt", "U16"}, {"seq", QString::number(s)}}, VoiceDouble::audio("y"));
    EXPECT_EQ(b.state().pieces["U16"].size(), 64);
    EXPECT_EQ(CallBench::object(b.send("POST", "/talk/chunk", {{"utt", "U16"}, {"seq", "65"}}, VoiceDouble::audio("z"))),
              (QJsonObject{{"error", "too many pieces"}}));
    EXPECT_EQ(b.state().pieces["U16"].size(), 64);
    // Two minutes without their turn: they go.
    b.clock.advance(PhoneCallTurns::pieceSeconds);
    // The pieces of U16 were the last to arrive and are exactly pieceSeconds old now, which is
    // enough for them to go. The new piece is the only one left.
    b.send("POST", "/talk/chunk", {{"utt", "NEW"}, {"seq", "1"}}, VoiceDouble::audio("x"));
    EXPECT_EQ(b.state().pieces.keys(), QStringList{"NEW"});
}

TEST(PhoneCallRoutes, PollWithAndWithoutWaiting)
{
    CallBench b;
    PhoneCall::Turn turn;
    turn.sentences = {"One.", "Two."};
    turn.audio = {"a.wav", ""};
    // Set while done is still false, so that the polls below can show that the phone isn't told of
    // the end too early.
    turn.end = true;
    b.state().turns.insert("T", turn);
    struct Case {
        QString from;
        QJsonArray sentences;
    } cases[] = {{"", {"One.", "Two."}}, {"1", {"Two."}}, {"5", {}}, {"-3", {"One.", "Two."}}, {"x", {"One.", "Two."}}};
    // "from" is the index of the first sentence wanted. "1" skips one, "5" lies past the end and
    // gives an empty list, and "-3" and "x" count as 0.
    for (const Case& c : cases) {
        Query q{{"turn", "T"}};
        if (!c.from.isEmpty()) q["from"] = c.from;
        const QJsonObject reply = CallBench::object(b.send("GET", "/talk/poll", q));
        EXPECT_EQ(reply["sentences"].toArray(), c.sentences) << c.from.toStdString();
        // Sentences and audio are cut at the same place, so the phone can match them by position.
        EXPECT_EQ(reply["audio"].toArray().size(), c.sentences.size());
        EXPECT_FALSE(reply["done"].toBool());
        EXPECT_FALSE(reply["end"].toBool());  // never before done
        EXPECT_EQ(reply["timing"].toObject(), QJsonObject());
    }

    // Waiting for a turn that gets nothing: about three seconds, in 30 ms checks.
    PhoneCall::Turn silent;
    // Received and heard lie 500 ms apart, which the poll reports as hearing 0.5. The stamps that
    // are missing give no entry.
    silent.t = {{"received", b.clock.now()}, {"heard", b.clock.now().addMSecs(500)}};
    b.state().turns.insert("S", silent);
    std::optional<HttpReply> reply;
    // Started without waiting for the reply, because the wait runs on timers that this test has to
    // move itself.
    auto wait = b.call->handle("GET", "/talk/poll", {{"turn", "S"}, {"wait", "1"}}, {}).then([&](HttpReply r) { reply = r; });
    // 2970 ms is 99 checks of 30 ms. The reply comes with the hundredth, at 3000.
    b.timers.advance(2970);
    EXPECT_FALSE(reply);
    b.timers.advance(30);
    ASSERT_TRUE(reply);
    EXPECT_EQ(CallBench::object(*reply),
              (QJsonObject{{"sentences", QJsonArray()}, {"audio", QJsonArray()}, {"done", false}, {"end", false},
                           {"timing", QJsonObject{{"hearing", 0.5}}}}));

    // News ends the wait at the next check.
    reply.reset();
    auto news = b.call->handle("GET", "/talk/poll", {{"turn", "S"}, {"wait", "1"}, {"from", "0"}}, {}).then([&](HttpReply r) { reply = r; });
    // The checks at 30, 60 and 90 ms find nothing. The sentence is added at 100, and the check at
    // 120 falls within the next 30 ms.
    b.timers.advance(100);
    b.state().turns["S"].sentences << "Hi.";
    b.state().turns["S"].audio << "";
    b.state().turns["S"].done = true;
    b.state().turns["S"].end = true;
    b.timers.advance(30);
    ASSERT_TRUE(reply);
    EXPECT_EQ(CallBench::object(*reply)["sentences"].toArray(), QJsonArray{"Hi."});
    // Now that the turn is done, its end is passed on.
    EXPECT_TRUE(CallBench::object(*reply)["end"].toBool());
}

TEST(PhoneCallRoutes, AudioFetchesStampAndTraceTheFirstOnly)
{
    CallBench b;
    b.call->warm();
    PhoneCall::Turn turn;
    const QDateTime t0 = b.clock.now();
    turn.heard = "hello";
    // The times are the gaps between stamps: hearing 1.2 s, Claude 2.5 - 1.2 = 1.3 s, voice 3.0 -
    // 2.5 = 0.5 s. The first fetch comes 4 s after arrival, which gives the "first audio out" in
    // the trace.
    turn.t = {{"received", t0}, {"heard", t0.addMSecs(1200)}, {"text", t0.addMSecs(2500)}, {"voiced", t0.addMSecs(3000)}};
    b.state().turns.insert("T", turn);
    // spoke() adds to the current turn, so it has to be set first.
    b.state().current = "T";
    for (const char* s : {"One.", "Two.", "Three."}) b.call->audio().spoke(s);
    const QStringList audio = b.state().turns["T"].audio;
    ASSERT_EQ(audio.size(), 3);

    b.clock.advance(4);
    // The third file is fetched first. played becomes 3, the place of that sentence in the answer
    // and not the number of fetches.
    const HttpReply third = b.send("GET", "/talk/audio/" + audio[2]);
    EXPECT_EQ(third.status, 200);
    EXPECT_EQ(third.contentType, "audio/wav");
    EXPECT_EQ(third.body, "RIFFThree.");
    EXPECT_EQ(b.state().turns["T"].played, 3);
    EXPECT_EQ(b.state().turns["T"].t["played"], b.clock.now());
    b.clock.advance(1);
    EXPECT_EQ(b.send("GET", "/talk/audio/" + audio[0]).status, 200);
    // Going back to an earlier file doesn't lower the mark.
    EXPECT_EQ(b.state().turns["T"].played, 3);
    // The stamp still holds the first fetch, one second ago.
    EXPECT_EQ(b.state().turns["T"].t["played"], b.clock.now().addSecs(-1));

    const QStringList trace = CallBench::trace();
    // Both fetches leave an "audio sent" line, but the timing is written once, with the first.
    EXPECT_EQ(trace.filter("mac   timing").size(), 1);
    EXPECT_TRUE(trace.contains("mac   timing      hearing 1.2 s \u00B7 Claude 1.3 s \u00B7 voice 0.5 s \u00B7 first audio out 4.0 s "
                               "after the clip arrived")) << trace.join("\n").toStdString();
    EXPECT_TRUE(trace.contains("mac   audio sent  #3: Three."));
    EXPECT_TRUE(trace.contains("mac   audio sent  #1: One."));
    EXPECT_EQ(TestHome::logLines("phone timing").size(), 1);

    // The poll's timing, unrounded.
    const QJsonObject timing = CallBench::object(b.send("GET", "/talk/poll", {{"turn", "T"}}))["timing"].toObject();
    EXPECT_EQ(timing, (QJsonObject{{"hearing", 1.2}, {"claude", 1.3}, {"voice", 0.5}}));
}

TEST(PhoneCallRoutes, Greetings)
{
    // The hours are tried on both sides of each change: late until 4:59, morning from 5:00,
    // afternoon from 12:00, evening from 18:00. The first pick chooses between Hi and Hey, the
    // second the sentence; the bench caps a pick at the last choice. The first name is used, and
    // without one the greeting does without. A reason takes the place of the sentence, so it needs
    // one pick.
    struct Case {
        QTime at;
        QString name;
        std::optional<QString> reason;
        QList<int> picks;
        QString greeting;
    } cases[] = {
        {QTime(4, 59), "Anna Lee", {}, {0, 5}, "Hi Anna, you're up late. What's going on?"},
        {QTime(5, 0), "Anna Lee", {}, {1, 5}, "Hey Anna, good morning. What's up?"},
        {QTime(11, 59), "Cher", {}, {1, 5}, "Hey Cher, good morning. What's up?"},
        {QTime(12, 0), "", {}, {0, 5}, "Hi, how's your afternoon?"},
        {QTime(17, 59), "Anna", {}, {0, 5}, "Hi Anna, how's your afternoon?"},
        {QTime(18, 0), "Anna", {}, {0, 5}, "Hi Anna, how was your day?"},
        {QTime(18, 0), "Anna", {}, {0, 4}, "Hi Anna, good to hear from you. What's up?"},
        {QTime(9, 0), "Anna", QString("Your build finished."), {0}, "Hi Anna, Your build finished."},
    };
    for (const Case& c : cases) {
        CallBench b;
        // Stands in for the bench's own account, so that each row can have its own name.
        FakeUserAccount user(c.name);
        b.clock.set(QDateTime(QDate(2026, 3, 2), c.at, QTimeZone::systemTimeZone()));
        b.picks = c.picks;
        b.state().callReason = c.reason;
        const QString id = CallBench::object(b.send("POST", "/talk/greet"))["turn"].toString();
        const PhoneCall::Turn& turn = b.state().turns[id];
        EXPECT_EQ(turn.sentences, QStringList{c.greeting});
        EXPECT_TRUE(turn.done);
        EXPECT_EQ(b.state().latest, id);
        EXPECT_EQ(b.state().greeted, c.greeting);
        // The reason is used up by one greeting, so the next wouldn't repeat it.
        EXPECT_FALSE(b.state().callReason);
        // A greeting isn't a running turn, so it can't make the user's first words busy.
        EXPECT_FALSE(b.state().current);
        EXPECT_TRUE(CallBench::trace().contains("mac   greeting    : " + c.greeting));
        // A greeting turn has only its arrival stamped.
        EXPECT_EQ(CallBench::object(b.send("GET", "/talk/poll", {{"turn", id}}))["timing"].toObject(), QJsonObject());
    }
}

TEST(PhoneCallRoutes, AGreetingInThreePiecesOrNoneAndItsAudioExpires)
{
    CallBench b;
    // With no picks set, each random choice is 0, which gives this very sentence. The key must
    // match it exactly, or the double would render one file.
    b.voice.pieces["Hi Anna, what's up?"] = 3;
    const QString id = CallBench::object(b.send("POST", "/talk/greet"))["turn"].toString();
    const PhoneCall::Turn turn = b.state().turns[id];
    // The sentence goes with the first file and the other two get empty ones, so both lists stay
    // equally long and the phone doesn't show the text three times.
    EXPECT_EQ(turn.sentences, (QStringList{"Hi Anna, what's up?", "", ""}));
    ASSERT_EQ(turn.audio.size(), 3);
    for (const QString& name : turn.audio) EXPECT_TRUE(b.state().files.contains(name));
    // The names are forgotten after audioSeconds, and a later request for them would find them
    // gone.
    b.timers.advance(PhoneCall::audioSeconds * 1000);
    for (const QString& name : turn.audio) EXPECT_FALSE(b.state().files.contains(name));

    // When nothing can be rendered, the sentence is still given, with an empty audio name in its
    // place, and the turn is done as usual.
    b.voice.pieces["Hi Anna, what's up?"] = 0;
    const QString silent = CallBench::object(b.send("POST", "/talk/greet"))["turn"].toString();
    EXPECT_EQ(b.state().turns[silent].sentences, QStringList{"Hi Anna, what's up?"});
    EXPECT_EQ(b.state().turns[silent].audio, QStringList{""});
    EXPECT_TRUE(b.state().turns[silent].done);
}

TEST(PhoneCallRoutes, WhereKeepsTheLocation)
{
    CallBench b;
    const auto where = [&](const QByteArray& body) { return CallBench::object(b.send("POST", "/talk/where", {}, body)); };
    const QJsonObject ok{{"ok", true}}, bad{{"error", "bad"}};
    // Not an object, not JSON, a latitude as text, no latitude, and two numbers too large for a
    // double. One bad value, even in an optional field, rejects the whole report.
    for (const QByteArray& body : {QByteArray("[]"), QByteArray("nope"), QByteArray(R"({"lat":"48.8","lon":2.3})"),
                                   QByteArray(R"({"lon":2.3})"), QByteArray(R"({"lat":48.8,"lon":2.3,"accuracy":1e999})"),
                                   QByteArray(R"({"lat":48.8,"lon":2.3,"at":-1e999})")})
        EXPECT_EQ(where(body), bad) << body.constData();
    EXPECT_FALSE(b.state().phoneAt);

    b.locationOff = true;
    // With location switched off the phone still hears ok, but nothing is kept and nothing logged.
    EXPECT_EQ(where(R"({"lat":48.8,"lon":2.3})"), ok);
    EXPECT_FALSE(b.state().phoneAt);
    EXPECT_TRUE(TestHome::logLines("phone: location").isEmpty());
    b.locationOff = false;

    const double now = b.clock.now().toMSecsSinceEpoch() / 1000.0;
    // A negative speed or heading means unknown and is dropped. A time 10 s in the future is moved
    // back to now, and the huge accuracy is limited to 1000000 m in the log.
    EXPECT_EQ(where(QString(R"({"lat":48.8566,"lon":2.3522,"speed":-1,"heading":-1,"accuracy":1e300,"at":%1})")
                        .arg(now + 10, 0, 'f', 3).toUtf8()), ok);
    ASSERT_TRUE(b.state().phoneAt);
    EXPECT_FALSE(b.state().phoneAt->speed);
    EXPECT_FALSE(b.state().phoneAt->heading);
    EXPECT_EQ(b.state().phoneAt->at, b.clock.now());
    // The lookup has been asked for but not answered, so the report is kept at once and the name
    // is added when the answer comes.
    EXPECT_EQ(b.places.asked.size(), 1);
    b.places.answer({PlaceNamer::Placemark{"Louvre", {}, "Paris", "\u00CEle-de-France"}});
    EXPECT_EQ(b.state().phoneAt->place, "Louvre, Paris, \u00CEle-de-France");
    EXPECT_TRUE(CallBench::trace().contains("mac   phone's place name found"));

    // 30 s later and 50 m away: the name is carried over and not looked up again.
    b.clock.advance(30);
    // A degree of latitude is about 111195 m, so 50 / 111195 moves the point 50 m north. The time
    // lies 42.7 s back and the accuracy is 8.9; the log cuts both down to 42 and 8.
    EXPECT_EQ(where(QString(R"({"lat":%1,"lon":2.3522,"speed":3,"accuracy":8.9,"at":%2})")
                        .arg(48.8566 + 50.0 / 111195.0, 0, 'f', 7).arg(now + 30 - 42.7, 0, 'f', 3).toUtf8()), ok);
    EXPECT_EQ(b.places.asked.size(), 1);
    EXPECT_EQ(b.state().phoneAt->place, "Louvre, Paris, \u00CEle-de-France");
    EXPECT_EQ(b.state().phoneAt->speed, 3.0);
    // 70 s after the first: another lookup, which finds nothing; the name stays.
    b.clock.advance(40);
    // The time is absurdly far back and is limited to a day, the 86400 s in the log. A missing
    // accuracy is logged as 0, and a speed of 0.2 as still.
    EXPECT_EQ(where(R"({"lat":48.8566,"lon":2.3522,"speed":0.2,"at":-5e300})"), ok);
    EXPECT_EQ(b.places.asked.size(), 2);
    // An empty answer doesn't wipe out the name that was known.
    b.places.answer({});
    EXPECT_EQ(b.state().phoneAt->place, "Louvre, Paris, \u00CEle-de-France");
    EXPECT_EQ(TestHome::logLines("phone: location"),
              (QStringList{"phone: location update (\u00B11000000 m, speed unknown, measured 0s ago)",
                           "phone: location update (\u00B18 m, moving, measured 42s ago)",
                           "phone: location update (\u00B10 m, still, measured 86400s ago)"}));

    // Forgotten half an hour after the last report.
    b.timers.advance(1'799'000);
    // After 1799 s the place is still known; one more second completes the half hour. The time of
    // the last lookup goes with it.
    EXPECT_TRUE(b.state().phoneAt);
    b.timers.advance(1000);
    EXPECT_FALSE(b.state().phoneAt);
    EXPECT_FALSE(b.state().geocodedAt);
}

TEST(PhoneCallRoutes, NoteStopAndTrace)
{
    CallBench b;
    EXPECT_EQ(CallBench::object(b.send("POST", "/talk/note", {}, "tapped mute")), (QJsonObject{{"ok", true}}));
    // 0xff can't occur in UTF-8. The note's text is dropped as a whole, but its line is still
    // written.
    b.send("POST", "/talk/note", {}, QByteArray("bad \xff bytes"));
    EXPECT_EQ(CallBench::trace(), (QStringList{"phone tapped mute", "phone "}));

    b.call->warm();
    // A running turn put in by hand, so that stop has something to end without the engine.
    b.state().turns.insert("T", PhoneCall::Turn{"hi", {"One."}, {""}, false, false, 0, 0, {}});
    b.state().current = "T";
    b.state().latest = "T";
    EXPECT_EQ(CallBench::object(b.send("POST", "/talk/stop")), (QJsonObject{{"ok", true}}));
    EXPECT_FALSE(b.state().current);
    EXPECT_TRUE(b.state().turns["T"].done);

    // Only this call's lines, and at most 400 of them.
    for (int i = 0; i < 10; ++i) PhoneTalk::trace(QString("before %1").arg(i));
    // Puts a second between the lines written before and the start of the call, since lines are
    // told apart by their time.
    b.clock.advance(1);
    b.call->startCall();
    for (int i = 0; i < 450; ++i) PhoneTalk::trace(QString("line %1").arg(i));
    const QJsonArray lines = CallBench::object(b.send("GET", "/talk/trace"))["lines"].toArray();
    // 450 lines were written in this call and the newest 400 are given, so the first is number 50
    // and the last 449.
    ASSERT_EQ(lines.size(), 400);
    EXPECT_TRUE(lines.first().toString().endsWith("  line 50"));
    EXPECT_TRUE(lines.last().toString().endsWith("  line 449"));
    QFile::remove(PhoneTalk::traceFile());
    // A missing trace file gives an empty list and not an error.
    EXPECT_EQ(CallBench::object(b.send("GET", "/talk/trace")), (QJsonObject{{"lines", QJsonArray()}}));
}
