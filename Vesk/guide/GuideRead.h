#pragma once
#include "guide/GuideControl.h"
#include "platform/Accessibility.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// Reading what the user can click in an app: its menu bar and window through the
// accessibility service (the requests run on the service's reader thread; the
// answer comes on the main thread), and the buttons of the desktop's panels.
namespace GuideRead {

struct Result {
    std::optional<QRectF> window;  // the app's window; none without one
    GuideControls controls;        // numbered from 1
};

// The app's menu-bar items and its window's controls, within the limits below.
// `own`: this program's window frames, which hide what lies under them.
void read(qint64 pid, const QList<QRectF>& own, std::function<void(const Result&)> done);
// The buttons of the desktop's panels as "dockitem" controls numbered from
// `after` + 1, those whose centre lies in `shown`, at most `mostAround`.
void aroundScreen(int after, const QRectF& shown, std::function<void(const GuideControls&)> done);

// The accessibility roles that count as controls, and the role words of those that take text.
const QSet<QString>& roles();
const QSet<QString>& inputs();
// "AXPopUpButton" becomes "popupbutton".
QString roleWord(const QString& axRole);

// An element's own label: its title, description or value, the first that is
// not blank, as it is; none when all are blank.
std::optional<QString> label(const Accessibility::Element& element);
// A label from a static text up to three levels below the element in the snapshot.
std::optional<QString> labelInside(const Accessibility::Snapshot& snapshot, int index, int depth = 0);
// The first 60 characters.
QString cut(const QString& label);

// Where to ask what is on top: the first probe point of `frame` under none of
// `own`; none when every probe point is under one (the control counts as visible).
std::optional<QPointF> probe(const QRectF& frame, const QList<QRectF>& own);

// Whether a control is visible, given what the app answered for its probe point.
struct Probe {
    Accessibility::Handle element;
    QList<Accessibility::Handle> up;  // the element's ancestors, nearest first (at least 4 where it has them)
    QRectF frame;                     // the element's frame F
    double windowArea = 0;            // A; infinite without a window frame
    std::optional<Accessibility::Handle> hit;    // H, the element at the probe point; none: visible
    std::optional<QRectF> hitFrame;
    QList<Accessibility::Handle> hitUp;          // H's ancestors, nearest first (up to 9)
};
bool visible(const Probe& probe);

// Keeps every input control and of the others the first 200 less the number of
// inputs, in order, and numbers them from 1.
GuideControls keep(const GuideControls& controls);

inline constexpr int mostElements = 6000;
inline constexpr int mostCollected = 400;
inline constexpr int mostKept = 200;
inline constexpr int mostRows = 12;
inline constexpr int mostLabel = 60;
inline constexpr int mostAround = 80;
inline constexpr int appTimeoutMs = 1500;
inline constexpr int panelTimeoutMs = 250;

}  // namespace GuideRead
