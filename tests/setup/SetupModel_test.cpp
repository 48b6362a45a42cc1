// The checklist's state: the sign-in as claude answers it, one question at a
// time with every caller answered, the rows it gives, the voice permissions,
// and the re-check that runs only while asked to.
#include "setup/SetupModel.h"

#include "app/AppName.h"
#include "app/Mirel.h"
#include "setup/SetupRows.h"
#include "support/ClockTimers.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using Status = SetupModel::Status;
using Auth = Setup::Auth;

// A computer the test describes; claude answers when the test says.
struct Computer {
    // Declared before the timers, which are built on it and move only when a test advances them.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    ClockTimers timers{clock};
    // The model does not watch this set. A test that removes a program from under a living model
    // has to call refresh() before it shows.
    QSet<QString> programs{"claude", "uv"};
    // Three states: no value is no microphone, an empty text is one without a name, and otherwise
    // it is the name.
    std::optional<QString> mic = QString("USB Mic");
    Status micStatus = Status::authorized;
    Status speechStatus = Status::authorized;
    QStringList asked;  // requests and settings pages, in order
    int reads = 0;      // of the microphone's name: one per refresh
    // Sign-in questions still open, oldest first. Nothing answers them but answer(), so a test can
    // hold one open to play a slow claude.
    QList<std::function<void(std::optional<Auth>)>> questions;

    // The functions capture this object and read its fields when called, so a changed field is
    // seen at the model's next look. The Computer must therefore outlive the model, which is why
    // each test declares it first.
    SetupModel::Sources sources()
    {
        SetupModel::Sources s;
        s.found = [this](const QString& p) { return programs.contains(p); };
        s.micName = [this] {
            ++reads;
            return mic;
        };
        s.mic = [this] { return micStatus; };
        s.speech = [this] { return speechStatus; };
        s.requestMic = [this] { asked << "request mic"; };
        s.requestSpeech = [this] { asked << "request speech"; };
        s.openPrivacy = [this](const QString& page) { asked << "open " + page; };
        s.authStatus = [this](std::function<void(std::optional<Auth>)> done) { questions << std::move(done); };
        // Delayed calls go to the fake timers, so the re-check can be stepped by the millisecond.
        s.later = timers.schedule();
        return s;
    }
    // A failed ASSERT leaves only this function, not the test that called it. It guards
    // takeFirst(), which needs a list that is not empty.
    void answer(std::optional<Auth> auth)
    {
        ASSERT_FALSE(questions.isEmpty());
        questions.takeFirst()(auth);
    }
};

// In order: signed in, the sign-in method, the plan and the address. The method decides between
// this account and the next, and the plan's name is capitalised for display, so "max" reads "Max
// plan".
const Auth plan{true, "claude.ai", QString("max"), QString("a@b.c")};
const Auth console{true, "console", std::nullopt, QString("a@b.c")};

// An id that is not among the needed rows gives a default row, so the comparison fails instead of
// the lookup crashing.
SetupRows::Row rowOf(const SetupModel& m, const char* id)
{
    for (const SetupRows::Row& r : SetupRows::needed(m))
        if (r.id == id) return r;
    return {};
}

}  // namespace

TEST(SetupModel, ACallMadeWhileACheckRunsIsAnsweredWhenItEnds)
{
    Computer pc;
    SetupModel model(pc.sources());
    QStringList calls;
    model.checkSignIn([&] { calls << "first"; });
    model.checkSignIn([&] { calls << "second"; });
    // An empty callback is allowed: it joins the running check and has nobody to tell.
    model.checkSignIn({});
    // One question only.
    ASSERT_EQ(pc.questions.size(), 1);
    EXPECT_TRUE(model.checking());
    EXPECT_TRUE(calls.isEmpty());
    pc.answer(plan);
    // Both callers are answered by the single reply, in the order they asked.
    EXPECT_EQ(calls, (QStringList{"first", "second"}));
    EXPECT_FALSE(model.checking());
    EXPECT_TRUE(model.ready());
    // Answered callers are not called again by the next check.
    model.checkSignIn({});
    pc.answer(plan);
    // Still two entries: the waiting callers are dropped once they are answered.
    EXPECT_EQ(calls.size(), 2);
    // Without claude the answer is at once.
    pc.programs.remove("claude");
    // Lets the model notice that claude is gone before the next call.
    model.refresh();
    model.checkSignIn([&] { calls << "no claude"; });
    // No answer() came between, so the callback ran inside checkSignIn() itself.
    EXPECT_EQ(calls.last(), "no claude");
    EXPECT_EQ(model.signedIn(), false);
}

TEST(SetupModel, WhatTheSignInAnswerMakesOfTheModel)
{
    // Signed in by a method other than "claude.ai" counts as a console account, even the empty
    // method with a plan in the third case, and such a model is not ready. That case also shows
    // each word of the plan capitalised, and no dot when there is no address. Signed out, console
    // is false whatever the method says.
    struct Case {
        std::optional<Auth> auth;
        bool signedIn, console, ready;
        QString account;
    } cases[] = {
        {plan, true, false, true, "Max plan \u00B7 a@b.c"},
        {console, true, true, false, "a@b.c"},
        {Auth{true, "", QString("pro team"), std::nullopt}, true, true, false, "Pro Team plan"},
        {Auth{false, "claude.ai", std::nullopt, std::nullopt}, false, false, false, ""},
        {std::nullopt, false, false, false, ""},  // claude could not answer
    };
    for (const Case& c : cases) {
        Computer pc;
        SetupModel model(pc.sources());
        // A leftover account, so that the cases expecting an empty text prove it is cleared and
        // not merely never set.
        model.setAccount("old");
        model.checkSignIn({});
        pc.answer(c.auth);
        EXPECT_EQ(model.signedIn(), c.signedIn) << c.account.toStdString();
        EXPECT_EQ(model.console(), c.console) << c.account.toStdString();
        EXPECT_EQ(model.account(), c.account);
        EXPECT_EQ(model.ready(), c.ready) << c.account.toStdString();
    }
}

TEST(SetupModel, TheSignInRow)
{
    Computer pc;
    SetupModel model(pc.sources());
    const QString pick = "Pick your Claude account in the browser, then come back here.";
    // Not asked yet.
    SetupRows::Row r = rowOf(model, "signin");
    EXPECT_EQ(r, (SetupRows::Row{"signin", 2, false, "Signed in to your Claude plan", pick,
                                 "claude auth login --claudeai", "Sign In", ""}));
    // Signed in with a plan: the account line, done.
    model.checkSignIn({});
    pc.answer(plan);
    r = rowOf(model, "signin");
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.why, "Max plan \u00B7 a@b.c");
    // A Console account keeps the row open with its command and button.
    model.checkSignIn({});
    // The second answer replaces the first entirely: the row that was done opens again.
    pc.answer(console);
    r = rowOf(model, "signin");
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.why, "Signed in to an Anthropic Console account, which bills per use. "
                     "Sign in with your Claude plan (Pro or Max) instead.");
    EXPECT_EQ(r.command, "claude auth login --claudeai");
    EXPECT_EQ(r.button, "Sign In");
    EXPECT_EQ(r.waiting, "");
    // Without claude, step 2 waits for step 1 and shows no command.
    pc.programs.remove("claude");
    model.refresh();
    // The account is no longer what matters here: with claude missing, the row waits on the step
    // that installs it and its command is withheld.
    r = rowOf(model, "signin");
    EXPECT_EQ(r.waiting, "After step 1");
    EXPECT_EQ(r.command, "");
    EXPECT_EQ(rowOf(model, "claude"),
              (SetupRows::Row{"claude", 1, false, "Claude Code",
                              AppName::shown() + " runs your own Claude Code. Nothing new to pay.",
                              "curl -fsSL https://claude.ai/install.sh | bash", "Install", ""}));
    EXPECT_EQ(rowOf(model, "uv").why, "Runs your agents' tools (Reddit, Hacker News, weather) and Mirel's voices.");
    EXPECT_TRUE(rowOf(model, "uv").done);
}

TEST(SetupModel, TheMicrophoneRowAndTheFooter)
{
    Computer pc;
    // A value that holds an empty text, unlike the reset() further down, which leaves no
    // microphone at all.
    pc.mic = QString();
    SetupModel model(pc.sources());
    // An input without a name still counts, and says nothing.
    EXPECT_TRUE(SetupRows::microphone(model).done);
    EXPECT_EQ(SetupRows::microphone(model).why, "");
    pc.mic.reset();
    model.refresh();
    EXPECT_FALSE(SetupRows::microphone(model).done);
    EXPECT_TRUE(SetupRows::microphone(model).why.startsWith("None found."));
    // The footer follows the sign-in, not the rows: it turns to "Done" below while the microphone
    // is still missing.
    EXPECT_EQ(SetupRows::closeText(model), "Later");
    // The test never called checkSignIn(), so this answers a question the model asked by itself
    // when it was made or refreshed.
    pc.answer(plan);
    EXPECT_EQ(SetupRows::closeText(model), "Done");
    // The microphone and voices are not part of ready.
    EXPECT_TRUE(model.ready());
}

TEST(SetupModel, TheKokoroRow)
{
    using Shows = SetupRows::KokoroRow::Shows;
    const QString name = Mirel::name();
    // The values of k are, in order: downloading, preparing, the share downloaded, the failure,
    // whether the files are here and whether the test run has passed. A missing uv takes the
    // button away and puts "After uv" in its place. A failed download keeps the usual text and
    // offers "Download" again. The percentage is cut, not rounded: 0.427 gives 42%, where rounding
    // would give 43%.
    struct Case {
        bool uv;
        SetupRows::Kokoro k;
        Shows shows;
        QString text, button, waiting;
        bool done;
    } cases[] = {
        {true, {false, false, 0, std::nullopt, true, true}, Shows::text, "Ten natural voices, made on this computer.", "", "", true},
        {true, {false, false, 0, std::nullopt, true, false}, Shows::text,
         "Downloaded. One short test run left, then " + name + " uses them.", "Test", "", false},
        {true, {false, false, 0, QString("Download failed"), false, false}, Shows::text,
         "Ten natural voices for " + name
             + ", made on this computer (330 MB, once, from Hugging Face). Without them she uses a system voice.",
         "Download", "", false},
        {false, {false, false, 0, std::nullopt, true, false}, Shows::text,
         "Downloaded. One short test run left, then " + name + " uses them.", "", "After uv", false},
        {false, {false, false, 0, std::nullopt, false, false}, Shows::text,
         "Ten natural voices for " + name
             + ", made on this computer (330 MB, once, from Hugging Face). Without them she uses a system voice.",
         "", "After uv", false},
        {true, {true, false, 0.427, std::nullopt, false, false}, Shows::progress, "Downloading\u2026 42%", "", "", false},
        {true, {false, true, 1, std::nullopt, true, false}, Shows::preparing, "Getting Kokoro ready (first time only)\u2026", "",
         "", false},
    };
    for (const Case& c : cases) {
        Computer pc;
        // Removed before the model is made, so its first look already misses uv and no refresh is
        // needed.
        if (!c.uv) pc.programs.remove("uv");
        SetupModel model(pc.sources());
        const SetupRows::KokoroRow r = SetupRows::kokoro(model, c.k);
        EXPECT_EQ(r.shows, c.shows) << c.text.toStdString();
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.button, c.button) << c.text.toStdString();
        EXPECT_EQ(r.waiting, c.waiting) << c.text.toStdString();
        EXPECT_EQ(r.done, c.done) << c.text.toStdString();
        // The failure is handed on beside the text, not worked into it.
        EXPECT_EQ(r.failed, c.k.failed);
    }
}

TEST(SetupModel, AllowVoiceAsksOrOpensOnePagePerPress)
{
    // A permission not yet decided is requested; one denied or restricted can only be changed on
    // its settings page. At most one page opens per press, so with both denied only the
    // microphone's does. A request still goes out beside an opened page, as the fourth case shows.
    struct Case {
        Status mic, speech;
        QStringList asked;
    } cases[] = {
        {Status::notDetermined, Status::notDetermined, {"request mic", "request speech"}},
        {Status::denied, Status::denied, {"open Microphone"}},
        {Status::authorized, Status::denied, {"open SpeechRecognition"}},
        {Status::restricted, Status::notDetermined, {"open Microphone", "request speech"}},
        {Status::authorized, Status::authorized, {}},
    };
    for (const Case& c : cases) {
        Computer pc;
        pc.micStatus = c.mic;
        pc.speechStatus = c.speech;
        // The permissions are set before this line so that the model's first look finds them.
        SetupModel model(pc.sources());
        model.allowVoice();
        EXPECT_EQ(pc.asked, c.asked) << int(c.mic) << " " << int(c.speech);
    }
    // This desktop asks nothing: both read as allowed.
    SetupModel live(SetupModel::Sources::live());
    EXPECT_EQ(live.mic(), Status::authorized);
    EXPECT_EQ(live.speech(), Status::authorized);
    EXPECT_TRUE(SetupRows::permissions(live).done);
}

TEST(SetupModel, TheRecheckRunsEveryTwoSecondsOnlyWhileStarted)
{
    Computer pc;
    SetupModel model(pc.sources());
    // Reads of the microphone's name count the refreshes, and making the model is the first.
    EXPECT_EQ(pc.reads, 1);
    model.start();
    // start() refreshes at once and does not wait for the first interval.
    EXPECT_EQ(pc.reads, 2);
    EXPECT_TRUE(model.polling());
    pc.timers.advance(1999);
    // One millisecond short of the interval nothing has happened; the next one brings the
    // re-check.
    EXPECT_EQ(pc.reads, 2);
    pc.timers.advance(1);
    EXPECT_EQ(pc.reads, 3);
    // A slow claude: one question in flight however many re-checks pass.
    pc.timers.advance(4000);
    // Two more intervals, at 4000 and 6000 ms after the start, take the count from 3 to 5.
    EXPECT_EQ(pc.reads, 5);
    // The question was never answered, so the later re-checks join it instead of asking claude
    // again.
    EXPECT_EQ(pc.questions.size(), 1);
    model.stop();
    EXPECT_FALSE(model.polling());
    // Time for ten more re-checks, had the polling gone on.
    pc.timers.advance(20000);
    EXPECT_EQ(pc.reads, 5);
    // stop() leaves no timer behind that could still fire, not merely one that would be ignored.
    EXPECT_EQ(pc.timers.pending(), 0);
    // Started again, it checks at once and goes on.
    model.start();
    EXPECT_EQ(pc.reads, 6);
    pc.timers.advance(2000);
    EXPECT_EQ(pc.reads, 7);
    model.stop();

    // A frozen model neither refreshes nor polls.
    SetupModel frozen(pc.sources());
    frozen.setFrozen(true);
    // Taken after the frozen model was made, as making it reads the microphone once; from here on
    // the count must not move.
    const int before = pc.reads;
    frozen.start();
    EXPECT_EQ(pc.reads, before);
    // start() on a frozen model does not even mark it as polling.
    EXPECT_FALSE(frozen.polling());
}
