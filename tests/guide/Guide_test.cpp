// The flow of one guide on doubles of the desktop (apps, windows, accessibility
// tree, screen grab) and the stand-in engine as a real child process.
#include "GuideFlow.h"

// start() opens the ask panel and notes the front app's name before there is any goal. begin()
// must then treat a goal of only whitespace as none and leave both the phase and the event list
// alone.
TEST_F(GuideFlow, ABlankGoalDoesNothing)
{
    Guide::start();
    EXPECT_EQ(events.last(), "ask panel");
    EXPECT_EQ(Guide::state().appName, "Editor");
    // A copy taken after the panel opened, so the comparison below catches any event begin() might
    // add.
    const QStringList before = events;
    Guide::state().setGoal(" \n\t ");
    Guide::begin();
    EXPECT_EQ(Guide::state().phase(), Phase::asking);
    EXPECT_EQ(events, before);  // the panel stays
    EXPECT_TRUE(TestHome::readLog().contains(" guide: open for Editor\n"));
}

TEST_F(GuideFlow, AGoalIsReadPicturedAskedAndShown)
{
    // Four steps cover the ways a step can resolve. Controls 1 and 3 are among the three that get
    // read, Enter names no control, and 99 does not exist, so the log further down must say 4
    // steps with 2 on screen.
    root.script("warm", QJsonArray{QJsonObject{{"result", answer(steps({say("Open the File menu", 1), say("Type a name", 3),
                                                                         say("Press Enter"), say("Click the ghost", 99)}))},
                                               {"session", "sess-1"}},
                                   QJsonObject{}});
    QWidget ours;
    ours.setGeometry(0, 0, 50, 50);
    ours.show();
    QStringList says;
    open("  rename the file ");
    QObject::connect(&Guide::state(), &GuideState::changed, [&] {
        // The changed signal can fire several times with the same words, so a text is kept only
        // when it differs from the last one. The slot is connected after open(), when "Reading the
        // screen" is already set, which is why the list ends up as just "Thinking".
        if (says.isEmpty() || says.last() != Guide::state().say()) says << Guide::state().say();
    });
    EXPECT_EQ(Guide::state().phase(), Phase::looking);
    EXPECT_EQ(Guide::state().say(), "Reading the screen");
    // The controls are read first, in their own time. One pending timer means that reading is over
    // and the guide is waiting out the delay before the picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return timers.pending() == 1; }, kWait));
    // Out of the picture while it is taken, back afterwards.
    EXPECT_FALSE(ours.isVisible());
    // The delay passes on the test's timers, so the grab is requested at once and no real time is
    // spent.
    timers.advance(Guide::pictureDelayMs);
    ASSERT_EQ(grabs.pending.size(), 1);
    EXPECT_EQ(grabs.pending[0].region, QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->geometry().size()));
    const QString file = grabs.pending[0].file;
    // The name holds a UUID in upper case, 36 characters with its dashes, so two guides cannot
    // write to the same file.
    EXPECT_TRUE(QRegularExpression("/tmp/vesk-guide-[0-9A-F-]{36}\\.png$").match(file).hasMatch()) << file.toStdString();
    // Qt reports the rights of the file's owner and of the current user separately. A file only
    // its owner may read and write therefore shows all four flags here, and none for group or
    // others.
    EXPECT_EQ(QFileInfo(file).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // Finishing the grab runs the next stage before it returns: the checks below find the windows
    // back, the file deleted and the bubble at "Thinking" without any waiting.
    grabs.finish();
    EXPECT_TRUE(ours.isVisible());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(Guide::state().say(), "Thinking");
    settle(Phase::showing);

    const QList<GuideStep> shown = Guide::state().steps();
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown[0].id, 1);
    // The target is the control's own frame; control 1 is described as 100,50 size 40x24 in the
    // context text below.
    EXPECT_EQ(shown[0].target, QRectF(100, 50, 40, 24));
    EXPECT_EQ(shown[0].role, "menubaritem");
    EXPECT_EQ(shown[0].control, 1);
    EXPECT_EQ(shown[1].kind, GuideStep::Kind::type);
    EXPECT_EQ(shown[1].role, "textfield");
    EXPECT_EQ(shown[2].kind, GuideStep::Kind::enter);
    EXPECT_FALSE(shown[2].target);
    EXPECT_FALSE(shown[3].target);  // no control 99
    // Elements are kept only for the steps that matched a control, here the first two of four.
    EXPECT_EQ(Guide::elements().keys().size(), 2);
    EXPECT_EQ(Guide::state().say(), "Thinking");
    EXPECT_EQ(says, (QStringList{"Thinking"}));
    ASSERT_TRUE(Guide::lookedAt());
    EXPECT_EQ(Guide::lookedAt()->pid, kPid);
    EXPECT_EQ(Guide::lookedAt()->title, "Untitled");
    // The slice starts one event before the first "rings" so that the bubble drawn ahead of it is
    // checked too. The old watch must stop before the new one starts.
    EXPECT_EQ(events.mid(events.indexOf("rings") - 1),
              (QStringList{"bubble Thinking", "rings", "stop watching", "watch", "follow", "bubble Thinking"}));
    // Speech needs the askWithVoice setting, which this test leaves alone.
    EXPECT_TRUE(spoken.isEmpty());

    // The question: the goal as typed, the context, and the picture.
    EXPECT_EQ(requests(), QStringList{"Goal:   rename the file "});
    const QString context = root.lines().first()["context"].toString();
    EXPECT_TRUE(context.startsWith("The picture is the whole screen, at 0,0 size ")) << context.toStdString();
    EXPECT_TRUE(context.contains("App in front: Editor. Its window at 100,50 size 800x600.\n"));
    // The controls close the context in the order of their numbers. The answer refers to them by
    // these numbers, so a change in the numbering would put rings on the wrong controls.
    EXPECT_TRUE(context.endsWith("1. menubaritem \"File\" at 100,50 size 40x24\n2. button \"Save\" at 120,100 size 80x30\n"
                                 "3. textfield \"Name\" at 120,150 size 300x26"))
        << context.toStdString();
    // The next process is ready in the answer's conversation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return warmArgs().size() == 2; }, kWait));
    // The first process starts without a conversation; the second is given the session id that
    // came with the answer, so it can only start once that answer is in.
    EXPECT_EQ(warmArgs(), (QList<QStringList>{{"warm", "guide"}, {"warm", "guide", "--resume", "sess-1"}}));
    EXPECT_EQ(QDir(TestHome::path() + "/tmp").entryList({"vesk-guide-*"}, QDir::Files), QStringList());

    const QString log = TestHome::readLog();
    QStringList order{" guide: open for Editor\n", " guide: read 3 controls in ", " guide: looking, 3 controls in Editor\n",
                      " guide: picture in 80ms\n", " guide: claude started in ", " guide: answer in ", " guide: 4 step(s), 2 on screen\n"};
    // Each search starts at the previous match, so a line logged too early is not found and fails.
    // A miss returns -1, and taking the larger value keeps the last good place, so the lines after
    // it are still checked in order.
    qsizetype at = 0;
    for (const QString& line : order) {
        const qsizetype found = log.indexOf(line, at);
        EXPECT_GE(found, 0) << line.toStdString() << log.toStdString();
        at = std::max(at, found);
    }
}

// Every row ends without steps, in either the failed or the done phase, with its sentence in the
// state and in the last bubble. The first three fail on the desktop before anything is asked; the
// others depend on what the engine reports.
TEST_F(GuideFlow, FailureTable)
{
    struct Case {
        const char* name;
        // May be empty: rows that depend only on the engine leave the desktop as it is, and the
        // loop tests this before calling it.
        std::function<void(GuideFlow&)> arrange;
        QJsonObject engine;
        Phase phase;
        QString say;
    };
    const QString program = AppName::shown();
    // Without steps, the answer's done flag picks the phase and its closing sentence, if it has
    // one, replaces the stock words. So done alone gives "Done.", while not done with "Scroll down
    // first." fails with exactly that sentence.
    const Case cases[] = {
        {"no front app", [](GuideFlow& t) { t.apps.front(0); }, {}, Phase::failed, "There's no app in front to guide."},
        {"no window", [](GuideFlow& t) { t.tree.change(t.window, [](FakeAccessibility::Node& n) { n.role = A::rolePanel; }); },
         {}, Phase::failed, program + " can't see a window in Editor."},
        {"a window 10 wide",
         [](GuideFlow& t) { t.tree.change(t.window, [](FakeAccessibility::Node& n) { n.frame = QRect(0, 0, 10, 400); }); },
         {}, Phase::failed, program + " can't see a window in Editor."},
        {"no run id", {}, {{"folder", false}}, Phase::failed, program + " couldn't start the guide."},
        {"an unreadable answer", {}, {{"result", "I can't see anything useful."}}, Phase::failed, "The guide didn't answer. Try Look again."},
        {"an error", {}, {{"status", "error"}, {"stderr", "claude: rate limited"}}, Phase::failed, "claude: rate limited"},
        {"no steps, done", {}, {{"result", answer(steps({}, true))}}, Phase::done, "Done."},
        {"no steps, done, after", {}, {{"result", answer(steps({}, true, "It is already saved."))}}, Phase::done, "It is already saved."},
        {"no steps", {}, {{"result", answer(steps({}))}}, Phase::failed, "No steps found on this screen."},
        {"no steps, after", {}, {{"result", answer(steps({}, false, "Scroll down first."))}}, Phase::failed, "Scroll down first."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before open(), so the process started for this row finds its own script.
        root.script("warm", c.engine);
        if (c.arrange) c.arrange(*this);
        open("save it");
        // Rows that fail on the desktop never get as far as a picture. They are told apart by how
        // their names begin, so renaming one of them, or adding another such row, means changing
        // this condition too.
        const bool reads = !QString(c.name).startsWith("no front") && !QString(c.name).startsWith("no window") &&
                           !QString(c.name).startsWith("a window");
        if (reads) picture();
        settle(c.phase);
        EXPECT_EQ(Guide::state().say(), c.say);
        EXPECT_TRUE(Guide::state().steps().isEmpty());
        EXPECT_EQ(events.last(), "bubble " + c.say);
        Guide::close();
        // The rows share one engine root. Waiting for this row's processes to end keeps them from
        // running on into the next row's script.
        ASSERT_TRUE(QTest::qWaitFor([] { return !WarmAgent::guide().anyRunning(); }, kWait));
        // Put the desktop back as it was.
        apps.front(kPid);
        // Role and frame are both put back whichever row changed them, so the next row starts from
        // a usable window.
        tree.change(window, [](FakeAccessibility::Node& n) {
            n.role = A::roleFrame;
            n.frame = QRect(100, 50, 800, 600);
        });
        // Cleared so that the last event checked in the next row belongs to that row.
        events.clear();
    }
    EXPECT_TRUE(spoken.isEmpty());
}

TEST_F(GuideFlow, NumbersGoOnAcrossAnswersAndLaterQuestionsFollowTheRun)
{
    Defaults::shared().set(ClaudeAppSettings::askWithVoice, true);
    // The first two answers share a session and the third brings another. The second also says it
    // is done while still giving a step, which must be shown rather than end the guide.
    root.script("warm", QJsonArray{QJsonObject{{"result", answer(steps({say("Click Save", 2), say("Type a name", 3)}))},
                                               {"session", "sess-1"}},
                                   QJsonObject{{"result", answer(steps({say("Click File", 1)}, true))}, {"session", "sess-1"}},
                                   QJsonObject{{"result", answer(steps({say("Click Save", 2)}))}, {"session", "sess-2"}}});
    open("save as");
    picture();
    settle(Phase::showing);
    // Copied now, because the next question replaces the run id and the two are compared later.
    const QString firstRun = *Guide::state().runID;
    // The steps are read out as one text, joined by a full stop and tagged with the run they came
    // from.
    EXPECT_EQ(spoken, QStringList{firstRun + ": Click Save. Type a name"});

    // The process resuming the first conversation has to be ready before the next question, or the
    // check on who answered it would depend on timing.
    ASSERT_TRUE(QTest::qWaitFor([] { return WarmAgent::guide().isReady(); }, kWait));
    Guide::look(!Guide::state().runID, std::nullopt, false);  // "Look again"
    picture();
    settle(Phase::showing);
    ASSERT_EQ(Guide::state().steps().size(), 1);
    // The first answer used numbers 1 and 2, so the only step of the second becomes 3.
    EXPECT_EQ(Guide::state().steps()[0].id, 3);
    EXPECT_TRUE(Guide::state().last);
    EXPECT_NE(*Guide::state().runID, firstRun);
    EXPECT_EQ(requests(), (QStringList{"Goal: save as", "I did those steps. Goal: save as. What are the steps on the screen now?"}));
    // The second question went to the process resuming the first answer's conversation.
    const QList<QJsonObject> lines = root.lines();
    ASSERT_EQ(lines.size(), 2);
    QStringList resumedBy;
    // Each request line carries the pid of the process that read it. Matching that pid against the
    // recorded calls finds the arguments that process was started with.
    for (const QJsonObject& call : root.calls())
        if (call["pid"] == lines[1]["pid"]) resumedBy = EngineRoot::shape([&] {
                QStringList a;
                for (const QJsonValue& v : call["args"].toArray()) a << v.toString();
                return a;
            }());
    EXPECT_EQ(resumedBy, (QStringList{"warm", "guide", "--resume", "sess-1"}));

    // A new guide numbers from 1 again.
    open("save as");
    picture();
    settle(Phase::showing);
    // Opening a guide again drops the count and the earlier run, so the request is once more the
    // plain goal.
    EXPECT_EQ(Guide::state().steps()[0].id, 1);
    EXPECT_EQ(requests().last(), "Goal: save as");
}

// The same call words its request by whether a run exists: before one the note is added to the
// goal as "More from me", after one it becomes a correction, "Not quite".
TEST_F(GuideFlow, TellItMoreBeforeAndAfterARun)
{
    root.script("warm", QJsonObject{{"result", answer(steps({say("Click Save", 2)}))}, {"session", "sess-1"}});
    Guide::start();
    ASSERT_TRUE(QTest::qWaitFor([] { return WarmAgent::guide().isReady(); }, kWait));
    Guide::state().setGoal("keep a copy");
    Guide::state().setMore(" \n ");
    Guide::tell();
    EXPECT_EQ(Guide::state().phase(), Phase::asking);  // blank: nothing
    // The spaces and the newline around the note must be gone from the request, which reads "the
    // blue one".
    Guide::state().setMore("  the blue one\n");
    Guide::state().setMoreOpen(true);
    Guide::tell();
    // Telling empties the field and closes it, so the same note cannot go out with the next
    // question.
    EXPECT_EQ(Guide::state().more(), "");
    EXPECT_FALSE(Guide::state().moreOpen());
    picture();
    settle(Phase::showing);

    ASSERT_TRUE(QTest::qWaitFor([] { return WarmAgent::guide().isReady(); }, kWait));
    Guide::state().setMore("not that button");
    Guide::tell();
    picture();
    settle(Phase::showing);
    EXPECT_EQ(requests(), (QStringList{"Goal: keep a copy. More from me: the blue one",
                                       "Not quite. not that button. Goal: keep a copy. What are the steps on the screen now?"}));
    // Three calls but two log lines, since the blank note returns before anything is logged.
    EXPECT_EQ(TestHome::readLog().count(" guide: told more\n"), 2);
}

TEST_F(GuideFlow, AStaleAnswerChangesNothing)
{
    // The run stays "working" a moment, long enough to move on meanwhile.
    root.script("warm", QJsonObject{{"result", answer(steps({say("Click Save", 2)}))}, {"working", 1}});
    open("save");
    picture();
    ASSERT_TRUE(QTest::qWaitFor([] { return Guide::state().runID.has_value(); }, kWait));
    const QString run = *Guide::state().runID;
    // Stands for a newer question having taken over. The guide compares an arriving answer with
    // this id, so the first run no longer matches.
    Guide::state().runID = QString("a later question");
    std::optional<RunState> seen;
    // A second watcher on the same run shows when the answer has really come. Without it the
    // checks below could pass simply because they ran too early.
    RunState::watch("guide", run, [&](const RunState& s) { seen = s; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, kWait));
    // Gives the guide's own handler its turn as well before the state is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(seen->status, "done");
    EXPECT_EQ(Guide::state().phase(), Phase::looking);
    EXPECT_TRUE(Guide::state().steps().isEmpty());
    EXPECT_FALSE(TestHome::readLog().contains("guide: answer in"));
}

TEST_F(GuideFlow, AnAnswerAfterCloseChangesNothing)
{
    root.script("warm", QJsonObject{{"result", answer(steps({say("Click Save", 2)}))}});
    open("save");
    picture();
    Guide::close();  // the start report is still on its way
    // Cleared after close() has had its say, so whatever appears later can only come from the late
    // answer.
    events.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !WarmAgent::guide().anyRunning(); }, kWait));
    ASSERT_TRUE(root.waitUntilDone());
    // Closing makes the guide forget its run, so the id is taken from the run's folder on disk.
    const QString runs = TestHome::dataFolder() + "/agents/guide/runs";
    const QStringList ids = QDir(runs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(ids.size(), 1);
    std::optional<RunState> seen;
    RunState::watch("guide", ids.first(), [&](const RunState& s) { seen = s; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.has_value(); }, kWait));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Guide::state().steps().isEmpty());
    EXPECT_FALSE(Guide::state().runID);
    EXPECT_TRUE(events.isEmpty()) << events.join(", ").toStdString();
}

TEST_F(GuideFlow, TheWatcherRemembersTheLastOtherApp)
{
    // Called before the front app changes, since the watcher can only remember changes it is there
    // to see.
    Guide::watcher();
    apps.apps << AppRegistry::App{QCoreApplication::applicationPid(), "vesk", "Vesk"};
    apps.front(QCoreApplication::applicationPid());
    EXPECT_EQ(Guide::frontApp(), std::nullopt);  // nothing other came first
    apps.front(kPid);
    // With this program in front, the guide must still mean the app that was in front before it.
    apps.front(QCoreApplication::applicationPid());
    ASSERT_TRUE(Guide::frontApp());
    EXPECT_EQ(Guide::frontApp()->pid, kPid);

    // That app quits while ours is in front.
    apps.apps.removeFirst();
    // A remembered app counts only while it is still listed as running.
    EXPECT_EQ(Guide::frontApp(), std::nullopt);
    open("anything");
    settle(Phase::failed);
    EXPECT_EQ(Guide::state().say(), "There's no app in front to guide.");
    // Without an app the name falls back to these words, so sentences that contain it still read
    // well.
    EXPECT_EQ(Guide::state().appName, "this app");
}

TEST_F(GuideFlow, AFailedPictureStillAsksAndAResultLineIsSpoken)
{
    Defaults::shared().set(ClaudeAppSettings::askWithVoice, true);
    root.script("warm", QJsonObject{{"result", answer(steps({}, true, "It is saved already."))}});
    open("save");
    ASSERT_TRUE(QTest::qWaitFor([&] { return timers.pending() == 1; }, kWait));
    timers.advance(Guide::pictureDelayMs);
    ASSERT_EQ(grabs.pending.size(), 1);
    const QString file = grabs.pending[0].file;
    // A failed grab must still clean up its file and go on to the question, as the controls alone
    // can be enough for an answer.
    grabs.finish({false, -1, "maim not found"});
    EXPECT_FALSE(QFile::exists(file));
    settle(Phase::done);
    const QList<QJsonObject> lines = root.lines();
    ASSERT_EQ(lines.size(), 1);
    // An unreadable line becomes an empty object. That would pass the check for no image, so the
    // check for the context is what proves the request was parsed.
    const QJsonObject request = Json::parseObject(lines[0]["line"].toString().toUtf8()).value_or(QJsonObject());
    EXPECT_FALSE(request.contains("image"));  // asked without a picture
    EXPECT_TRUE(request.contains("context"));
    // With no steps to read out, the closing sentence is spoken instead, tagged with the run like
    // any other speech.
    EXPECT_EQ(spoken, QStringList{*Guide::state().runID + ": It is saved already."});
}
