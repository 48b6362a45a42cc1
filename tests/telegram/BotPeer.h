#pragma once
#include "base/Files.h"
#include "base/Owner.h"
#include "support/ClockTimers.h"
#include "support/FakeClock.h"
#include "support/FakeKeepAwake.h"
#include "support/LoopbackHttp.h"
#include "support/ScopedEnv.h"
#include "telegram/Bridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <memory>
#include <utility>

// A bridge talking to a fake Bot API on 127.0.0.1, on the fake clock.
class BotPeer {
public:
    BotPeer()
    {
        // Nothing scripted is held: the long poll waits as the real one does.
        peer.answer("/", std::nullopt);
    }
    ~BotPeer() { finish(); }

    static void writeSettings(const QByteArray& json)
    {
        QDir().mkpath(QFileInfo(Telegram::Bridge::file()).absolutePath());
        Files::writeAtomic(Telegram::Bridge::file(), json);
    }

    Telegram::Bridge& bridge()
    {
        if (!m_bridge) {
            m_bridge = std::make_unique<Telegram::Bridge>();
            m_bridge->setScheduleForTesting(schedule());
        }
        return *m_bridge;
    }

    // The fake clock's timers, telling apart the bounds of requests under way.
    ClockTimers::Schedule schedule()
    {
        return [this, inner = timers.schedule()](int ms, std::function<void()> then) {
            if (ms != Telegram::BotApi::requestMs && ms != Telegram::BotApi::fileMs) return inner(ms, std::move(then));
            auto fired = std::make_shared<bool>(false);
            auto handle = inner(ms, [fired, then = std::move(then)] {
                *fired = true;
                then();
            });
            m_bounds.append({QPointer<QObject>(handle.get()), fired});
            return handle;
        };
    }
    // Timers set and due, but for the bounds of requests under way: the watchdog and the pauses.
    int pending() const
    {
        int bounds = 0;
        for (const auto& [handle, fired] : m_bounds)
            if (handle && !*fired) ++bounds;
        return timers.pending() - bounds;
    }

    static LoopbackHttp::Reply ok(const QJsonValue& result)
    {
        return {200, QJsonDocument(QJsonObject{{"ok", true}, {"result", result}}).toJson(QJsonDocument::Compact)};
    }
    static QJsonObject body(const LoopbackHttp::Request& r) { return QJsonDocument::fromJson(r.body).object(); }

    // Runs the event loop until `done()` holds, at most a few seconds.
    template <class F>
    bool until(F done)
    {
        for (int i = 0; i < 400 && !done(); ++i) peer.waitForRequests(peer.requests.size() + 1, 10);
        return done();
    }

    // Ends the bridge and lets its cancelled flows run out.
    void finish()
    {
        m_bridge.reset();
        peer.releaseHeld();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    Owner owner;
    FakeKeepAwake keepAwake;
    LoopbackHttp peer;
    ScopedEnv api{"VESK_TELEGRAM_API", peer.base().toUtf8()};
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    ClockTimers timers{clock};

private:
    std::unique_ptr<Telegram::Bridge> m_bridge;
    QList<std::pair<QPointer<QObject>, std::shared_ptr<bool>>> m_bounds;
};
