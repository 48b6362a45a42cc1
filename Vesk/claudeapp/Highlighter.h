#pragma once
#include "base/Later.h"
#include "platform/InputMonitor.h"
#include "platform/ModifierFlags.h"
#include "platform/SettingKey.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Takes a picture of a region of the screen the user marks, and hands it on: held
// trigger keys (or the dock's tile) dim every screen, the user drags a rectangle
// or draws around something, the region is grabbed and goes to the Enhance
// panel, the ask box or Claude. Main thread only.
//
// Geometry inside is in the design's convention: origin at the bottom left of
// the first screen, y upwards. It is turned into the desktop's top-left
// coordinates once, where the dim layers are placed and where the grab runs.
class Highlighter : public QObject {
    Q_OBJECT
public:
    enum class Mode { area, draw };
    static QList<Mode> allModes() { return {Mode::area, Mode::draw}; }
    static QString rawValue(Mode mode);
    // "draw" is draw; anything else is area.
    static Mode modeFrom(const QString& raw);

    // The key sets the settings offer, in their order.
    static const QList<ModifierFlags::Trigger>& triggers();
    // The keys of the flags as a shortcut writes them; "none" without any of the four.
    static QString describe(quint64 flags);
    // The stored trigger: a value that names none of the four keys (a negative
    // one included) counts as absent.
    static quint64 triggerFrom(qint64 stored);

    // One dim layer over one screen, made by the view side.
    class Layer {
    public:
        virtual ~Layer() = default;
        // The region chosen in it, in screen coordinates; none without one.
        virtual std::optional<QRectF> drawn() const = 0;
        // The dim goes, the outline stays.
        virtual void setInkOnly() = 0;
        virtual void orderOut() = 0;
        // The button came up at this desktop point (top-left convention), whichever
        // window it was delivered to.
        virtual void letGo(QPoint) {}
    };
    struct LayerPlan {
        QRect screen;  // the screen's geometry, top-left convention
        QRectF frame;  // the same screen in the design's convention
        Mode mode = Mode::area;
        QString hint;
        bool holdToFinish = false;
        std::function<void()> onStart;
        std::function<void(const std::optional<QRectF>&)> onDone;
    };
    using LayerMaker = std::function<std::unique_ptr<Layer>(const LayerPlan&)>;

    // Where a picture goes.
    enum class Route { enhance, ask, paste };
    static Route routeFor(bool enhanceVisible, bool circleAsk, bool askAfterCapture);

    static Highlighter& shared();
    explicit Highlighter(QObject* parent = nullptr);
    ~Highlighter() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    bool canCapture() const { return m_canCapture; }
    void setCanCapture(bool can);
    bool askAfterCapture() const { return m_askAfterCapture; }
    void setAskAfterCapture(bool on);
    bool askWithVoice() const { return m_askWithVoice; }
    void setAskWithVoice(bool on);
    quint64 trigger() const { return m_trigger; }
    void setTrigger(quint64 flags);
    bool finishOnKeys() const { return m_finishOnKeys; }
    void setFinishOnKeys(bool on);
    bool monitorsInstalled() const { return m_monitorsInstalled; }
    std::optional<QDateTime> keysSeenAt() const { return m_keysSeenAt; }
    bool dragging() const { return m_dragging; }
    bool fromButton() const { return m_fromButton; }
    void setFromButton(bool on) { m_fromButton = on; }
    int panelCount() const { return int(m_layers.size()); }
    bool cancelled() const { return m_cancelled; }

    QString keysLabel() const;

    // (Re)connects to the key monitor; logs the result.
    void install();
    // Starts a selection on every screen.
    void begin();
    void cancel();
    void end();
    // A region was chosen in `layer` (none: too small).
    void finish(const std::optional<QRectF>& rect, Layer* layer);
    // Grabs the region, then calls `captured` and hands the picture on.
    void capture(const QRectF& rect, std::function<void()> captured);
    void tellNeed();

    // A change of the held modifiers, in the design's bits.
    void flagsChanged(quint64 flags);
    void keyDown(const InputMonitor::KeyDown& key);
    // The left button came up somewhere on the desktop: a drag under way ends
    // there even when the release never reaches the dim layer.
    void leftButtonUp(QPoint position);

    // The picture's way on: Enhance, ask box or paste.
    void route(const QByteArray& png, const QRectF& rect);

    // The screens in the system's order (the first is the one the design measures from).
    static QList<QRect> screens();
    // A screen's geometry in the design's convention.
    static QRectF toDesign(const QRect& screen, const QRect& first);
    // The grab's "x,y,w,h" region, counted from the first screen's top left.
    static QString region(const QRectF& rect, const QRect& first);
    // The same region on the desktop, top-left convention.
    static QRect desktopRect(const QRectF& rect, const QRect& first);

    // The view side makes the dim layers; without it no selection can start.
    void setLayerMaker(LayerMaker maker) { m_makeLayer = std::move(maker); }
    // The Enhance window's entry points, filled by the Enhance panel once it exists.
    void setEnhance(std::function<bool()> visible, std::function<void(const QByteArray&)> attach);
    // Timers of the short waits; empty puts back the main queue's.
    void setSchedule(Later::Schedule schedule);
    void setScreensForTesting(const QList<QRect>& screens);

    static inline const SettingKey<bool> circleAskKey{"labs.circleAsk", false};

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Held {
        int id;
        std::unique_ptr<Layer> layer;
    };
    Layer* layerWithId(int id) const;
    void readSettings();

    bool m_enabled = true;
    Mode m_mode = Mode::area;
    bool m_canCapture = false;
    bool m_askAfterCapture = false;
    bool m_askWithVoice = false;
    quint64 m_trigger = ModifierFlags::control | ModifierFlags::option;
    bool m_finishOnKeys = false;
    std::vector<Held> m_layers;
    bool m_dragging = false;
    bool m_fromButton = false;
    bool m_monitorsInstalled = false;
    std::optional<QDateTime> m_keysSeenAt;
    QList<QMetaObject::Connection> m_monitors;
    bool m_swallowEsc = false;
    bool m_toldNeed = false;
    bool m_cancelled = false;
    bool m_finishing = false;
    int m_nextId = 0;

    LayerMaker m_makeLayer;
    std::function<bool()> m_enhanceVisible;
    std::function<void(const QByteArray&)> m_enhanceAttach;
    Later::Schedule m_schedule;
    std::unique_ptr<QObject> m_uncancel;
    std::unique_ptr<QObject> m_pendingCapture;
    std::optional<QList<QRect>> m_screensForTesting;
};
