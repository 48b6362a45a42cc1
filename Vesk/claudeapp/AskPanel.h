#pragma once
#include "base/Later.h"
#include "claudeapp/AskState.h"

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <functional>
#include <memory>

// The one small box that opens under a fresh capture and asks the assistant
// about it: typed or dictated question, "Thinking…", then the answer. Geometry
// is in the design's convention (origin at the bottom left of the first
// screen, y upwards), as the highlighter hands it over. Main thread only.
namespace AskPanel {

inline constexpr double kWidth = 420;
inline constexpr double kMargin = 8;
inline constexpr double kBelow = 10;   // the box hangs this far under the capture
inline constexpr double kRoom = 140;   // less room than this under it: above instead
inline constexpr double kAbove = 150;
inline constexpr int kPollMs = 500;
inline constexpr int kSilenceMs = 1400;
inline constexpr qint64 kGiveUpMs = 300 * 1000;

struct Screen {
    QRectF frame;
    QRectF visible;
};
// The box's top-left corner for a capture: x and the y of the top edge.
QPointF place(const QRectF& capture, const QList<Screen>& screens, int mainIndex = 0);
// The screens in the design's convention.
QList<Screen> screens();

// The box on screen, made by the view side.
class Box {
public:
    virtual ~Box() = default;
    // Lays the content out and keeps the top-left corner at `anchor`.
    virtual void fit(const QPointF& anchor) = 0;
    // Key and in front, the question field with the keyboard.
    virtual void present() = 0;
    virtual void orderOut() = 0;
};
using BoxMaker = std::function<std::unique_ptr<Box>(AskState& state)>;
void setBoxMaker(BoxMaker maker);

// Opens a new box for the capture, replacing any open one.
void show(const QByteArray& png, const QRectF& capture);
// Sends the current question.
void send();
void close();
void listen();
void stopListening();
// One look at the run of `state`.
void check(AskState* state);

// The box's actions.
void escape();        // the capture goes the usual way instead
void pasteCapture();  // the same, from the answer's row
void copyAnswer();
void readAloud();
void stopReading();

// The open box's state, or nullptr.
AskState* state();
QPointF anchor();
bool watching();

// The failure texts.
QString cannotStart();
QString noAnswer();
// "ask: <n> words": the non-empty runs of characters between spaces.
int words(const QString& question);

// Timers of the poll and the silence; empty puts back the main queue's.
void setSchedule(Later::Schedule schedule);
void setScreensForTesting(const QList<Screen>& screens);

}  // namespace AskPanel
