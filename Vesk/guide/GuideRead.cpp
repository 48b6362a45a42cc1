/*
 * Collects the labelled controls a user can see in one app, and the buttons of the desktop's
 * panels. A Reading goes through a chain of asynchronous requests: the menu bar, then the active
 * window, then one hit test for each candidate that needs it, after which keep() trims and numbers
 * the list. visible() judges each hit from the element's and the hit's ancestors and frames.
 * Around does the simpler job for panels, one process after another. Both objects are kept alive
 * by the shared pointer that each pending callback holds.
 */
#include "guide/GuideRead.h"

#include "base/Text.h"
#include "platform/AccessibilityNames.h"
#include "platform/AppRegistry.h"

#include <QHash>
#include <cmath>
#include <limits>
#include <memory>

namespace GuideRead {

namespace {

using A = Accessibility;
namespace Names = AccessibilityNames;

bool big(const std::optional<QRect>& frame)
{
    return frame && frame->width() > 2 && frame->height() > 2;
}

QRectF pointsOf(const QRect& r)
{
    return QRectF(r.x(), r.y(), r.width(), r.height());
}

// Owner and path together name an element, so that a hit-test answer can be looked up among the
// window's elements.
QString key(const A::Handle& h)
{
    return h.owner + QLatin1Char('\n') + h.path;
}

bool isTable(int role)
{
    return role == A::roleTable || role == A::roleTree || role == A::roleTreeTable;
}

// Up to `most` ancestors of the element at `index`, nearest first, as far as the snapshot goes.
QList<A::Handle> upFrom(const A::Snapshot& s, int index, int most)
{
    // The element itself is not in the list; a negative parent index ends the climb.
    QList<A::Handle> up;
    for (int at = s.elements[index].parent; at >= 0 && up.size() < most; at = s.elements[at].parent)
        up << s.elements[at].handle;
    return up;
}

// One reading of one app, from the menu bar to the kept controls.
struct Reading : std::enable_shared_from_this<Reading> {
    qint64 pid = 0;
    QList<QRectF> own;
    std::function<void(const Result&)> done;

    GuideControls collected;
    A::Snapshot window;
    QHash<QString, int> indexOf;
    // Stays infinite when the window has no frame, so the size test in visible() then lets every
    // ancestor hit through.
    double area = std::numeric_limits<double>::infinity();
    struct Candidate {
        int index;
        QString role;
        QString label;
    };
    QList<Candidate> candidates;
    qsizetype next = 0;

    void start()
    {
        A::Limits bar;
        bar.depth = 4;  // the items, and three levels below them for their labels
        bar.elements = mostElements;
        bar.timeoutMs = appTimeoutMs;
        bar.fields = A::fieldFrame | A::fieldText;
        // An item that has a label of its own needs nothing from inside it.
        bar.enter = [](const A::Element& e) { return !(e.parentRole == A::roleMenuBar && label(e)); };
        // The callback's copy is what keeps this reading alive until the answer comes.
        auto self = shared_from_this();
        A::shared().read(pid, A::Start::menuBar, bar, [self](const A::Snapshot& s) { self->menuBar(s); });
    }

    void menuBar(const A::Snapshot& s)
    {
        if (!s.isEmpty()) {
            // The first kSystemMenuItems children are left out. What follows is collected ahead of
            // the window's controls, so it comes first in the numbering and in the share of
            // mostCollected.
            const QList<int> items = s.start().children.mid(Names::kSystemMenuItems);
            for (int i : items) {
                if (collected.size() >= mostCollected) break;
                const A::Element& e = s.elements[i];
                if (!big(e.frame)) continue;
                const auto text = label(e) ? label(e) : labelInside(s, i);
                if (!text) continue;
                collected << GuideControl{0, QStringLiteral("menubaritem"), cut(*text), pointsOf(*e.frame), e.handle};
            }
        }
        A::Limits limits;
        limits.elements = mostElements;
        limits.timeoutMs = appTimeoutMs;
        limits.fields = A::fieldFrame | A::fieldText;
        // Of a table's or an outline's rows only the first few; the rest are not walked.
        auto rows = std::make_shared<QHash<int, int>>();
        // The menu bar was read above.
        limits.enter = [](const A::Element& e) { return e.role != A::roleMenuBar; };
        // Rows are counted under their parent, so two tables get 12 each and the 13th row of
        // either is dropped. The counter is shared because the filter outlives this function.
        limits.keep = [rows](const A::Element& e) {
            if (!isTable(e.parentRole) || Names::role(e) != QLatin1String("AXRow")) return true;
            return ++(*rows)[e.parent] <= mostRows;
        };
        auto self = shared_from_this();
        A::shared().read(pid, A::Start::activeWindow, limits, [self](const A::Snapshot& w) { self->walked(w); });
    }

    void walked(const A::Snapshot& w)
    {
        window = w;
        // Without a window the menu-bar items collected so far are still delivered.
        if (window.isEmpty()) return finish();
        const A::Element& start = window.start();
        if (start.frame) area = double(start.frame->width()) * double(start.frame->height());
        for (int i = 0; i < window.elements.size(); ++i) {
            const A::Element& e = window.elements[i];
            // Every element is indexed, not just the candidates, because a hit test may land on a
            // plain group or text.
            indexOf.insert(key(e.handle), i);
            const QString role = Names::role(e);
            if (!roles().contains(role) || !big(e.frame)) continue;
            const auto text = label(e) ? label(e) : labelInside(window, i);
            if (!text) continue;
            candidates << Candidate{i, role, *text};
        }
        step();
    }

    // The candidates in walk order, one visibility question at a time, until enough are collected.
    void step()
    {
        // Candidates that need no question are handled in this loop. The first that needs one
        // leaves the function, and decided() calls step() again once its answer is in, so at most
        // one hit test is out at a time.
        while (next < candidates.size() && collected.size() < mostCollected) {
            const Candidate c = candidates[next++];
            const A::Element& e = window.elements[c.index];
            const QRectF frame = pointsOf(*e.frame);
            const auto point = probe(frame, own);
            // Menu-bar items, and controls whose probe points all lie under our own windows, are
            // added without a hit test.
            if (c.role == QLatin1String("AXMenuBarItem") || !point) {
                add(c);
                continue;
            }
            auto self = shared_from_this();
            // Rounds down even below zero, where a plain cast would not: -0.5 becomes -1, not 0.
            const QPoint at(int(std::floor(point->x())), int(std::floor(point->y())));
            A::shared().elementAt(pid, at, appTimeoutMs, [self, c](const A::Snapshot& hit) { self->hitBy(c, hit); });
            return;
        }
        finish();
    }

    void hitBy(const Candidate& c, const A::Snapshot& hit)
    {
        Probe p;
        p.element = window.elements[c.index].handle;
        p.up = upFrom(window, c.index, 4);
        p.frame = pointsOf(*window.elements[c.index].frame);
        p.windowArea = area;
        // With `hit` left unset, visible() says yes, so a failed or empty answer keeps the
        // control.
        if (hit.isEmpty()) return decided(c, visible(p));
        const A::Element& h = hit.start();
        p.hit = h.handle;
        if (h.frame) p.hitFrame = pointsOf(*h.frame);
        // A hit inside the window's snapshot has its ancestors there already, which saves a
        // request; only a foreign element needs one.
        const auto known = indexOf.constFind(key(h.handle));
        if (known != indexOf.constEnd()) {
            p.hitUp = upFrom(window, *known, 9);
            return decided(c, visible(p));
        }
        auto self = shared_from_this();
        A::shared().ancestors(h.handle, 9, appTimeoutMs, [self, c, p](const A::Snapshot& up) mutable {
            for (const A::Element& e : up.elements) p.hitUp << e.handle;
            self->decided(c, visible(p));
        });
    }

    void decided(const Candidate& c, bool shown)
    {
        if (shown) add(c);
        step();
    }

    void add(const Candidate& c)
    {
        const A::Element& e = window.elements[c.index];
        collected << GuideControl{0, roleWord(c.role), cut(c.label), pointsOf(*e.frame), e.handle};
    }

    void finish()
    {
        Result result;
        if (!window.isEmpty() && window.start().frame) result.window = pointsOf(*window.start().frame);
        result.controls = keep(collected);
        // `done` is emptied before it is called, so it can't run twice.
        if (done) std::exchange(done, {})(result);
    }
};

bool isPanelButton(const A::Element& e)
{
    return e.role == A::rolePushButton || e.role == A::roleToggleButton || e.role == A::rolePushButtonMenu;
}

// Reads the panels' processes in turn: next() takes one pid, take() adds its buttons, and next()
// runs again until the pids run out or mostAround is reached.
struct Around : std::enable_shared_from_this<Around> {
    QList<qint64> pids;
    int after = 0;
    QRectF shown;
    GuideControls found;
    std::function<void(const GuideControls&)> done;

    void next()
    {
        if (pids.isEmpty() || found.size() >= mostAround) {
            if (done) std::exchange(done, {})(found);
            return;
        }
        const qint64 pid = pids.takeFirst();
        A::Limits limits;
        limits.elements = mostElements;
        limits.timeoutMs = panelTimeoutMs;
        limits.fields = A::fieldFrame;
        auto self = shared_from_this();
        A::shared().read(pid, A::Start::app, limits, [self](const A::Snapshot& s) {
            self->take(s);
            self->next();
        });
    }

    void take(const A::Snapshot& s)
    {
        for (const A::Element& e : s.elements) {
            if (found.size() >= mostAround) return;
            if (!isPanelButton(e) || !big(e.frame)) continue;
            const QRectF frame = pointsOf(*e.frame);
            // A button partly outside the area still counts as long as its centre is inside.
            if (!shown.contains(frame.center())) continue;
            const QString text = Names::title(e);
            if (text.trimmed().isEmpty()) continue;
            // Numbering goes on from the caller's list: with `after` 120 the first button found
            // gets 121.
            found << GuideControl{after + int(found.size()) + 1, QStringLiteral("dockitem"), cut(text), frame, e.handle};
        }
    }
};

}  // namespace

const QSet<QString>& roles()
{
    static const QSet<QString> set{
        "AXButton",     "AXCheckBox",  "AXRadioButton", "AXPopUpButton", "AXMenuButton",         "AXMenuBarItem",
        "AXTextField",  "AXSearchField", "AXLink",      "AXRow",         "AXCell",               "AXSlider",
        "AXDisclosureTriangle", "AXComboBox", "AXTab", "AXIncrementor", "AXTextArea"};
    return set;
}

const QSet<QString>& inputs()
{
    static const QSet<QString> set{"textfield", "searchfield", "textarea", "combobox"};
    return set;
}

QString roleWord(const QString& axRole)
{
    return QString(axRole).remove(QStringLiteral("AX")).toLower();
}

std::optional<QString> label(const A::Element& e)
{
    for (const QString& text : {Names::title(e), Names::description(e), Names::value(e).value_or(QString())})
        if (!text.trimmed().isEmpty()) return text;
    return std::nullopt;
}

std::optional<QString> labelInside(const A::Snapshot& s, int index, int depth)
{
    // Depth 0 looks at the children, so stopping above 2 gives three levels. The search goes down
    // each child before its next sibling: a text nested in the first child wins over one that is
    // itself the second child.
    if (depth > 2) return std::nullopt;
    for (int child : s.elements[index].children) {
        const A::Element& c = s.elements[child];
        if (Names::role(c) == QLatin1String("AXStaticText"))
            if (const auto own = label(c)) return own;
        if (const auto inside = labelInside(s, child, depth + 1)) return inside;
    }
    return std::nullopt;
}

QString cut(const QString& label)
{
    return Text::graphemeCut(label, mostLabel);
}

std::optional<QPointF> probe(const QRectF& f, const QList<QRectF>& own)
{
    // The centre comes first, then points towards the sides and corners. For a frame of 100 by 20
    // at the origin these are (50, 10), (20, 10), (80, 10) and so on, so a partly covered control
    // can still be probed.
    static const QList<QPointF> fractions{{0.5, 0.5}, {0.2, 0.5}, {0.8, 0.5}, {0.5, 0.2}, {0.5, 0.8},
                                          {0.1, 0.1}, {0.9, 0.9}, {0.9, 0.1}, {0.1, 0.9}};
    for (const QPointF& k : fractions) {
        const QPointF p(f.x() + k.x() * f.width(), f.y() + k.y() * f.height());
        bool under = false;
        for (const QRectF& r : own) under = under || r.contains(p);
        if (!under) return p;
    }
    return std::nullopt;
}

bool visible(const Probe& p)
{
    if (!p.hit) return true;
    const A::Handle& h = *p.hit;
    // The hit is the control itself or something inside it, such as the text of a button.
    if (h == p.element || p.hitUp.mid(0, 9).contains(p.element)) return true;
    const QList<A::Handle> mine = p.up.mid(0, 4);
    // The hit is a container of the control, which counts only if it is small. In a window of 1200
    // by 800 the limit is 960000 / 12 = 80000, so a 400 by 200 group passes and a pane filling the
    // window does not.
    if (mine.contains(h)) {
        if (!p.hitFrame) return false;
        return p.hitFrame->width() * p.hitFrame->height() <= p.windowArea / 12;
    }
    // The hit is neither inside nor around the control in the tree, but its frame lies within the
    // control's, give or take 4 points. It counts if one of its three nearest ancestors is the
    // control's parent or grandparent.
    if (p.hitFrame && p.frame.adjusted(-4, -4, 4, 4).contains(*p.hitFrame)) {
        const QList<A::Handle> near = p.up.mid(0, 2);
        for (const A::Handle& a : p.hitUp.mid(0, 3))
            if (near.contains(a)) return true;
    }
    return false;
}

GuideControls keep(const GuideControls& controls)
{
    qsizetype inputCount = 0;
    for (const GuideControl& c : controls) inputCount += inputs().contains(c.role);
    // 30 inputs leave room for 170 others; 250 inputs leave none, yet all 250 are kept.
    qsizetype others = std::max<qsizetype>(0, mostKept - inputCount);
    GuideControls kept;
    for (const GuideControl& c : controls) {
        if (!inputs().contains(c.role)) {
            // Goes on instead of stopping, since inputs further down the list must still be kept.
            if (others == 0) continue;
            --others;
        }
        kept << c;
        // Numbers are given after trimming, so they run from 1 without gaps.
        kept.last().n = int(kept.size());
    }
    return kept;
}

void read(qint64 pid, const QList<QRectF>& own, std::function<void(const Result&)> done)
{
    // Must be owned by a shared pointer before start(), which calls shared_from_this().
    auto reading = std::make_shared<Reading>();
    reading->pid = pid;
    reading->own = own;
    reading->done = std::move(done);
    reading->start();
}

void aroundScreen(int after, const QRectF& shown, std::function<void(const GuideControls&)> done)
{
    auto around = std::make_shared<Around>();
    around->pids = AppRegistry::shared().dockPids();
    around->after = after;
    around->shown = shown;
    around->done = std::move(done);
    around->next();
}

}  // namespace GuideRead
