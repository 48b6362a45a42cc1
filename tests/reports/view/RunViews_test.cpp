// The run views over real run folders: the step list and its one-second
// refresh while a run works, the tool log, each turn's reply by status, the
// transcript's scrolling, and reading aloud through the program's voice.
#include "reports/view/RunLog.h"
#include "reports/view/SpeakButton.h"
#include "reports/view/StepList.h"
#include "reports/view/Transcript.h"
#include "reports/view/TurnView.h"

#include "app/Appearance.h"
#include "ui/Disclosure.h"
#include "support/DataFolder.h"
#include "support/FakeSpeechRecognizer.h"
#include "support/FakeSpeechSynth.h"
#include "support/FakeWorkspace.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "ui/LinkButton.h"
#include "voice/Voice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The event nests the call as message, then content, then one tool_use block. The tool's name is
// the same each time, so calls differ by id and query; ids t1, t2 and t3 stand for three separate
// steps.
QJsonObject toolUse(const QString& id, const QString& query)
{
    return QJsonObject{{"type", "assistant"},
                       {"message", QJsonObject{{"content", QJsonArray{QJsonObject{
                                                               {"type", "tool_use"}, {"id", id}, {"name", "WebSearch"},
                                                               {"input", QJsonObject{{"query", query}}}}}}}}};
}

// Collects the text of every label and button below the root. findChildren goes through all levels
// and pays no heed to visibility, so texts inside a collapsed or hidden part count as well. A
// caller's contains() compares whole strings, so a label must match completely, not merely include
// the words.
QStringList texts(const QWidget& root)
{
    QStringList out;
    for (const QLabel* label : root.findChildren<QLabel*>()) out << label->text();
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) out << button->text();
    return out;
}

// Returns the first button whose text matches exactly, or nullptr when there is none, which lets
// the tests use it for absence as well as for clicking.
QAbstractButton* buttonNamed(const QWidget& root, const QString& text)
{
    for (QAbstractButton* button : root.findChildren<QAbstractButton*>())
        if (button->text() == text) return button;
    return nullptr;
}

Agent agent() { return Agent{"chat", "sparkles", "The assistant.", {}, std::nullopt}; }

}  // namespace

// Follows one list from a working run with one step, through a refresh that finds more steps, to a
// finished run that stops the timer. A second list covers a run without steps.
TEST(RunViews, StepListTicksOnlyWhileItsRunWorks)
{
    DataFolder data;
    auto folder = data.run("chat", "20260310-080000");
    // Status and events go into the run's folder before read(), so the list is built from a run
    // that is working and has one tool call.
    folder.status("working").events({toolUse("t1", "one")});
    StepList list(*folder.read());
    EXPECT_EQ(list.title(), "1 step");
    EXPECT_TRUE(list.ticking());
    // The timer is looked up by type, which works only while it is a child object of the list.
    const auto* timer = list.findChild<QTimer*>();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->interval(), 1000);

    // The first call, t1, is passed again here, yet three steps are expected afterwards and not
    // four. Nothing is handed to the list: refresh() takes no argument, so the list has to pick up
    // the new events by itself.
    folder.events({toolUse("t1", "one"), toolUse("t2", "two"), toolUse("t3", "three")});
    list.refresh();  // what each tick does
    EXPECT_EQ(list.title(), "3 steps");
    EXPECT_EQ(list.steps().size(), 3);

    folder.status("done");
    // Here the finished status reaches the list through a run read afresh, and the ticking ends
    // with it.
    list.setRun(*folder.read());
    EXPECT_FALSE(list.ticking());

    // A finished run with no events has nothing to list, so the widget hides itself and starts no
    // ticking.
    auto none = data.run("chat", "20260310-090000");
    none.status("done");
    StepList empty(*none.read());
    EXPECT_TRUE(empty.isHidden());
    EXPECT_FALSE(empty.ticking());
}

TEST(RunViews, LogShowsNoToolCallsAndRevealsTheFolder)
{
    // The click on the reveal button further down ends up in this double's `revealed` list.
    FakeWorkspace workspace;
    DataFolder data;
    auto folder = data.run("chat", "20260310-080000");
    folder.status("done").meta(QJsonObject{{"num_turns", 1}});
    RunLog log(*folder.read());
    // The log starts collapsed. The texts checked next are found all the same, since texts() also
    // looks into hidden widgets.
    EXPECT_FALSE(log.disclosure()->expanded());
    EXPECT_TRUE(texts(log).contains("No tool calls."));
    // The expected summary comes from the same function the log offers, so this checks that the
    // summary is displayed, not how it is worded.
    EXPECT_TRUE(texts(log).contains(RunLog::summary(*folder.read())));
    QAbstractButton* reveal = buttonNamed(log, "Show run folder in File Manager");
    ASSERT_TRUE(reveal);
    reveal->click();
    EXPECT_EQ(workspace.revealed, QStringList{folder.dir()});
}

// Four finished or halted runs are prepared first and then shown one by one, so each block below
// compares a status with the reply and buttons it leads to. A fifth run changes status while its
// view exists.
TEST(RunViews, TurnRepliesByStatus)
{
    FakeWorkspace workspace;
    FakeSpeechRecognizer recognizer;
    FakeSpeechSynth synth;
    DataFolder data;
    auto died = data.run("chat", "20260310-080000", "Why?");
    died.status("died").file("stderr.txt", "boom\n");
    auto odd = data.run("chat", "20260310-080100");
    // "paused" gets the general "Something went wrong" reply, together with the button for the
    // files.
    odd.status("paused");
    auto stopped = data.run("chat", "20260310-080200");
    // The error output is written here only to show that an interrupted turn keeps it out of
    // sight, whereas the turn that died displays its own.
    stopped.status("interrupted").file("stderr.txt", "hidden\n");
    auto done = data.run("chat", "20260310-080300", "What is on?");
    // These files make up the details line: "claude-sonnet-4" is shown as "sonnet-4", without its
    // prefix and line break, and 12340 ms becomes "12.3 s".
    done.status("done").result("Two meetings.").file("model", "claude-sonnet-4\n").meta(QJsonObject{{"duration_ms", 12340}});
    // What was heard and the mode are joined into the caption, again without their line breaks:
    // "what is on" and "talk" give "what is on · talk mode".
    done.file("heard", "what is on\n").file("mode", "talk\n");

    TurnView a(*died.read(), agent());
    EXPECT_TRUE(texts(a).contains("Stopped unexpectedly"));
    EXPECT_TRUE(texts(a).contains("boom"));
    buttonNamed(a, "Show files")->click();
    EXPECT_EQ(workspace.revealed, QStringList{died.dir()});

    TurnView b(*odd.read(), agent());
    EXPECT_TRUE(texts(b).contains("Something went wrong"));
    EXPECT_TRUE(buttonNamed(b, "Show files"));

    TurnView c(*stopped.read(), agent());
    EXPECT_TRUE(texts(c).contains("Interrupted"));
    EXPECT_FALSE(texts(c).contains("hidden"));
    EXPECT_FALSE(buttonNamed(c, "Show files"));

    TurnView d(*done.read(), agent());
    EXPECT_TRUE(texts(d).contains("sonnet-4 · 12.3 s"));
    EXPECT_EQ(d.findChild<QLabel*>("caption")->text(), "what is on · talk mode");
    EXPECT_TRUE(buttonNamed(d, "Read aloud"));
    // The first turn has neither a `heard` nor a `mode` file, and then no caption label exists at
    // all, not even an empty one.
    EXPECT_FALSE(a.findChild<QLabel*>("caption"));

    // A turn that starts working and finishes moves from progress to its reply.
    auto live = data.run("chat", "20260310-080400");
    live.status("working");
    TurnView e(*live.read(), agent());
    EXPECT_TRUE(texts(e).contains("Working…"));
    live.status("done").result("Finished.");
    // The same view receives the newly read turn. Because texts() also sees hidden labels, the
    // progress text must be gone or replaced; hiding it would not be enough.
    e.setTurn(*live.read());
    EXPECT_FALSE(texts(e).contains("Working…"));
    EXPECT_TRUE(buttonNamed(e, "Read aloud"));
}

TEST(RunViews, TurnPictureOpensWithItsApplication)
{
    FakeWorkspace workspace;
    DataFolder data;
    auto folder = data.run("chat", "20260310-080000", "What is this?");
    folder.status("working");
    QImage shot(400, 300, QImage::Format_RGB32);
    shot.fill(Qt::darkCyan);
    // The picture has to be in the run's folder before the run is read and the view is built. A
    // failed save ends the test here, as nothing after it would mean anything.
    ASSERT_TRUE(shot.save(folder.dir() + "/input.png"));
    TurnView view(*folder.read(), agent());
    QWidget* picture = nullptr;
    // The picture is recognised by its tooltip, the same mark whose absence is checked for the
    // broken file below.
    for (QWidget* w : view.findChildren<QWidget*>())
        if (w->toolTip() == "Open the screenshot") picture = w;
    ASSERT_TRUE(picture);
    // 400 × 300 is scaled by 0.6 on both sides to 240 × 180, so the proportions are kept.
    EXPECT_EQ(picture->size(), QSize(240, 180));
    // A release of the left button inside the picture is enough to open it; no press is sent.
    // sendEvent delivers at once, so the result can be checked on the next line.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), picture->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(picture, &release);
    EXPECT_EQ(workspace.opened, QStringList{folder.dir() + "/input.png"});

    // A picture that does not load shows nothing; the question stays.
    auto broken = data.run("chat", "20260310-090000", "And this?");
    // The file has the right name but its content is no image, so loading fails although the file
    // exists.
    broken.status("working").file("input.png", "not a picture");
    TurnView plain(*broken.read(), agent());
    for (QWidget* w : plain.findChildren<QWidget*>()) EXPECT_NE(w->toolTip(), "Open the screenshot");
    EXPECT_EQ(plain.findChild<QLabel*>("question")->text(), "And this?");
}

// The question's bubble is as wide as its text up to the room the turn leaves it,
// and shows every line it wraps into: a short question whole on one line, a long
// one wrapped at the limit.
TEST(RunViews, TheQuestionsBubbleFitsItsTextAndCutsNoLine)
{
    DataFolder data;
    Conversation chat;
    const QString shortOne = "What's in this screenshot?";
    // Forty repeats of 32 characters, less the last space, make 1279 characters, far more than one
    // line of this window can hold.
    const QString longOne = QString("A question that goes on and on. ").repeated(40).trimmed();
    for (const QString& q : {shortOne, longOne}) {
        auto turn = data.run("chat", q == shortOne ? "20260310-080000" : "20260310-080100", q);
        turn.status("done").result("Answer.");
        chat.turns << *turn.read();
    }
    chat.id = chat.turns.first().id;
    Transcript transcript(chat, agent());
    Render::grab(&transcript, QSize(1400, 900));
    // The bubbles are measured below, so layout work still waiting in the event queue has to be
    // done first.
    QApplication::processEvents();
    ASSERT_EQ(transcript.turns().size(), 2);
    for (TurnView* turn : transcript.turns()) {
        auto* bubble = turn->findChild<QLabel*>("question");
        ASSERT_TRUE(bubble);
        const QFontMetrics fm(bubble->font());
        // The width the bubble would take on a single line: the text's own advance plus 24.
        const int natural = fm.horizontalAdvance(bubble->text()) + 24;
        const int room = turn->width() - 60;
        // For the long question the natural width exceeds the room, so this check and the next
        // together allow only a width of exactly `room`. The short one may lie anywhere from its
        // natural width up to the room.
        EXPECT_GE(bubble->width(), std::min(natural, room)) << bubble->text().left(20).toStdString();
        EXPECT_LE(bubble->width(), room);
        // Every line it wraps into is inside it.
        EXPECT_GE(bubble->height(), bubble->heightForWidth(bubble->width())) << bubble->text().left(20).toStdString();
        // A height below two lines plus 16 shows that the short question was not wrapped.
        if (bubble->text() == shortOne) EXPECT_LT(bubble->height(), 2 * fm.lineSpacing() + 16);
        else EXPECT_GT(bubble->width(), room - 40);
    }
}

// Seven turns, the last still working, are put into a low window so that there is something to
// scroll. The test then hands over the same conversation unchanged, and after that with a new
// status, and compares where the view ends up.
TEST(RunViews, TranscriptOpensAtTheEndAndFollowsStatusChanges)
{
    FakeSpeechRecognizer recognizer;
    FakeSpeechSynth synth;
    DataFolder data;
    Conversation chat;
    for (int i = 0; i < 6; ++i) {
        // The minute is padded to two digits, so the six ids run from 20260310-080000 to
        // 20260310-080500, in order and before the working turn's 20260310-090000.
        auto turn = data.run("chat", QStringLiteral("20260310-08%1").arg(i, 2, 10, QChar('0')) + "00",
                             QStringLiteral("Question %1").arg(i));
        turn.status("done").result(QStringLiteral("Answer %1\n\n").arg(i) + QString("A longer paragraph. ").repeated(20));
        chat.turns << *turn.read();
    }
    chat.id = chat.turns.first().id;
    auto last = data.run("chat", "20260310-090000", "And now?");
    last.status("working");
    chat.turns << *last.read();

    Transcript transcript(chat, agent());
    Render::grab(&transcript, QSize(600, 500));
    QApplication::processEvents();
    QScrollBar* bar = transcript.verticalScrollBar();
    // If everything fitted into the window, the top would also be the end and the scroll checks
    // below would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_TRUE(transcript.atEnd());

    // The same statuses leave the reader where they are.
    bar->setValue(0);
    transcript.setChat(chat);
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);

    // A status change brings them back to the end, keeping the views of the turns.
    TurnView* first = transcript.turns().first();
    // The long answer makes the last turn taller and moves the end further down, so the old scroll
    // position would no longer count as the end.
    last.status("done").result("Now this.\n\n" + QString("More words here. ").repeated(30));
    chat.turns.last() = *last.read();
    transcript.setChat(chat);
    QApplication::processEvents();
    EXPECT_TRUE(transcript.atEnd());
    // Comparing pointers shows that the existing view was kept and not replaced by an equal one.
    EXPECT_EQ(transcript.turns().first(), first);
    EXPECT_EQ(transcript.turns().size(), 7);

    Render::save(Render::grab(&transcript, QSize(600, 500)), "Transcript");
    // The palette belongs to the whole application, so it is remembered and put back for the tests
    // that run later in this process.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(Appearance::palette(true));
    Render::save(Render::grab(&transcript, QSize(600, 500)), "Transcript-dark");
    QApplication::setPalette(before);
}

// Two buttons share the one voice of the program, and each text tells whether that button's own
// reply is being read.
TEST(RunViews, SpeakButtonReadsAndStops)
{
    FakeSpeechRecognizer recognizer;
    FakeSpeechSynth synth;
    synth.installed = {{"id-Ava", "Ava", "en-US", 1, false}};
    SpeakButton button("20260310-080000", "Two meetings today.");
    SpeakButton other("20260310-090000", "Something else.");
    EXPECT_EQ(button.text(), "Read aloud");
    button.click();
    // last() must not be called on an empty list, so the test stops here if nothing was spoken.
    ASSERT_FALSE(synth.spoken.isEmpty());
    EXPECT_TRUE(synth.spoken.last().text.contains("Two meetings"));
    EXPECT_TRUE(button.speaking());
    EXPECT_EQ(button.text(), "Stop");
    EXPECT_EQ(other.text(), "Read aloud");

    // Another reply takes over; then stopping silences it.
    other.click();
    EXPECT_EQ(button.text(), "Read aloud");
    EXPECT_EQ(other.text(), "Stop");
    other.click();
    // An empty id means that no reply is being read.
    EXPECT_EQ(Voice::shared().speakingID(), "");
    EXPECT_EQ(other.text(), "Read aloud");
}
