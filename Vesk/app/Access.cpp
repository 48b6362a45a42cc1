#include "app/Access.h"

#include "platform/PermissionProbe.h"

#include <QCoreApplication>
#include <QVariant>
#include <QList>
#include <QTimer>

namespace Access {
namespace {

QList<std::function<void()>>& pending()
{
    static QList<std::function<void()>> list;
    return list;
}

QTimer*& timer()
{
    static QTimer* t = nullptr;
    return t;
}

constexpr int pollMs = 2000;
// Marks a probe whose changes already reach tick().
constexpr const char* kHeard = "vesk-access-heard";

}  // namespace

void whenTrusted(std::function<void()> work)
{
    if (PermissionProbe::shared().accessibility()) {
        work();
        return;
    }
    pending().append(std::move(work));
    PermissionProbe& probe = PermissionProbe::shared();
    if (probe.announcesChanges()) {
        // Heard when the desktop tells of the grant: nothing runs in between. Once
        // per probe; the connection goes with it.
        if (!probe.property(kHeard).toBool()) {
            probe.setProperty(kHeard, true);
            QObject::connect(&probe, &PermissionProbe::changed, &probe, &Access::tick);
        }
        return;
    }
    if (timer()) return;
    timer() = new QTimer(QCoreApplication::instance());
    timer()->setInterval(pollMs);
    QObject::connect(timer(), &QTimer::timeout, timer(), &Access::tick);
    timer()->start();
}

void tick()
{
    if (pending().isEmpty() && !timer()) return;
    if (!PermissionProbe::shared().accessibility()) return;
    if (QTimer* t = std::exchange(timer(), nullptr)) {
        t->stop();
        t->deleteLater();
    }
    // Work queued while these run waits for the next grant check, not this list.
    const auto ready = std::exchange(pending(), {});
    for (const auto& work : ready) work();
}

QString label()
{
    // Linux desktops have kept this name; the macOS 27 renaming has no counterpart here.
    return QStringLiteral("Accessibility");
}

QTimer* trustTimer()
{
    return timer();
}

int pendingCount()
{
    return int(pending().size());
}

}  // namespace Access
