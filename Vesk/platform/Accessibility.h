#pragma once
#include "platform/Service.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

// Other applications' accessibility trees, read off the main thread. A read
// answers with a snapshot (plain data, copied out of the other application
// within limits) through a callback on the main thread; actions answer the same
// way. Every request to the other application waits at most the request's time
// limit, and one that does not answer reads as absent: an application that hangs
// never holds up the program. Requests run one after another, in the order made.
//
// The snapshot keeps the bus's own words (role and state numbers, the key
// binding's text); platform/AccessibilityNames turns them into the names the
// rest of the program reads.
class Accessibility : public Service<Accessibility> {
public:
    static std::unique_ptr<Accessibility> makeNative();

    Accessibility();
    ~Accessibility() override;

    // An element of another application; only meaningful to the service that
    // handed it out. An element of a window that has closed answers nothing.
    struct Handle {
        QString owner;  // the application's connection
        QString path;   // the element within it
        bool isNull() const { return owner.isEmpty(); }
        bool operator==(const Handle&) const = default;
    };

    // The bus's role numbers this program tells apart.
    enum Role : int {
        roleInvalid = 0, roleCheckBox = 7, roleCheckMenuItem = 8, roleComboBox = 11, roleDialog = 16,
        roleFiller = 20, roleFrame = 23, roleImage = 27, roleLabel = 29, roleList = 31, roleListItem = 32,
        roleMenu = 33, roleMenuBar = 34, roleMenuItem = 35, rolePageTab = 37, rolePanel = 39,
        rolePasswordText = 40, rolePopupMenu = 41, rolePushButton = 43, roleRadioButton = 44,
        roleRadioMenuItem = 45, roleScrollPane = 49, roleSlider = 51, roleSpinButton = 52, roleTable = 55,
        roleTableCell = 56, roleTearoffMenuItem = 59, roleText = 61, roleToggleButton = 62, roleTree = 65,
        roleTreeTable = 66, roleWindow = 69, roleParagraph = 73, roleApplication = 75, roleEntry = 79,
        roleLink = 88, roleTableRow = 90, roleTreeItem = 91, roleListBox = 98, roleGrouping = 99,
        roleStatic = 116, rolePushButtonMenu = 129,
    };
    // The bus's state numbers (bit positions in Element::states).
    enum State : int {
        stateActive = 1, stateEditable = 7, stateEnabled = 8, stateExpandable = 9, stateFocusable = 11,
        stateFocused = 12, stateMultiLine = 17, stateSensitive = 24, stateShowing = 25, stateSingleLine = 26,
        stateVisible = 30,
    };
    static quint64 bit(State s) { return quint64(1) << int(s); }

    struct Element {
        Handle handle;
        int role = roleInvalid;
        int parentRole = roleInvalid;  // the parent's role where the read knew it
        quint64 states = 0;
        QString name;
        QString description;
        std::optional<QString> text;     // with fieldText, for elements that hold text
        std::optional<QRect> frame;      // with fieldFrame: screen pixels, y downwards
        QStringList actions;             // with fieldActions: the action names
        QString keyBinding;              // with fieldActions: the first action's key binding
        int parent = -1;                 // index in the snapshot, -1 for its start
        QList<int> children;             // indexes in the snapshot of the children read
        bool has(State s) const { return states & bit(s); }
    };

    // Elements in the order they were read (breadth first from the start); the
    // start is the first. Empty: the start could not be read.
    struct Snapshot {
        QList<Element> elements;
        bool cut = false;  // a limit stopped the read before the tree ended
        bool isEmpty() const { return elements.isEmpty(); }
        const Element& start() const { return elements.first(); }
    };

    enum Field : unsigned { fieldText = 1, fieldFrame = 2, fieldActions = 4 };

    struct Limits {
        int elements = 5000;      // elements read at most
        int depth = -1;           // levels below the start (-1: any)
        int timeoutMs = kDefaultTimeoutMs;  // per request to the other application
        unsigned fields = 0;      // Field bits read beside role, states, name and description
        // Whether to read below an element (runs on the reading thread; plain data only).
        std::function<bool(const Element&)> enter;
        // Whether to keep an element just read below the start (runs on the
        // reading thread; it knows its parent's index and role). One not kept is
        // left out of the snapshot, counts against no limit, and nothing below it is read.
        std::function<bool(const Element&)> keep;
    };
    static constexpr int kDefaultTimeoutMs = 1500;

    // Where a read starts.
    enum class Start {
        app,            // the application itself, its windows as children
        activeWindow,   // the window with the ACTIVE state, else the first window
        focused,        // the FOCUSED element of the active window
        menuBar,        // the menu bar of the active window, else of the first
    };

    using SnapshotDone = std::function<void(const Snapshot&)>;
    using Done = std::function<void(bool)>;

    // Whether the desktop lets us read other applications (PermissionProbe).
    static bool trusted();

    // The application with this process id, from `start` (never this process).
    void read(qint64 pid, Start start, const Limits& limits, SnapshotDone done);
    // The tree below `element`.
    void read(const Handle& element, const Limits& limits, SnapshotDone done);
    // Up to `levels` ancestors of `element`, nearest first (no children read).
    void ancestors(const Handle& element, int levels, int timeoutMs, SnapshotDone done);
    // The deepest element at this screen point in the application's windows.
    void elementAt(qint64 pid, QPoint point, int timeoutMs, SnapshotDone done);
    // Gives the element the keyboard focus.
    void setFocus(const Handle& element, int timeoutMs, Done done);
    // Performs the element's first action (press, click, activate).
    void press(const Handle& element, int timeoutMs, Done done);

protected:
    // The requests an implementation answers, on the reading thread, each
    // waiting at most `timeoutMs`; nothing means absent or no answer.
    virtual std::optional<Handle> appOf(qint64 pid, int timeoutMs) = 0;
    // The element's own data (role, states, name, description and the fields asked for).
    virtual std::optional<Element> readElement(const Handle& element, unsigned fields, int timeoutMs) = 0;
    virtual QList<Handle> childrenOf(const Handle& element, int timeoutMs) = 0;
    virtual std::optional<Handle> parentOf(const Handle& element, int timeoutMs) = 0;
    virtual bool grabFocus(const Handle& element, int timeoutMs) = 0;
    virtual bool doAction(const Handle& element, int index, int timeoutMs) = 0;
    virtual std::optional<Handle> childAt(const Handle& element, QPoint point, int timeoutMs) = 0;

    // Called first by every implementation's destructor: waits for the read
    // under way and drops the answers not yet delivered.
    void finish();

private:
    void run(std::function<std::function<void()>()> work);
    Snapshot walk(const Handle& start, const Limits& limits);
    std::optional<Handle> startOf(const Handle& app, Start start, int timeoutMs);

    std::unique_ptr<QThreadPool> m_pool;
    std::unique_ptr<QObject> m_context;  // answers go through it; gone with it
};
