#include "BusWindows.h"

#include "support/AccessibleWalk.h"
#include "support/BusFocus.h"
#include "support/TestPaths.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QHash>
#include <QSet>
#include <QTest>
#include <memory>

namespace buswindows {

using A = Accessibility;
using Element = Accessibility::Element;

constexpr int kBusWait = 60000;  // a bound on events; nothing waits for time to pass

constexpr int kRolePageTabList = 38;  // a tab bar: its tabs are picked with the arrows

bool showing(const Element& e) { return e.has(A::stateShowing) && e.has(A::stateVisible); }
bool enabled(const Element& e) { return e.has(A::stateEnabled) || e.has(A::stateSensitive); }

// A row or cell of a view, or an entry of a menu: reached with the arrows, not Tab.
bool rowRole(int role)
{
    return role == A::roleListItem || role == A::roleTableCell || role == A::roleTreeItem || role == A::roleTableRow
        || role == A::rolePageTab || role == A::roleMenuItem || role == A::roleCheckMenuItem || role == A::roleRadioMenuItem;
}

// Something to press, tick, type into or pick, as a screen reader lists controls.
bool controlRole(int role)
{
    switch (role) {
    case A::rolePushButton:
    case A::roleToggleButton:
    case A::rolePushButtonMenu:
    case A::roleCheckBox:
    case A::roleRadioButton:
    case A::roleComboBox:
    case A::roleEntry:
    case A::rolePasswordText:
    case A::roleSpinButton:
    case A::roleSlider:
    case A::roleLink:
    case A::rolePageTab:
        return true;
    default:
        return rowRole(role);
    }
}

// A list, table or tree the keyboard moves in.
bool viewRole(int role)
{
    return role == A::roleList || role == A::roleListBox || role == A::roleTable || role == A::roleTree
        || role == A::roleTreeTable || role == kRolePageTabList;
}

QString roleText(int role)
{
    static const QHash<int, QString> names{
        {A::rolePushButton, "push button"}, {A::roleToggleButton, "toggle button"}, {A::rolePushButtonMenu, "menu button"},
        {A::roleCheckBox, "check box"}, {A::roleRadioButton, "radio button"}, {A::roleComboBox, "combo box"},
        {A::roleEntry, "entry"}, {A::roleText, "text"}, {A::rolePasswordText, "password text"},
        {A::roleSpinButton, "spin button"}, {A::roleSlider, "slider"}, {A::roleLink, "link"}, {A::rolePageTab, "page tab"}, {kRolePageTabList, "page tab list"},
        {A::roleList, "list"}, {A::roleListBox, "list box"}, {A::roleListItem, "list item"}, {A::roleTable, "table"},
        {A::roleTableCell, "table cell"}, {A::roleTree, "tree"}, {A::roleTreeTable, "tree table"},
        {A::roleTreeItem, "tree item"}, {A::roleMenuItem, "menu item"}, {A::roleFrame, "frame"},
        {A::roleWindow, "window"}, {A::roleDialog, "dialog"}, {A::rolePanel, "panel"}, {A::roleFiller, "filler"},
        {A::roleScrollPane, "scroll pane"}, {A::roleLabel, "label"}, {A::roleGrouping, "grouping"}};
    return names.value(role, "role " + QString::number(role));
}

// The active window's tree, read as a screen reader reads it; where its parts sit
// only with `fields` fieldFrame, a request more for each part.
BusWindow readActive(qint64 pid, unsigned fields)
{
    struct Read {
        BusWindow window;
        bool done = false;
    };
    const auto read = std::make_shared<Read>();
    Accessibility::Limits limits;
    limits.fields = fields;
    limits.timeoutMs = 10000;
    Accessibility::shared().read(pid, Accessibility::Start::activeWindow, limits, [read](const Accessibility::Snapshot& s) {
        // Only a window that has the keyboard: the first one read otherwise.
        if (!s.isEmpty() && s.start().has(A::stateActive)) read->window.elements = s.elements;
        // The rows of a view out of sight say they show: nothing below a hidden part
        // shows to a screen reader. Parents are read before their children.
        QList<Element>& all = read->window.elements;
        for (Element& e : all)
            if (e.parent >= 0 && !showing(all[e.parent])) e.states &= ~Accessibility::bit(A::stateShowing);
        read->done = true;
    });
    (void)QTest::qWaitFor([&] { return read->done; }, kBusWait);
    return read->window;
}

QString BusWindow::described(const Element& e)
{
    QString out = roleText(e.role);
    out += e.name.isEmpty() ? QStringLiteral(" without a name") : QStringLiteral(" \"") + e.name + QLatin1Char('"');
    return out;
}

int BusWindow::indexOf(const Accessibility::Handle& h) const
{
    for (int i = 0; i < elements.size(); ++i)
        if (elements[i].handle == h) return i;
    return -1;
}

std::optional<Accessibility::Handle> BusWindow::find(const QString& name, int role) const
{
    for (const Element& e : elements)
        if (showing(e) && e.name == name && (role < 0 || e.role == role)) return e.handle;
    return std::nullopt;
}

QList<int> BusWindow::tabStops() const
{
    QList<int> out;
    for (int i = 1; i < elements.size(); ++i) {
        const Element& e = elements[i];
        // Text a click may select (a message, a label) is no stop of Tab's; a field is.
        const bool control = (controlRole(e.role) && !rowRole(e.role)) || viewRole(e.role)
            || (e.role == A::roleText && e.has(A::stateEditable));
        if (showing(e) && enabled(e) && e.has(A::stateFocusable) && control) out << i;
    }
    return out;
}

QStringList BusWindow::nameFaults(const QString& where) const
{
    QStringList faults;
    if (elements.isEmpty()) return faults;
    const int windowRole = elements.first().role;
    if (windowRole != A::roleFrame && windowRole != A::roleWindow && windowRole != A::roleDialog)
        faults << where + ": the window says it is a " + roleText(windowRole);
    QHash<QString, QStringList> byName;
    QStringList order;
    for (int i = 1; i < elements.size(); ++i) {
        const Element& e = elements[i];
        if (!showing(e) || !(e.has(A::stateFocusable) || controlRole(e.role))) continue;
        // A cell's text is its value: an empty one is heard as blank, as it should be.
        if (!AccessibleWalk::inWords(e.name) && e.role != A::roleTableCell) {
            QString in;
            for (int up = e.parent, n = 0; up > 0 && n < 3; up = elements[up].parent, ++n) in += " in " + described(elements[up]);
            faults << where + ": a silent " + described(e) + in;
            continue;
        }
        if (e.role == A::roleComboBox) {
            // Its choices are the rows of the list below it, shown or not.
            QList<int> below = e.children;
            for (qsizetype k = 0; k < below.size(); ++k) {
                const Element& c = elements[below[k]];
                if (c.role == A::roleListItem && c.name == e.name) {
                    faults << where + ": a " + described(e) + " named by its value";
                    break;
                }
                below << c.children;
            }
        }
        // A tab bar is named by its picked tab, as Qt names it; the tab is the name heard.
        if (!e.has(A::stateFocusable) || rowRole(e.role) || e.role == kRolePageTabList) continue;
        if (!byName.contains(e.name)) order << e.name;
        byName[e.name] << roleText(e.role);
    }
    for (const QString& name : order)
        if (byName[name].size() > 1)
            faults << where + ": \"" + name + "\" names " + QString::number(byName[name].size()) + " controls ("
                    + byName[name].join(", ") + ")";
    return faults;
}

QString BusWindow::shape() const
{
    QStringList out;
    for (const Element& e : elements)
        if (showing(e)) out << QString::number(e.role) + ':' + e.name;
    return out.join('\n');
}

Program::Program(const Xvfb& server, BusFocus& focus) : m_server(server), m_focus(focus) {}

Program::~Program() { stop(); }

bool Program::start()
{
    if (!m_server.startProgram(m_app, VESK_APP_PATH)) return false;
    // On the bus once it answers a read of its windows.
    return QTest::qWaitFor([&] {
        if (m_app.state() != QProcess::Running) return true;
        struct Read {
            QString owner;
            bool done = false;
        };
        const auto read = std::make_shared<Read>();
        Accessibility::Limits limits;
        limits.depth = 0;
        Accessibility::shared().read(m_app.processId(), Accessibility::Start::app, limits, [read](const Accessibility::Snapshot& s) {
            if (!s.isEmpty()) read->owner = s.start().handle.owner;
            read->done = true;
        });
        (void)QTest::qWaitFor([&] { return read->done; }, kBusWait);
        m_owner = read->owner;
        return !m_owner.isEmpty();
    }, kBusWait) && m_app.state() == QProcess::Running;
}

void Program::stop()
{
    if (m_app.state() == QProcess::NotRunning) return;
    m_app.terminate();
    if (!m_app.waitForFinished(kBusWait)) m_app.kill();
    m_app.waitForFinished();
}

bool Program::open(const QStringList& flags)
{
    const QString before = readActive(m_app.processId(), 0).shape();
    QProcess later;
    later.setProcessEnvironment(m_server.programEnvironment());
    later.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    later.start(VESK_APP_PATH, flags);
    if (!later.waitForFinished(kBusWait) || later.exitCode() != 0) return false;
    return settleChanged(before);
}

bool Program::settleChanged(const QString& before)
{
    // Changed from before, then the same in two reads in a row: the last is kept.
    // Under load each read is seconds, a round trip for each request: where the
    // parts sit is read only for a click.
    QString last;
    m_settled = {};
    return QTest::qWaitFor([&] {
        BusWindow read = readActive(m_app.processId(), 0);
        const QString now = read.shape();
        const bool settled = !now.isEmpty() && now != before && now == last;
        last = now;
        if (settled) m_settled = std::move(read);
        return settled;
    }, kBusWait);
}

BusWindow Program::activeWindow() { return readActive(m_app.processId(), Accessibility::fieldFrame); }

bool Program::clickAt(const Element& e)
{
    if (!e.frame || e.frame->isEmpty()) return false;
    const QPoint middle = e.frame->center();
    return xdotool(m_server.display(), {"mousemove", "--sync", QString::number(middle.x()), QString::number(middle.y()), "click", "1"});
}

bool Program::click(const QString& name, int role)
{
    const BusWindow window = activeWindow();
    for (const Element& e : window.elements)
        if (showing(e) && e.name == name && (role < 0 || e.role == role))
            return clickAt(e) && settleChanged(window.shape());
    return false;
}

bool Program::clickFirst(int role, const QString& nameStart)
{
    const BusWindow window = activeWindow();
    for (const Element& e : window.elements)
        if (showing(e) && e.role == role && e.name.startsWith(nameStart)) return clickAt(e) && settleChanged(window.shape());
    return false;
}

QList<Accessibility::Handle> Program::focusedBy(const QStringList& keys)
{
    m_focus.take();
    QList<Accessibility::Handle> out;
    if (!xdotool(m_server.display(), QStringList{"key", "--delay", "50"} + keys)) return out;
    // What the keys brought, once the program has dealt with them.
    (void)m_focus.flush(m_owner);
    for (const BusFocus::Event& e : m_focus.take())
        if (e.focused) out << e.element;
    return out;
}

bool Program::clickInto(const QString& name, int role)
{
    const BusWindow window = activeWindow();
    if (const std::optional<Accessibility::Handle> h = window.find(name, role)) {
        m_focus.take();
        return clickAt(window.elements[window.indexOf(*h)]) && QTest::qWaitFor([&] { return m_focus.heardAny(); }, kBusWait)
            && m_focus.flush(m_owner);
    }
    return false;
}

QString Program::describe(const Accessibility::Handle& h, const BusWindow& window)
{
    if (const int i = window.indexOf(h); i >= 0) return BusWindow::described(window.elements[i]);
    // One made since the window was read: read now, with what holds it.
    QStringList out;
    for (const Accessibility::Handle& up : lineOf(h, window).mid(0, 3)) {
        struct Read {
            QString said;
            bool done = false;
        };
        const auto read = std::make_shared<Read>();
        Accessibility::Limits limits;
        limits.depth = 0;
        Accessibility::shared().read(up, limits, [read](const Accessibility::Snapshot& s) {
            if (!s.isEmpty()) read->said = BusWindow::described(s.start());
            read->done = true;
        });
        (void)QTest::qWaitFor([&] { return read->done; }, kBusWait);
        out << (read->said.isEmpty() ? QStringLiteral("?") : read->said);
    }
    return out.join(QStringLiteral(" in "));
}

QList<Accessibility::Handle> Program::lineOf(const Accessibility::Handle& h, const BusWindow& window)
{
    QList<Accessibility::Handle> out;
    if (int i = window.indexOf(h); i >= 0) {
        for (; i >= 0; i = window.elements[i].parent) out << window.elements[i].handle;
        return out;
    }
    // A row or cell a view makes when it is asked for: found by what holds it.
    struct Read {
        QList<Accessibility::Handle> up;
        bool done = false;
    };
    const auto read = std::make_shared<Read>();
    Accessibility::shared().ancestors(h, 6, 10000, [read](const Accessibility::Snapshot& s) {
        for (const Element& e : s.elements) read->up << e.handle;
        read->done = true;
    });
    (void)QTest::qWaitFor([&] { return read->done; }, kBusWait);
    out << h;
    for (const Accessibility::Handle& up : read->up) {
        if (const int i = window.indexOf(up); i >= 0) return out + lineOf(up, window);
        out << up;
    }
    return out;
}

std::optional<Accessibility::Handle> Program::stopOf(const Accessibility::Handle& h, const BusWindow& window)
{
    // The nearest stop holding it; else the nearest part that takes the focus (a
    // chart, a conversation), which Tab may stop at though it is no control.
    const QList<int> stops = window.tabStops();
    std::optional<Accessibility::Handle> focusable;
    for (const Accessibility::Handle& up : lineOf(h, window)) {
        const int i = window.indexOf(up);
        if (i < 0) continue;
        if (stops.contains(i)) return up;
        if (!focusable && i > 0 && window.elements[i].has(A::stateFocusable)) focusable = up;
    }
    return focusable;
}

QStringList Program::heardOutside(const QList<Accessibility::Handle>& heard, const Accessibility::Handle& where,
                                  const BusWindow& window)
{
    QStringList out;
    for (const Accessibility::Handle& h : heard) {
        if (lineOf(h, window).contains(where)) continue;
        out << QStringLiteral("heard ") + describe(h, window);
    }
    return out;
}

QStringList Program::tabRound(const QString& where, const BusWindow& window)
{
    const QList<int> stops = window.tabStops();
    if (stops.size() < 2) return {};
    QStringList faults;
    const auto name = [&](const std::optional<Accessibility::Handle>& h) { return h ? describe(*h, window) : QStringLiteral("nothing"); };
    for (const QString& key : {QStringLiteral("Tab"), QStringLiteral("shift+Tab")}) {
        QList<Accessibility::Handle> reached;  // the stops
        QList<Accessibility::Handle> visited;  // what had the focus, in order
        std::optional<Accessibility::Handle> at;
        const qsizetype most = 3 * stops.size() + 4;
        for (qsizetype step = 0; step < most; ++step) {
            m_focus.take();
            if (!xdotool(m_server.display(), {"key", key})) return {where + ": xdotool failed"};
            // A press that moves the focus is told; one that does not is told nothing.
            // In a sound round every press moves it, so the wait is a bound on the
            // event: a loaded machine took over five seconds to tell one.
            const bool told = QTest::qWaitFor([&] { return m_focus.heardAny(); }, kBusWait);
            (void)m_focus.flush(m_owner);
            std::optional<Accessibility::Handle> now;
            for (const BusFocus::Event& e : m_focus.take())
                if (e.focused) now = e.element;
            if (!told || !now || (at && *now == *at)) {
                faults << where + ": " + key + " stays in " + name(at);
                break;
            }
            at = now;
            if (qEnvironmentVariableIsSet("VESK_KEYBOARD_DUMP")) std::printf("  %s -> %s\n", qPrintable(key), qPrintable(name(now)));
            const std::optional<Accessibility::Handle> stop = stopOf(*now, window);
            if (!stop) {
                faults << where + ": " + key + " goes to " + name(now) + ", not a control of the window";
                break;
            }
            if (visited.contains(*now)) break;  // round
            visited << *now;
            if (!reached.contains(*stop)) reached << *stop;
        }
        // Tab stops at the picked button of a group of radio buttons; the arrows pick
        // among them.
        const auto groupReached = [&](int i) {
            if (window.elements[i].role != A::roleRadioButton) return false;
            for (int k : stops)
                if (window.elements[k].role == A::roleRadioButton && window.elements[k].parent == window.elements[i].parent
                    && reached.contains(window.elements[k].handle))
                    return true;
            return false;
        };
        for (int i : stops)
            if (!reached.contains(window.elements[i].handle) && !groupReached(i))
                faults << where + ": " + key + " never reaches " + BusWindow::described(window.elements[i]);
    }
    return faults;
}

}  // namespace buswindows
