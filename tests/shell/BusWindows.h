#pragma once
// The real program as a screen reader meets it: started on a private X server, its
// windows read over the accessibility bus from outside, keys typed and clicks made
// with xdotool, and the keyboard focus followed by the focus events it sends.
#include "platform/Accessibility.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

class BusFocus;
class Xvfb;

namespace buswindows {

// One window as read from the bus: its element first, then all below it.
struct BusWindow {
    QList<Accessibility::Element> elements;

    // What each part says of itself, for a message: "push button \"Send\"".
    static QString described(const Accessibility::Element& e);
    // The element by its handle; -1 when the read did not hold it.
    int indexOf(const Accessibility::Handle& h) const;
    // The first showing element named `name` (with `role`, any when -1).
    std::optional<Accessibility::Handle> find(const QString& name, int role) const;
    // The elements a keyboard user must be able to reach with Tab: showing, enabled,
    // focusable controls and views (not a view's rows or cells).
    QList<int> tabStops() const;
    // One line for each control without a name in words, a drop-down named by one of
    // its values, two controls sharing a name, or a window not saying it is one.
    QStringList nameFaults(const QString& where) const;
    // A signature of what shows, to tell a change and a settled window.
    QString shape() const;
};

class Program {
public:
    Program(const Xvfb& server, BusFocus& focus);
    ~Program();

    // Starts the program with no window asked for; true once it is on the bus.
    bool start();
    void stop();
    // Hands `flags` over to the running program as a later launch does, and waits
    // until its active window has changed and settled.
    bool open(const QStringList& flags);
    // Clicks the first showing element of the active window named `name` (with
    // `role`, any when -1), then waits until the window has changed and settled.
    bool click(const QString& name, int role = -1);
    bool clickFirst(int role, const QString& nameStart);
    // Clicks the element named so, as into a field or a row, and waits for the focus
    // it brings: the window keeps its shape.
    bool clickInto(const QString& name, int role);
    // The active window as read now (empty when none).
    BusWindow activeWindow();
    // The active window as the last open or click left it settled, without where its
    // parts sit.
    const BusWindow& settled() const { return m_settled; }
    // Presses Tab from where the focus is until it comes round, then Shift+Tab the
    // same; one line for each stop it never reaches, each press it stays or types,
    // and each stop it names that is silent.
    QStringList tabRound(const QString& where, const BusWindow& window);
    // Presses `keys` (xdotool's names) and gives the elements the focus events they
    // brought say have the focus.
    QList<Accessibility::Handle> focusedBy(const QStringList& keys);
    // One line for each of `heard` that is neither `where` nor inside it.
    QStringList heardOutside(const QList<Accessibility::Handle>& heard, const Accessibility::Handle& where,
                             const BusWindow& window);

private:
    bool settleChanged(const QString& before);
    bool clickAt(const Accessibility::Element& e);
    // The tab stop an element the focus went to belongs to (a row: its view).
    std::optional<Accessibility::Handle> stopOf(const Accessibility::Handle& h, const BusWindow& window);
    // The handles of `h` and what holds it, nearest first, read over the bus where the
    // window's read did not hold it.
    QList<Accessibility::Handle> lineOf(const Accessibility::Handle& h, const BusWindow& window);
    // What an element says of itself and of what holds it, for a message.
    QString describe(const Accessibility::Handle& h, const BusWindow& window);

    const Xvfb& m_server;
    BusFocus& m_focus;
    QProcess m_app;
    QString m_owner;  // the program's name on the accessibility bus
    BusWindow m_settled;
};

}  // namespace buswindows
