/*
 * Describes the menu bar as plain data and keeps a live bar in step with it. menus() turns a State
 * and a set of Actions into rows; current() and live() supply both from the running program.
 * menuBar() draws the rows and redraws a menu's rows whenever it is about to open. followWindows()
 * starts an application-wide event filter that passes each suitable window to attach() as it
 * shows, and attach() gives a window its bar once.
 */
#include "shell/AppMenus.h"
#include "shell/QuitSignals.h"

#include "app/AppName.h"
#include "claudeapp/view/DockEntry.h"
#include "shell/MenuContentView.h"
#include "setup/view/SetupChecklist.h"
#include "hub/view/AgentWindows.h"
#include "settings/Site.h"
#include "settings/view/SettingsWindow.h"
#include "teamchat/view/TeamChatWindow.h"

#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace AppMenus {
namespace {

using MenuContent::Kind;
using MenuContent::Row;

Row item(const QString& id, const QString& title, const std::function<void()>& action, const QString& keys = {})
{
    Row r;
    r.id = id;
    r.title = title;
    r.keys = keys;
    // The row always has a callable action: one left unset in Actions makes the row do nothing,
    // where calling the empty function itself would throw.
    r.action = [action] {
        if (action) action();
    };
    return r;
}

Row separator(const QString& id)
{
    Row r;
    r.id = id;
    r.kind = Kind::separator;
    return r;
}

std::function<void()> site(const Actions& a, const QString& path)
{
    // Holds copies of the function and the path, because the row outlives the Actions it was built
    // from.
    return [f = a.openSite, path] {
        if (f) f(path);
    };
}

}  // namespace

QList<Menu> menus(const State& s, const Actions& a)
{
    QList<Menu> out;
    out << Menu{s.appName,
                {item(QStringLiteral("settings"), QStringLiteral("Settings…"), a.openSettings, QStringLiteral("Ctrl+,")),
                 item(QStringLiteral("setupChecklist"), QStringLiteral("Setup Checklist…"), a.openSetupChecklist),
                 separator(QStringLiteral("appSeparator")),
                 item(QStringLiteral("quit"), QStringLiteral("Quit ") + s.appName, a.quit, QStringLiteral("Ctrl+Q"))}};
    out << Menu{QStringLiteral("File"),
                {item(QStringLiteral("newChat"), QStringLiteral("New Chat"), a.newChat, QStringLiteral("Ctrl+N")),
                 item(QStringLiteral("newMission"), QStringLiteral("New Mission"), a.newMission, QStringLiteral("Shift+Ctrl+N")),
                 separator(QStringLiteral("fileSeparator")),
                 item(QStringLiteral("closeWindow"), QStringLiteral("Close Window"), a.closeWindow, QStringLiteral("Ctrl+W"))}};

    Row floating;
    floating.id = QStringLiteral("floatingIcon");
    floating.kind = Kind::toggle;
    floating.title = QStringLiteral("Floating icon");
    floating.checked = s.overlayVisible;
    // `on` is the state when the row was built, and the press asks for the opposite: built while
    // visible, it calls f(false). This relies on the rows being rebuilt at each opening.
    floating.action = [f = a.setOverlayVisible, on = s.overlayVisible] {
        if (f) f(!on);
    };
    Menu window{QStringLiteral("Window"),
                {item(QStringLiteral("workspace"), QStringLiteral("Workspace"), a.showHub), floating,
                 separator(QStringLiteral("windowSeparator")),
                 item(QStringLiteral("minimize"), QStringLiteral("Minimize"), a.minimize, QStringLiteral("Ctrl+M"))}};
    // Added only with a list to follow, so the menu does not end in a separator.
    if (!s.windows.isEmpty()) window.rows << separator(QStringLiteral("windowListSeparator"));
    for (const WindowEntry& w : s.windows) {
        // The prefix keeps window ids apart from fixed ones such as "minimize"; the action gets
        // the bare id.
        Row r = item(QStringLiteral("window:") + w.id, w.title, [f = a.raiseWindow, id = w.id] {
            if (f) f(id);
        });
        r.kind = Kind::choice;
        r.checked = w.active;
        window.rows << r;
    }
    out << window;

    out << Menu{QStringLiteral("Help"),
                {item(QStringLiteral("help"), QStringLiteral("Quindle Help"), site(a, QStringLiteral("help/"))),
                 item(QStringLiteral("keyboardShortcuts"), QStringLiteral("Keyboard Shortcuts"),
                      site(a, QStringLiteral("help/#shortcuts")), QStringLiteral("Ctrl+/")),
                 item(QStringLiteral("helpSetupChecklist"), QStringLiteral("Setup Checklist…"), a.openSetupChecklist),
                 separator(QStringLiteral("helpSeparator")),
                 item(QStringLiteral("sendFeedback"), QStringLiteral("Send Feedback…"), a.openFeedbackPage)}};
    return out;
}

namespace {

// The program's open windows with a title, keyed by their address for this process's life.
QList<QWidget*> titledWindows()
{
    QList<QWidget*> out;
    // Minimised windows count as visible in Qt, so they stay in the list. Popups, tool panels and
    // tips drop out by their window type.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && w->isVisible() && !w->windowTitle().isEmpty()
            && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog))
            out << w;
    return out;
}

QString keyOf(const QWidget* w)
{
    return QString::number(quintptr(w), 16);
}

}  // namespace

State current(QWidget* window)
{
    State s;
    s.appName = AppName::shown();
    s.overlayVisible = DockEntry::visible();
    for (QWidget* w : titledWindows()) s.windows << WindowEntry{keyOf(w), w->windowTitle(), w == QApplication::activeWindow()};
    return s;
}

Actions live(QWidget* window)
{
    // A press may come after the window is gone; the guarded pointer is then null and close and
    // minimise do nothing.
    QPointer<QWidget> owner(window);
    Actions a;
    a.openSettings = &SettingsWindow::open;
    a.openSetupChecklist = &SetupChecklist::show;
    a.newChat = &TeamChatWindows::newChat;
    a.newMission = &AgentWindows::newMission;
    a.showHub = &AgentWindows::show;
    a.quit = [] { QuitSignals::quit(QStringLiteral("Quit")); };
    a.closeWindow = [owner] {
        if (owner) owner->window()->close();
    };
    a.minimize = [owner] {
        if (owner) owner->window()->showMinimized();
    };
    a.setOverlayVisible = &DockEntry::setVisible;
    a.openSite = &Site::open;
    a.openFeedbackPage = &Site::feedback;
    a.raiseWindow = [](const QString& id) {
        // The id is compared with the windows open now and never turned back into a pointer, so a
        // window closed since the menu was drawn is not touched.
        for (QWidget* w : titledWindows())
            if (keyOf(w) == id) {
                w->showNormal();
                w->raise();
                w->activateWindow();
            }
    };
    return a;
}

QMenuBar* menuBar(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    // A first fill, so that the menus have rows before any of them is opened.
    const QList<Menu> first = menus(current(window), live(window));
    for (int i = 0; i < first.size(); ++i) {
        QMenu* menu = bar->addMenu(first[i].title);
        auto* view = new MenuContentView(menu, menu);
        view->apply(first[i].rows);
        // Drawn afresh when opened: the window list and the switches follow the program.
        QObject::connect(menu, &QMenu::aboutToShow, view, [view, window, i] {
            const QList<Menu> now = menus(current(window), live(window));
            // The index finds the same menu again because menus() gives its menus in a fixed
            // order, whatever the state.
            if (i < now.size()) view->apply(now[i].rows);
        });
    }
    return bar;
}

namespace {

const char* const barName = "appMenuBar";

// Gives each window its bar as it is shown, before it reaches the screen.
class WindowFollower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Installed on the application, this sees the events of every object, hence the cheap type
        // test first. A window shown again comes through here too, and attach() then finds its
        // bar.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (takesBar(widget)) attach(widget);
        }
        // The event goes on to the window as usual.
        return false;
    }
};

}  // namespace

bool takesBar(const QWidget* window)
{
    // Dialogs and tool panels have other window types, so they get no bar even without a parent.
    return window && window->isWindow() && !window->parentWidget() && window->windowType() == Qt::Window
           && !window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

QMenuBar* attach(QWidget* window)
{
    // Only direct children are searched, so a bar inside some nested widget is not taken for this
    // window's.
    if (auto* had = window->findChild<QMenuBar*>(QLatin1String(barName), Qt::FindDirectChildrenOnly)) return had;
    auto* main = qobject_cast<QMainWindow*>(window);
    // A main window with a menu bar of its own keeps it.
    if (main && main->menuWidget()) return qobject_cast<QMenuBar*>(main->menuWidget());
    QMenuBar* bar = menuBar(window);
    bar->setObjectName(QLatin1String(barName));
    // In the window itself, as on a desktop without a global menu.
    bar->setNativeMenuBar(false);
    if (main) {
        main->setMenuBar(bar);
    } else if (QLayout* layout = window->layout()) {
        layout->setMenuBar(bar);
    } else {
        // No layout: the bar takes the top, and a layout with nothing in it keeps it there.
        auto* holder = new QVBoxLayout(window);
        holder->setContentsMargins(0, 0, 0, 0);
        holder->setMenuBar(bar);
    }
    // A child added to a window that is already visible stays hidden until it is shown itself.
    bar->show();
    return bar;
}

void followWindows()
{
    static bool following = false;
    // Without a QApplication the flag stays false, so a later call can still take effect.
    if (following || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    following = true;
    // The application owns the follower, which therefore lasts as long as there are events to
    // filter.
    auto* follower = new WindowFollower(QCoreApplication::instance());
    follower->setObjectName(QStringLiteral("appMenusFollower"));
    QCoreApplication::instance()->installEventFilter(follower);
}

}  // namespace AppMenus
