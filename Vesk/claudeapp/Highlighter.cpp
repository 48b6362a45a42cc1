/*
 * Runs a screenshot selection from the trigger keys to the delivered picture. begin() puts a layer
 * on each screen, finish() takes the drawn rectangle and schedules capture(), and route() hands
 * the PNG to the enhance hook, the ask panel or the paster. A non-empty m_layers means a selection
 * is under way; end() drops the layers and resets the drag and button flags. Settings travel one
 * way: setters write to Defaults, whose watchers call readSettings(). install() must have run
 * before any key or mouse event arrives, and delayed callbacks hold a QPointer because they may
 * outlive this object.
 */
#include "claudeapp/Highlighter.h"

#include "app/Access.h"
#include "app/AppName.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/Permissions.h"
#include "base/Files.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Time.h"
#include "claudeapp/AskPanel.h"
#include "paste/CaptureKeys.h"
#include "paste/ClaudeAppSettings.h"
#include "paste/PasterDelivery.h"
#include "paste/PasterPictures.h"
#include "platform/Alerts.h"
#include "platform/Defaults.h"
#include "platform/PermissionProbe.h"
#include "platform/ScreenGrab.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString yesNo(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// The grab's file, made private before the grabbing program writes into it.
bool createPrivate(const QString& path)
{
    // O_EXCL makes the call fail if the path already exists, even as a symlink, instead of reusing
    // what is there. Mode 0600 limits the file to its owner from the moment it exists.
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

QString Highlighter::rawValue(Mode mode)
{
    return mode == Mode::draw ? QStringLiteral("draw") : QStringLiteral("area");
}

// Any text other than "draw", an empty one included, means area, so an unknown stored value still
// gives a working mode.
Highlighter::Mode Highlighter::modeFrom(const QString& raw)
{
    return raw == QLatin1String("draw") ? Mode::draw : Mode::area;
}

const QList<ModifierFlags::Trigger>& Highlighter::triggers() { return ModifierFlags::triggers(); }

QString Highlighter::describe(quint64 flags) { return ModifierFlags::shown(flags & ModifierFlags::mask); }

quint64 Highlighter::triggerFrom(qint64 stored) { return CaptureKeys::from(stored); }

// A visible enhance panel wins over both switches. Asking needs both of them on; with only one the
// picture is pasted.
Highlighter::Route Highlighter::routeFor(bool enhanceVisible, bool circleAsk, bool askAfterCapture)
{
    if (enhanceVisible) return Route::enhance;
    if (circleAsk && askAfterCapture) return Route::ask;
    return Route::paste;
}

Highlighter& Highlighter::shared()
{
    return Owner::current().get<Highlighter>([] { return new Highlighter(); });
}

Highlighter::Highlighter(QObject* parent) : QObject(parent)
{
    readSettings();
    Defaults& d = Defaults::shared();
    d.watch(ClaudeAppSettings::captureMode, this, [this](const QString&) { readSettings(); });
    d.watch(ClaudeAppSettings::askAfterCapture, this, [this](bool) { readSettings(); });
    d.watch(ClaudeAppSettings::askWithVoice, this, [this](bool) { readSettings(); });
    d.watch(ClaudeAppSettings::highlightKeys, this, [this](qint64) { readSettings(); });
    d.watch(ClaudeAppSettings::finishOnKeys, this, [this](bool) { readSettings(); });

    Permissions& permissions = Permissions::shared();
    // The signal below reports only later changes, so the present state is read once here.
    m_canCapture = permissions.screen();
    connect(&permissions, &Permissions::screenChanged, this, [this](bool fresh) { setCanCapture(fresh); });
    connect(&permissions, &Permissions::accessibilityChanged, this, [this](bool on) {
        // The reach of the input monitor may differ once accessibility is on, so the connections
        // are made anew.
        if (on) install();
    });
    // Filtering on the application object lets eventFilter() see events for all objects in the
    // main thread, whichever window has the keyboard.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

Highlighter::~Highlighter()
{
    for (const auto& c : std::as_const(m_monitors)) disconnect(c);
    for (Held& h : m_layers) h.layer->orderOut();
}

// All five watchers end here. The fields are compared first, so changed() goes out once for a real
// difference and not when a value is written again unchanged.
void Highlighter::readSettings()
{
    const Defaults& d = Defaults::shared();
    const Mode mode = modeFrom(d.get(ClaudeAppSettings::captureMode));
    const bool ask = d.get(ClaudeAppSettings::askAfterCapture);
    const bool voice = d.get(ClaudeAppSettings::askWithVoice);
    const quint64 trigger = triggerFrom(d.get(ClaudeAppSettings::highlightKeys));
    const bool finish = d.get(ClaudeAppSettings::finishOnKeys);
    if (mode == m_mode && ask == m_askAfterCapture && voice == m_askWithVoice && trigger == m_trigger
        && finish == m_finishOnKeys)
        return;
    m_mode = mode;
    m_askAfterCapture = ask;
    m_askWithVoice = voice;
    m_trigger = trigger;
    m_finishOnKeys = finish;
    Q_EMIT changed();
}

void Highlighter::setEnabled(bool on)
{
    if (on == m_enabled) return;
    m_enabled = on;
    Q_EMIT changed();
}

// These setters leave the fields alone. setMode(Mode::draw) stores "draw", the watcher calls
// readSettings(), and only there does m_mode change and changed() go out.
void Highlighter::setMode(Mode mode) { Defaults::shared().set(ClaudeAppSettings::captureMode, rawValue(mode)); }
void Highlighter::setAskAfterCapture(bool on) { Defaults::shared().set(ClaudeAppSettings::askAfterCapture, on); }
void Highlighter::setAskWithVoice(bool on) { Defaults::shared().set(ClaudeAppSettings::askWithVoice, on); }
void Highlighter::setTrigger(quint64 flags) { Defaults::shared().set(ClaudeAppSettings::highlightKeys, qint64(flags)); }
void Highlighter::setFinishOnKeys(bool on) { Defaults::shared().set(ClaudeAppSettings::finishOnKeys, on); }

void Highlighter::setCanCapture(bool can)
{
    if (can == m_canCapture) return;
    m_canCapture = can;
    Q_EMIT changed();
}

QString Highlighter::keysLabel() const { return CaptureKeys::label(m_trigger); }

void Highlighter::install()
{
    // Dropping the old connections first lets install() run any number of times without handling
    // an event twice. It comes before the edition checks, so an edition without capture ends up
    // with no connections.
    for (const auto& c : std::as_const(m_monitors)) disconnect(c);
    m_monitors.clear();
    const Flavor flavor = Flavor::current();
    if (flavor == Flavor::ostrilla && !Flavor::ostrillaFeatures().contains(Feature::capture)) return;
    if (flavor == Flavor::tavlin && !Flavor::tavlinFeatures().contains(Feature::capture)) return;

    InputMonitor& monitor = InputMonitor::shared();
    const InputMonitor::Reach reach = monitor.start();
    if (reach != InputMonitor::Reach::none) {
        m_monitors << connect(&monitor, &InputMonitor::flagsChanged, this, &Highlighter::flagsChanged);
        m_monitors << connect(&monitor, &InputMonitor::keyDown, this, &Highlighter::keyDown);
        m_monitors << connect(&monitor, &InputMonitor::leftButtonUp, this, &Highlighter::leftButtonUp);
    }
    // Raw events across the desktop cover our own windows too: only there is the
    // cancelling Esc kept from the window that has the keyboard.
    m_swallowEsc = reach == InputMonitor::Reach::global;
    // Only global reach counts as installed. A smaller reach is still connected above, so events
    // it does deliver are handled.
    const bool installed = reach == InputMonitor::Reach::global;
    if (installed != m_monitorsInstalled) {
        m_monitorsInstalled = installed;
        Q_EMIT changed();
    }
    Log::line(QStringLiteral("screenshot keys: monitor ") + (installed ? QStringLiteral("in") : QStringLiteral("not in"))
              + QStringLiteral(" (") + Access::label() + QLatin1Char(' ')
              + (PermissionProbe::shared().accessibility() ? QStringLiteral("on") : QStringLiteral("off"))
              + QLatin1Char(')'));
}

bool Highlighter::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested before the cast because only key events may be read as QKeyEvent.
    // ShortcutOverride is held back too, or Esc could still act as a shortcut. m_cancelled covers
    // an Esc that reaches our window after cancel() has already dropped the layers.
    if (m_swallowEsc && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && (!m_layers.empty() || m_cancelled))
        return true;
    return QObject::eventFilter(watched, event);
}

void Highlighter::keyDown(const InputMonitor::KeyDown& key)
{
    if (m_layers.empty()) return;
    if (key.code() == 53) {
        cancel();
        return;
    }
    // Another key while the trigger is held, as in an ordinary shortcut, takes the dim away. A
    // drag in progress or a selection started from the button stays.
    if (!m_dragging && !m_fromButton) end();
}

void Highlighter::leftButtonUp(QPoint position)
{
    if (!m_dragging) return;
    // A layer's release may end the selection and drop every layer.
    QList<int> ids;
    for (const Held& h : m_layers) ids << h.id;
    // Each id is looked up again because an earlier letGo() may have removed the layer; a saved
    // pointer would then dangle. With layers 4 and 5, if 4 ends the selection, the lookup of 5
    // gives null and is skipped.
    for (const int id : std::as_const(ids))
        if (Layer* layer = layerWithId(id)) layer->letGo(position);
}

void Highlighter::flagsChanged(quint64 flags)
{
    const quint64 set = flags & ModifierFlags::mask;
    // The match is exact, so the trigger plus one more modifier is not held. Adding a modifier
    // while the screen is dimmed thus acts like letting go of the keys.
    const bool held = set == m_trigger;
    if (held) {
        m_keysSeenAt = Time::now();
        Q_EMIT changed();
    }
    if ((set & m_trigger) || !m_layers.empty())
        Log::line(QStringLiteral("flags ") + describe(set) + QStringLiteral(" held=") + yesNo(held)
                  + QStringLiteral(" panels=") + QString::number(m_layers.size()) + QStringLiteral(" dragging=")
                  + yesNo(m_dragging));
    if (held) {
        // Layers already on screen stop a second begin(), which would throw away the running
        // selection.
        if (!m_enabled || !Features::on(Feature::capture) || !m_layers.empty()) return;
        if (!PermissionProbe::shared().screenCapture()) {
            Permissions::shared().check();
            if (!m_toldNeed) {
                // Set before the alert opens, so key events that arrive while it is up do not open
                // another. Later presses only run the permission check.
                m_toldNeed = true;
                tellNeed();
            }
            return;
        }
        begin();
        return;
    }
    if (m_finishOnKeys && !m_fromButton && !m_layers.empty()) {
        // The first layer with a drawn rectangle supplies the selection. The return straight after
        // finish() is needed, since in area mode finish() calls end() and empties the list being
        // walked.
        for (const Held& h : m_layers) {
            if (const auto rect = h.layer->drawn()) {
                finish(rect, h.layer.get());
                return;
            }
        }
        end();
        return;
    }
    // Without finish-on-keys, letting go of the keys in mid-drag changes nothing: the mouse
    // release decides. A selection from the button does not depend on the keys at all.
    if (m_dragging || m_fromButton) return;
    end();
}

void Highlighter::begin()
{
    m_cancelled = false;
    // finish() sets this flag and leaves it set; without the reset here it would ignore every
    // later selection.
    m_finishing = false;
    m_uncancel.reset();
    QString hint = m_mode == Mode::area ? QStringLiteral("Drag to select an area") : QStringLiteral("Draw around what you mean");
    bool hold = false;
    if (m_fromButton) {
        hint += QStringLiteral(". Click to cancel.");
    } else if (m_finishOnKeys) {
        hint += QStringLiteral(", then let go of ") + keysLabel() + QStringLiteral(". Esc cancels.");
        hold = true;
    } else {
        hint += QStringLiteral(". Let go of ") + keysLabel() + QStringLiteral(" to cancel.");
    }
    // Layers are cleared directly and not through end(), which would also reset m_fromButton,
    // still needed for this selection.
    for (Held& h : m_layers) h.layer->orderOut();
    m_layers.clear();
    const QList<QRect> all = screens();
    for (const QRect& screen : all) {
        if (!m_makeLayer) break;
        // Ids keep counting up across selections, so a late callback from an earlier layer finds
        // no match in layerWithId().
        const int id = ++m_nextId;
        LayerPlan plan;
        plan.screen = screen;
        // all.first() is sound here because the loop body runs only when there is a screen.
        plan.frame = toDesign(screen, all.first());
        plan.mode = m_mode;
        plan.hint = hint;
        plan.holdToFinish = hold;
        const Mode mode = m_mode;
        QPointer<Highlighter> self(this);
        plan.onStart = [self, mode] {
            if (!self) return;
            self->m_dragging = true;
            Log::line(QStringLiteral("drag start (") + rawValue(mode) + QLatin1Char(')'));
        };
        // The callback carries the id, as the layer does not exist yet while its plan is filled in
        // and may be gone by the time it reports.
        plan.onDone = [self, id](const std::optional<QRectF>& rect) {
            if (!self) return;
            if (Layer* layer = self->layerWithId(id)) self->finish(rect, layer);
        };
        // If the factory returns null, that screen simply gets no layer.
        if (auto layer = m_makeLayer(plan)) m_layers.push_back({id, std::move(layer)});
    }
    Log::line(QStringLiteral("dim on ") + QString::number(m_layers.size()) + QStringLiteral(" screen(s), ")
              + rawValue(m_mode) + QStringLiteral(", from ") + (m_fromButton ? QStringLiteral("button") : QStringLiteral("keys")));
}

Highlighter::Layer* Highlighter::layerWithId(int id) const
{
    for (const Held& h : m_layers)
        if (h.id == id) return h.layer.get();
    return nullptr;
}

void Highlighter::finish(const std::optional<QRectF>& rect, Layer* layer)
{
    // A selection can be reported both by a layer and by the release of the keys; only the first
    // report counts, and none does after Esc.
    if (m_cancelled || m_finishing) return;
    m_finishing = true;
    if (!rect) {
        Log::line(QStringLiteral("drag too small, cancelled"));
        end();
        return;
    }
    Log::line(QStringLiteral("drag done ") + QString::number(int(rect->width())) + QLatin1Char('x')
              + QString::number(int(rect->height())));
    PasterDelivery::startedAt() = Time::nowMs();
    // Copied because `rect` is a reference that may belong to the layer, which end() drops before
    // the scheduled grab runs.
    const QRectF r = *rect;
    QPointer<Highlighter> self(this);
    const Later::Schedule schedule = m_schedule ? m_schedule : Later::mainQueue();
    if (m_mode == Mode::draw) {
        // Only the layer that was drawn on stays visible, reduced to its ink. m_layers stays
        // filled until the grab ends, which also keeps the keys from starting a new selection
        // meanwhile.
        for (const Held& h : m_layers) {
            if (h.layer.get() == layer) h.layer->setInkOnly();
            else h.layer->orderOut();
        }
        // The outline stays on screen until the grab has ended, so it is in the picture.
        m_pendingCapture = schedule(60, [self, r] {
            if (self) self->capture(r, [self] {
                if (self) self->end();
            });
        });
        return;
    }
    // Area mode needs the opposite order: the dim is removed first, and the grab waits 80 ms so
    // the screen can be redrawn without it.
    end();
    m_pendingCapture = schedule(80, [self, r] {
        if (self) self->capture(r, [] {});
    });
}

void Highlighter::cancel()
{
    Log::line(QStringLiteral("highlight cancelled with Esc"));
    // Set before end() and kept for a second, so finish() ignores a late report and eventFilter()
    // still holds back the same Esc. A new begin() clears it sooner.
    m_cancelled = true;
    end();
    QPointer<Highlighter> self(this);
    const Later::Schedule schedule = m_schedule ? m_schedule : Later::mainQueue();
    m_uncancel = schedule(1000, [self] {
        if (self) self->m_cancelled = false;
    });
}

void Highlighter::end()
{
    // With no layers there is nothing to end, so repeated calls do no harm and log nothing.
    if (m_layers.empty()) return;
    Log::line(QStringLiteral("dim off (dragging=") + yesNo(m_dragging) + QLatin1Char(')'));
    for (Held& h : m_layers) h.layer->orderOut();
    m_layers.clear();
    m_dragging = false;
    m_fromButton = false;
}

// `captured` runs once the grab has ended, even with a failing exit code, but not if it never
// started. Those early failures call end() themselves in draw mode, or the outline would stay on
// screen.
void Highlighter::capture(const QRectF& rect, std::function<void()> captured)
{
    const QList<QRect> all = screens();
    const QRect first = all.isEmpty() ? QRect() : all.first();
    const QString file = QDir::tempPath() + QStringLiteral("/vesk-") + QUuid::createUuid().toString(QUuid::WithoutBraces)
                         + QStringLiteral(".png");
    const bool made = createPrivate(file);
    const qint64 started = Time::nowMs();
    // Kept as it is now, because the setting may change while the grab is running.
    const Mode mode = m_mode;
    QPointer<Highlighter> self(this);
    if (!made) {
        Log::line(QStringLiteral("screencapture failed to start: cannot create ") + file);
        if (mode == Mode::draw) end();
        return;
    }
    ScreenGrab::shared().grab(desktopRect(rect, first), file, [self, file, started, mode, rect, captured](const ScreenGrab::Result& result) {
        if (!result.started) {
            Log::line(QStringLiteral("screencapture failed to start: ") + result.error);
            if (self && mode == Mode::draw) self->end();
            QFile::remove(file);
            return;
        }
        if (captured) captured();
        const Files::Read<QByteArray> read = Files::contents(file);
        // A file that cannot be read counts as empty: it is logged as bytes=0 and not delivered.
        const QByteArray png = read.hasValue() ? read.value() : QByteArray();
        // Gone before the line is written: whoever reads the log finds no picture left behind.
        QFile::remove(file);
        Log::line(QStringLiteral("screencapture exit=") + QString::number(result.exitCode) + QStringLiteral(" bytes=")
                  + QString::number(png.size()) + QStringLiteral(" in ") + QString::number(Time::nowMs() - started)
                  + QStringLiteral("ms"));
        // Only delivery needs the Highlighter; reading and removing the file above happen even if
        // it has been destroyed during the grab.
        if (!png.isEmpty() && self) self->route(png, rect);
    });
}

void Highlighter::route(const QByteArray& png, const QRectF& rect)
{
    const bool enhance = m_enhanceVisible && m_enhanceVisible();
    const Defaults& d = Defaults::shared();
    // The switches are read from Defaults at delivery, so a change made during the selection still
    // decides where the picture goes.
    switch (routeFor(enhance, d.get(circleAskKey), d.get(ClaudeAppSettings::askAfterCapture))) {
    case Route::enhance:
        if (m_enhanceAttach) m_enhanceAttach(png);
        break;
    case Route::ask: AskPanel::show(png, rect); break;
    case Route::paste: PasterPictures::pasteImageIntoClaude(png); break;
    }
}

void Highlighter::tellNeed()
{
    const QString app = AppName::shown();
    Alerts::Alert alert;
    alert.message = QStringLiteral("Screenshots need Screen Recording");
    alert.informative = QStringLiteral("Turn on ") + app
                        + QStringLiteral(" in the desktop's settings → Privacy → Screen Recording; screen capture needs an X11 session. You may need to quit and reopen ")
                        + app + QStringLiteral(" after.");
    alert.buttons = {QStringLiteral("Open Desktop Settings"), QStringLiteral("Not Now")};
    // Result 0 matches the first button in the list above, so the order of the buttons must stay.
    if (Alerts::shared().show(alert) == 0) Permissions::shared().fix();
}

QList<QRect> Highlighter::screens()
{
    const Highlighter* self = Owner::current().find<Highlighter>();
    if (self && self->m_screensForTesting) return *self->m_screensForTesting;
    QList<QRect> out;
    // Without a GUI application there are no screens to ask; the empty list makes begin() create
    // no layers.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return out;
    for (const QScreen* s : QGuiApplication::screens()) out << s->geometry();
    return out;
}

// Converts to coordinates that start at the first screen's bottom edge and grow upwards. With a
// first screen of 1920x1080 at 0,0, a 1280x720 screen at 1920,0 gets y = 1080 - 720 = 360.
QRectF Highlighter::toDesign(const QRect& screen, const QRect& first)
{
    const int bottom = first.y() + first.height();
    return QRectF(screen.x(), bottom - (screen.y() + screen.height()), screen.width(), screen.height());
}

// Flips back to a y counted from the top and writes "x,y,width,height". On a first screen 1080
// high, the rectangle 100,200 of 300x400 gives 1080 - 600 = 480, so "100,480,300,400". Fractions
// are cut off, not rounded.
QString Highlighter::region(const QRectF& rect, const QRect& first)
{
    const double h = first.isNull() ? 0 : first.height();
    return QString::number(int(rect.x())) + QLatin1Char(',') + QString::number(int(h - (rect.y() + rect.height())))
           + QLatin1Char(',') + QString::number(int(rect.width())) + QLatin1Char(',') + QString::number(int(rect.height()));
}

// Undoes toDesign(): the same flip as region(), plus the first screen's own y, which matters when
// that screen does not start at 0. If it starts at 100, a full-height rectangle at y 0 maps back
// to 100.
QRect Highlighter::desktopRect(const QRectF& rect, const QRect& first)
{
    const double h = first.isNull() ? 0 : first.height();
    return QRect(int(rect.x()), first.y() + int(h - (rect.y() + rect.height())), int(rect.width()), int(rect.height()));
}

// Either function may be empty; route() tests each before calling it.
void Highlighter::setEnhance(std::function<bool()> visible, std::function<void(const QByteArray&)> attach)
{
    m_enhanceVisible = std::move(visible);
    m_enhanceAttach = std::move(attach);
}

// An empty schedule restores the default, as finish() and cancel() then use Later::mainQueue().
void Highlighter::setSchedule(Later::Schedule schedule) { m_schedule = std::move(schedule); }

void Highlighter::setScreensForTesting(const QList<QRect>& screens) { m_screensForTesting = screens; }
