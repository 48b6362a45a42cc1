#include "shell/Menus.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "app/Flavor.h"
#include "app/Permissions.h"
#include "base/Log.h"
#include "calls/AgentCall.h"
#include "shell/AppMenus.h"
#include "shell/MenuContent.h"
#include "shell/MenuContentView.h"
#include "shell/Shortcuts.h"
#include "ui/FactoryMark.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QScreen>
#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <algorithm>

namespace Menus {
namespace {

QPointer<QSystemTrayIcon> g_tray;
QPointer<QMenu> g_menu;
QPointer<QWidget> g_window;

// Made with no parent and handed to the owner; without one the application object keeps it.
void hand(QObject* object, const Keep& keep)
{
    if (keep) keep(object);
    else if (!object->isWidgetType()) object->setParent(QCoreApplication::instance());
}

void redraw(MenuContentView* view)
{
    view->apply(MenuContent::rows(MenuContent::current(), MenuContent::live()));
}

// The mark in the window's text colour, for a window of its own.
QPixmap tintedMark(const QWidget* on)
{
    QImage mark = FactoryMark::image(2);
    QPainter p(&mark);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(mark.rect(), on->palette().color(QPalette::WindowText));
    p.end();
    mark.setDevicePixelRatio(2);
    return QPixmap::fromImage(mark);
}

// The rows of a list that can be picked, as they show on the screen within `shown`.
QList<QRect> rowsOf(const QAbstractItemView* view, const QRect& shown)
{
    QList<QRect> out;
    const QAbstractItemModel* model = view->model();
    const QWidget* port = view->viewport();
    if (!model || !port->isVisible()) return out;
    const QRect seen = QRect(port->mapToGlobal(QPoint(0, 0)), port->size()).intersected(shown);
    // From the first row in sight down to the last: a long list costs no more than a short one.
    const QModelIndex first = view->indexAt(QPoint(1, 1));
    const int from = first.isValid() && first.parent() == view->rootIndex() ? first.row() : 0;
    for (int row = from; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        const QRect at = view->visualRect(index);
        if (at.top() > port->height()) break;
        if (at.isEmpty() || !(model->flags(index) & Qt::ItemIsEnabled)) continue;
        if (const QRect onScreen = QRect(port->mapToGlobal(at.topLeft()), at.size()).intersected(seen); !onScreen.isEmpty())
            out << onScreen;
    }
    return out;
}

// The controls of the program's other windows, on the screen: what a window kept on
// top of them must not hide.
QList<QRect> controlsBeside(const QWidget* self)
{
    QList<QRect> out;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == self || !top->isVisible()) continue;
        const Qt::WindowType type = top->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop) continue;
        const QRect shown = top->geometry();
        for (const QWidget* w : top->findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            if (qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
                || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSlider*>(w)
                || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTabBar*>(w))
                out << QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).intersected(shown);
            // The rows a list offers to click (a sidebar's) are controls as much as buttons are.
            else if (const auto* view = qobject_cast<const QAbstractItemView*>(w))
                out << rowsOf(view, shown);
        }
    }
    return out;
}

// The area of the program's other windows a window at `r` would lie over.
qint64 windowsUnder(const QWidget* self, const QRect& r)
{
    qint64 area = 0;
    for (const QWidget* top : QApplication::topLevelWidgets()) {
        if (top == self || !top->isVisible() || top->windowType() == Qt::Popup || top->windowType() == Qt::ToolTip
            || top->windowType() == Qt::Desktop)
            continue;
        if (const QRect both = r.intersected(top->frameGeometry()); !both.isEmpty())
            area += qint64(both.width()) * both.height();
    }
    return area;
}

// Stays on top, so it moves along the screen's edges to where it hides the fewest of the
// other windows' controls (their Filter or Send under it could not be reached).
void keepClear(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen || !window->isVisible()) return;
    constexpr int gap = 12, step = 24, titleBar = 32;
    QRect now = window->frameGeometry();
    // Before the window manager has framed it, a title bar is reckoned with all the same.
    if (now == window->geometry()) now.setTop(now.top() - titleBar);
    const QList<QRect> controls = controlsBeside(window);
    const auto hides = [&](const QRect& r) {
        qint64 area = 0;
        for (const QRect& c : controls)
            if (const QRect both = r.intersected(c); !both.isEmpty()) area += qint64(both.width()) * both.height();
        return area;
    };
    qint64 least = hides(now);
    if (least == 0) return;
    // Among places that hide as few controls, the one over the least of the other windows.
    qint64 over = windowsUnder(window, now);
    const QRect area = screen->availableGeometry();
    const int left = area.left() + gap, right = area.right() + 1 - gap - now.width();
    const int top = area.top() + gap, bottom = area.bottom() + 1 - gap - now.height();
    QList<QPoint> places;
    for (int x = left; x <= right; x += step) places << QPoint(x, bottom) << QPoint(x, top);
    for (int y = top; y <= bottom; y += step) places << QPoint(left, y) << QPoint(right, y);
    places << QPoint(right, bottom) << QPoint(right, top);
    QPoint best = now.topLeft();
    for (const QPoint& p : std::as_const(places)) {
        const QRect r(p, now.size());
        const qint64 here = hides(r);
        if (here > least) continue;
        const qint64 covered = windowsUnder(window, r);
        if (here < least || covered < over) {
            least = here;
            over = covered;
            best = p;
        }
        if (least == 0 && over == 0) break;
    }
    if (best != now.topLeft()) window->move(best);
}

// Looks again whenever another window of the program shows, moves or changes size.
class ClearWatch : public QObject {
public:
    explicit ClearWatch(QWidget* window) : QObject(window), m_window(window) { qApp->installEventFilter(this); }
    ~ClearWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize && type != QEvent::LayoutRequest)
            return false;
        if (!watched->isWidgetType() || m_queued) return false;
        const auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == m_window || (type != QEvent::LayoutRequest && !widget->isWindow())) return false;
        m_queued = true;
        QTimer::singleShot(0, this, [this] {
            m_queued = false;
            if (m_window) keepClear(m_window);
        });
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_queued = false;
};

// No tray host: the menu-bar item's menu in a small window of its own, as its menu bar.
void makeWindow(const Keep& keep)
{
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("menuWindow"));
    window->setWindowTitle(AppName::shown());
    window->setWindowIcon(FactoryMark::menuBar());
    // Closing only hides it: a second launch brings it back.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window);
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("menuWindowBar"));
    bar->setNativeMenuBar(false);
    g_menu->setTitle(AppName::shown());
    bar->addMenu(g_menu);
    layout->setMenuBar(bar);
    auto* row = new QHBoxLayout;
    auto* mark = new QLabel(window);
    mark->setObjectName(QStringLiteral("menuWindowMark"));
    mark->setPixmap(tintedMark(window));
    auto* name = new QLabel(AppName::shown(), window);
    row->addWidget(mark);
    row->addWidget(name, 1);
    layout->addLayout(row);
    // Never shorter than what it holds, whatever the style and fonts make of it.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    window->ensurePolished();
    layout->activate();
    window->resize(std::max(240, window->minimumSizeHint().width()), window->sizeHint().height());
    // The menu's actions exist only while it is open; the window takes the quit key itself.
    auto* quit = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Q")), window);
    quit->setObjectName(QStringLiteral("menuWindowQuit"));
    QObject::connect(quit, &QShortcut::activated, window, [] { MenuContent::live().quit(); });
    // Once the menu has been open its own Quit holds the same key; the two would cancel out.
    QObject::connect(quit, &QShortcut::activatedAmbiguously, window, [] { MenuContent::live().quit(); });
    // It stands for the tray's item: never under a window the program opens, in the
    // corner where those windows keep the least of their own.
    window->setWindowFlag(Qt::WindowStaysOnTopHint);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        constexpr int gap = 12, titleBar = 32;
        const QRect area = screen->availableGeometry();
        window->move(area.left() + gap, area.bottom() + 1 - gap - titleBar - window->height());
    }
    g_window = window;
    hand(window, keep);
    new ClearWatch(window);
    window->show();
}

void makeTray(const Keep& keep)
{
    g_menu = new QMenu();
    g_menu->setObjectName(QStringLiteral("trayMenu"));
    QMenu* menu = g_menu;
    hand(menu, keep);
    auto* view = new MenuContentView(menu, menu);
    QObject::connect(menu, &QMenu::aboutToShow, view, [view] {
        static bool watching = false;
        if (!watching) {
            watching = true;
            // While it is open the menu follows what it shows.
            const auto follow = [view] {
                if (view->menu()->isVisible()) redraw(view);
            };
            QObject::connect(&Permissions::shared(), &Permissions::accessibilityChanged, view, follow);
            QObject::connect(&Permissions::shared(), &Permissions::screenChanged, view, follow);
            QObject::connect(&AgentStore::shared(), &AgentStore::agentsChanged, view, follow);
            QObject::connect(&AgentStore::shared(), &AgentStore::modeChanged, view, follow);
            MenuContent::followSettings(view, follow);
        }
        redraw(view);
    });

    g_tray = new QSystemTrayIcon(FactoryMark::tray());
    QSystemTrayIcon* tray = g_tray;
    hand(tray, keep);
    tray->setToolTip(AppName::shown());
    tray->setContextMenu(menu);
    QObject::connect(tray, &QSystemTrayIcon::activated, menu, [menu](QSystemTrayIcon::ActivationReason reason) {
        // A plain click opens the menu too, as the menu-bar item does.
        if (reason == QSystemTrayIcon::Trigger) menu->popup(QCursor::pos());
    });
    // A call in progress shows on the item (a red dot, the tooltip) and first in its menu.
    AgentCall::whenMade(tray, [tray, view](AgentCall& call) {
        QObject::connect(&call, &AgentCall::changed, tray, [tray, view, &call] {
            const bool on = call.chat().has_value();
            const QString tip = on ? AppName::shown() + QStringLiteral(": on a call with ") + call.name() : AppName::shown();
            if (tray->toolTip() != tip) {
                tray->setIcon(on ? FactoryMark::trayOnCall() : FactoryMark::tray());
                tray->setToolTip(tip);
            }
            if (view->menu()->isVisible()) redraw(view);
        });
    });
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        Log::line(QStringLiteral("menus: no tray host; the menu is in a window of its own"));
        makeWindow(keep);
    }
    // Shown even so: a tray host that starts later takes the item.
    tray->show();
}

}  // namespace

void install(const Keep& keep)
{
    static bool done = false;
    if (done) return;
    done = true;
    Shortcuts::install();
    // Edition ostrilla has no tray item: its windows carry AppMenus.
    if (Flavor::current() == Flavor::ostrilla) AppMenus::followWindows();
    else makeTray(keep);
}

QSystemTrayIcon* tray()
{
    return g_tray;
}

QMenu* trayMenu()
{
    return g_menu;
}

QWidget* menuWindow()
{
    return g_window;
}

void showMenuWindow()
{
    if (!g_window) return;
    g_window->show();
    g_window->raise();
    g_window->activateWindow();
}

}  // namespace Menus
