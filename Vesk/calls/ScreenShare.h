#pragma once
#include "base/Later.h"
#include "platform/ForeignWindows.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// What a call shares of the screen: one window of another application or the
// whole display, with a thumbnail for the call bar refreshed every 2 s while it
// is on. Captures run off the main thread; their pictures come back to it, and
// one that arrives after the share ended (or moved on) is dropped. Main thread.
class ScreenShare : public QObject {
    Q_OBJECT
public:
    static constexpr int refreshMs = 2000;
    static constexpr int captureLimitMs = 10 * 1000;  // a capture that takes longer counts as absent

    struct Target {
        std::optional<quint32> window;  // none: the display
        QString title;
        static Target display() { return {}; }
        static Target of(quint32 id, const QString& title) { return {id, title}; }
        bool isDisplay() const { return !window.has_value(); }
        // As the call's texts name it: the window's title, or "Entire screen".
        QString name() const { return isDisplay() ? QStringLiteral("Entire screen") : title; }
        bool operator==(const Target&) const = default;
    };
    struct WindowInfo {
        quint32 id = 0;
        QString app;
        QString title;
        bool operator==(const WindowInfo&) const = default;
    };

    static ScreenShare& shared();
    explicit ScreenShare(Later::Schedule schedule, QObject* parent = nullptr);
    ~ScreenShare() override;

    void start(const Target& target);
    void stop();
    bool running() const { return m_running; }
    const Target& target() const { return m_target; }
    const std::optional<QImage>& thumbnail() const { return m_thumbnail; }

    // A fresh capture of the target, at most `maxWidth` wide, written 0600 to the
    // temporary folder; answered on the main thread, with nothing when the capture
    // failed or did not end within the limit.
    void snapshot(int maxWidth, std::function<void(std::optional<QString>)> answer);

    // The windows that can be shared now, front to back.
    static QList<WindowInfo> windows();
    // The list's rule: ordinary windows of at least 200 × 120 that are not ours
    // (by our names, or by our process when the window names it).
    static QList<WindowInfo> shareable(const QList<ForeignWindows::Listed>& all, const QString& ownName,
                                       qint64 ownPid = 0);

Q_SIGNALS:
    void changed();

private:
    void refresh();
    void tick();

    Later::Schedule m_schedule;
    bool m_running = false;
    Target m_target;
    std::optional<QImage> m_thumbnail;
    std::unique_ptr<QObject> m_timer;  // the one refresh timer while sharing
    quint64 m_generation = 0;          // moves on at every start and stop
};
