/*
 * Runs the ask box from capture to answer, with one shared Box0 holding the state, the panel and
 * the pending timers. show() builds the box, and send() moves it from asking to thinking and
 * requests a run. check() then looks at that run every half second until it ends or time is up,
 * and sets answered or failed. Callbacks can arrive after the box was closed or replaced, so they
 * compare the state they were made for with the current one before touching anything.
 */
#include "claudeapp/AskPanel.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Time.h"
#include "claudeapp/Highlighter.h"
#include "paste/PasterPictures.h"
#include "platform/Clipboard.h"
#include "voice/Voice.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace AskPanel {
namespace {

// The one box's state, made with the process's other long-lived objects so a
// fresh owner starts without a box.
struct Box0 {
    // Declared before the panel, so it is destroyed after it: the panel was made from a reference
    // to this state.
    std::unique_ptr<AskState> state;
    std::unique_ptr<Box> panel;
    QPointF anchor;
    QMetaObject::Connection heard;
    std::unique_ptr<QObject> silence;
    std::unique_ptr<QObject> watch;
    // Set when the run's ID arrives, not when the question is sent, so the give-up time counts
    // from there.
    qint64 sentAt = 0;
    BoxMaker maker;
    Later::Schedule schedule;
    std::optional<QList<Screen>> screens;
    ~Box0()
    {
        QObject::disconnect(heard);
        if (panel) panel->orderOut();
    }
};

Box0& box() { return Owner::current().get<Box0>([] { return new Box0(); }); }

Later::Schedule schedule()
{
    return box().schedule ? box().schedule : Later::mainQueue();
}

// May be null, so callers must check it.
Voice* voiceIfMade() { return Owner::current().find<Voice>(); }

void fit()
{
    Box0& b = box();
    if (b.panel) b.panel->fit(b.anchor);
}

void fail(const QString& text)
{
    AskState* s = box().state.get();
    if (!s) return;
    // The text goes in before the phase, because each setter announces its own change and a
    // listener that sees the failed phase should already find the text.
    s->setAnswer(text);
    s->setPhase(AskState::Phase::failed);
    fit();
}

void poll(AskState* s)
{
    QPointer<AskState> guard(s);
    box().watch = schedule()(kPollMs, [guard] {
        if (guard) check(guard);
    });
}

// Searches every list in the table and returns a copy, so the caller keeps no reference into the
// store.
std::optional<Run> runWithId(const QString& id)
{
    const RunTable& runs = AgentStore::shared().runs();
    for (auto it = runs.cbegin(); it != runs.cend(); ++it)
        for (const Run& run : it.value())
            if (run.id == id) return run;
    return std::nullopt;
}

}  // namespace

// Takes the first screen that touches the capture, not the one with the largest overlap, and falls
// back to mainIndex when none does. With a visible area of 1440 by 875 at the origin, a capture at
// x 500, y 400 puts the top edge at 390, just below it.
QPointF place(const QRectF& capture, const QList<Screen>& screens, int mainIndex)
{
    QRectF visible;
    bool found = false;
    for (const Screen& s : screens) {
        if (s.frame.intersects(capture)) {
            visible = s.visible;
            found = true;
            break;
        }
    }
    if (!found && mainIndex >= 0 && mainIndex < screens.size()) visible = screens.at(mainIndex).visible;
    double x = std::max(capture.left(), visible.left() + kMargin);
    // The right-hand limit comes last, so it wins on a screen too narrow for the box and both
    // margins.
    x = std::min(x, visible.left() + visible.width() - (kWidth + kMargin));
    // In the design's convention a rectangle's minimum y is its lower edge.
    const double low = capture.y();
    const double high = capture.y() + capture.height();
    double top = low - kBelow;
    // Too little room below moves the box up. For a capture at y 100 and 200 high, top is 90 and
    // 90 - 140 is under the screen's 0, so top becomes 300 + 150 = 450, capped at kMargin under
    // the visible top.
    if (!(visible.y() < top - kRoom)) top = std::min(visible.y() + visible.height() - kMargin, high + kAbove);
    return {x, top};
}

QList<Screen> screens()
{
    if (box().screens) return *box().screens;
    QList<Screen> out;
    // Without a GUI application there are no screens to ask for, so the list stays empty.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    const QList<QScreen*> all = QGuiApplication::screens();
    if (all.isEmpty()) return out;
    const QRect first = all.first()->geometry();
    for (const QScreen* s : all)
        out << Screen{Highlighter::toDesign(s->geometry(), first), Highlighter::toDesign(s->availableGeometry(), first)};
    return out;
}

void setBoxMaker(BoxMaker maker) { box().maker = std::move(maker); }

// The old box is closed first, so its listening, polling and speech end before the new state takes
// its place. The state must exist before the maker gets a reference to it, and fit() comes before
// present() so the box appears in position. Without a maker the state still works, only with no
// panel.
void show(const QByteArray& png, const QRectF& capture)
{
    close();
    Box0& b = box();
    b.state = std::make_unique<AskState>(png);
    b.anchor = place(capture, screens());
    if (b.maker) b.panel = b.maker(*b.state);
    fit();
    if (b.panel) b.panel->present();
    const bool voice = Highlighter::shared().askWithVoice();
    Log::line(QStringLiteral("ask box open") + (voice ? QStringLiteral(", listening") : QString()));
    if (voice) listen();
}

void listen()
{
    Voice& voice = Voice::shared();
    voice.startListening();
    Box0& b = box();
    // Dropping the earlier connection keeps a second call from handling each text twice.
    QObject::disconnect(b.heard);
    QPointer<AskState> made(b.state.get());
    b.heard = QObject::connect(&voice, &Voice::heardChanged, &voice, [made](const QString& text) {
        Box0& b = box();
        AskState* s = b.state.get();
        if (!s || s != made || s->phase() != AskState::Phase::asking || !Voice::shared().listening()) return;
        s->setQuestion(text);
        // Each new text replaces the silence timer, so only a full 1.4 s without one ends the
        // dictation: texts at 0, 0.6 and 1.0 s end it at 2.4 s. An empty final text sends nothing
        // and leaves the question as it stands.
        b.silence = schedule()(kSilenceMs, [made] {
            Voice::shared().finishListening([made](const QString& final) {
                AskState* now = box().state.get();
                if (!now || now != made || final.isEmpty()) return;
                now->setQuestion(final);
                send();
            });
        });
    });
}

// The timer and the connection go first, so neither can act on what finishing brings. The final
// text is discarded here, which is why send() reads the question before calling this.
void stopListening()
{
    Box0& b = box();
    b.silence.reset();
    QObject::disconnect(b.heard);
    b.heard = {};
    Voice* voice = voiceIfMade();
    if (voice && voice->listening()) voice->finishListening([](const QString&) {});
}

void send()
{
    Box0& b = box();
    AskState* s = b.state.get();
    // Leaving the asking phase makes a second send do nothing. A blank question returns before
    // listening is stopped, so dictation can go on.
    if (!s || s->phase() != AskState::Phase::asking) return;
    const QString q = s->question().trimmed();
    if (q.isEmpty()) return;
    stopListening();
    s->setPhase(AskState::Phase::thinking);
    fit();
    Log::line(QStringLiteral("ask: ") + QString::number(words(q)) + QStringLiteral(" words"));
    QPointer<AskState> made(s);
    AgentStore& store = AgentStore::shared();
    store.requests().askAbout(store.agents(), s->png(), q, [made](const std::optional<QString>& runID) {
        Box0& b = box();
        if (!made || b.state.get() != made) return;
        if (!runID) {
            fail(cannotStart());
            return;
        }
        made->runID = *runID;
        b.sentAt = Time::nowMs();
        poll(made);
    });
}

void check(AskState* s)
{
    Box0& b = box();
    if (!s || b.state.get() != s || !s->runID) return;
    const std::optional<Run> run = runWithId(*s->runID);
    // A run not found in the table counts as still working, so polling goes on until kGiveUpMs has
    // passed.
    if (!run || run->status == QLatin1String("working")) {
        // A run that never ends would keep the box thinking for ever.
        if (Time::nowMs() - b.sentAt >= kGiveUpMs) {
            b.watch.reset();
            fail(noAnswer());
            return;
        }
        poll(s);
        return;
    }
    b.watch.reset();
    const std::optional<QString> result = run->result();
    // Any status but working ends the watch. Only done with a result counts as an answer and marks
    // the run seen; everything else shows the run's error text, or the general one if that is
    // absent or empty.
    if (run->status == QLatin1String("done") && result) {
        s->setAnswer(result->trimmed());
        s->setPhase(AskState::Phase::answered);
        AgentStore::shared().operations().markSeen({*run});
        if (Highlighter::shared().askWithVoice()) Voice::shared().speak(*result, *s->runID);
    } else {
        const std::optional<QString> error = run->errorText();
        s->setAnswer(error && !error->isEmpty() ? *error : noAnswer());
        s->setPhase(AskState::Phase::failed);
    }
    fit();
}

// Does no harm when no box is open. Speech is stopped only if it is reading this box's run, so
// other speech goes on. The panel is destroyed before the state it refers to, and releasing the
// state makes state() null at once, which late callbacks check.
void close()
{
    stopListening();
    Box0& b = box();
    b.watch.reset();
    if (b.state && b.state->runID) {
        Voice* voice = voiceIfMade();
        if (voice && voice->speakingID() == *b.state->runID) voice->stop();
    }
    if (b.panel) b.panel->orderOut();
    b.panel.reset();
    // The view may still be inside one of the state's signals.
    if (b.state) b.state.release()->deleteLater();
}

void escape() { pasteCapture(); }

void pasteCapture()
{
    AskState* s = state();
    if (!s) return;
    // Copied before close(), which gives up the state that owns the bytes.
    const QByteArray png = s->png();
    close();
    PasterPictures::pasteImageIntoClaude(png);
}

void copyAnswer()
{
    if (AskState* s = state()) Clipboard::shared().setText(s->answer());
}

void readAloud()
{
    AskState* s = state();
    if (!s || s->phase() != AskState::Phase::answered || !s->runID) return;
    // The run's ID goes along as the speech's ID, which lets close() recognise and stop it.
    Voice::shared().speak(s->answer(), *s->runID);
}

void stopReading()
{
    if (Voice* voice = voiceIfMade()) voice->stop();
}

AskState* state() { return box().state.get(); }
QPointF anchor() { return box().anchor; }
bool watching() { return box().watch != nullptr; }

QString cannotStart()
{
    return AppName::shown() + QStringLiteral(" couldn't start Chat. See the log in Settings → Troubleshooting.");
}

QString noAnswer() { return QStringLiteral("Chat stopped without an answer."); }

int words(const QString& question)
{
    // Only the space character separates, so two words joined by a line break count as one.
    return int(question.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

void setSchedule(Later::Schedule s) { box().schedule = std::move(s); }
void setScreensForTesting(const QList<Screen>& s) { box().screens = s; }

}  // namespace AskPanel
