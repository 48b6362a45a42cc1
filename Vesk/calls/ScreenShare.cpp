/*
 * Keeps a thumbnail of the shared window or display up to date and takes single snapshots on
 * request. Captures block, so they run on the global thread pool and post their result back to the
 * main thread, where the members are read and changed. start and stop move m_generation on, and
 * refresh compares it to tell a capture of the present share from an old one. The list of windows
 * to choose from is filtered separately, without touching that state.
 */
#include "calls/ScreenShare.h"

#include "base/Log.h"
#include "base/Owner.h"
#include "calls/CallCamera.h"
#include "platform/ScreenGrab.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThreadPool>

namespace {

// Blocks for the capture, so call it from a pool thread. A failed capture and an unreadable
// picture both give nothing.
std::optional<QImage> grab(const ScreenShare::Target& target, int limitMs)
{
    const auto png = ScreenGrab::shared().capture(target.window, limitMs);
    if (!png) return std::nullopt;
    QImage image;
    if (!image.loadFromData(*png, "PNG")) return std::nullopt;
    return image;
}

}  // namespace

ScreenShare& ScreenShare::shared()
{
    return Owner::current().get<ScreenShare>([] { return new ScreenShare(Later::mainQueue()); });
}

ScreenShare::ScreenShare(Later::Schedule schedule, QObject* parent) : QObject(parent), m_schedule(std::move(schedule))
{
}

ScreenShare::~ScreenShare() = default;

// Can be called while a share is running: the old picture is cleared first, so the new target is
// never shown with it, and the first capture starts now instead of after 2 s.
void ScreenShare::start(const Target& target)
{
    ++m_generation;
    m_target = target;
    m_thumbnail.reset();
    m_running = true;
    Q_EMIT changed();
    refresh();
    // Replacing the handle cancels the timer of an earlier target: one timer at a time.
    m_timer = m_schedule(refreshMs, [this] { tick(); });
    Log::line(QStringLiteral("screen share: on"));
}

void ScreenShare::stop()
{
    if (!m_running) return;
    // Makes captures still under way out of date, so none brings a thumbnail back after the share
    // ended.
    ++m_generation;
    m_timer.reset();
    m_running = false;
    m_thumbnail.reset();
    Log::line(QStringLiteral("screen share: off"));
    Q_EMIT changed();
}

void ScreenShare::tick()
{
    m_timer = m_schedule(refreshMs, [this] { tick(); });
    refresh();
}

void ScreenShare::refresh()
{
    // Copied here because the members may change on the main thread while the worker runs.
    const Target target = m_target;
    const quint64 generation = m_generation;
    QPointer<ScreenShare> self = this;
    QThreadPool::globalInstance()->start([self, target, generation] {
        std::optional<QImage> image = grab(target, captureLimitMs);
        // A failed capture leaves the previous thumbnail in place until a later one succeeds.
        if (!image) return;
        // Posted to the application and not to this object, which may be gone by then; self is
        // first looked into on the main thread.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, image = std::move(*image)] {
            // A capture that ends after the share stopped or moved on is dropped.
            if (!self || !self->m_running || self->m_generation != generation) return;
            self->m_thumbnail = image;
            Q_EMIT self->changed();
        }, Qt::QueuedConnection);
    });
}

void ScreenShare::snapshot(int maxWidth, std::function<void(std::optional<QString>)> answer)
{
    // Whichever comes first answers: the capture, or the limit.
    struct Pending {
        std::function<void(std::optional<QString>)> answer;
        std::unique_ptr<QObject> limit;
        void give(std::optional<QString> file)
        {
            limit.reset();
            if (!answer) {
                // If the limit has already answered with nothing, a picture written afterwards has
                // no owner and would stay in the temporary folder.
                if (file) QFile::remove(*file);  // too late: nobody takes it
                return;
            }
            auto a = std::move(answer);
            // Cleared before the call, so a second give finds no answer and the callback runs
            // once.
            answer = nullptr;
            a(std::move(file));
        }
    };
    auto pending = std::make_shared<Pending>();
    pending->answer = std::move(answer);
    pending->limit = m_schedule(captureLimitMs, [pending] { pending->give(std::nullopt); });
    const Target target = m_target;
    QThreadPool::globalInstance()->start([pending, target, maxWidth] {
        const std::optional<QImage> image = grab(target, captureLimitMs);
        std::optional<QString> file;
        if (image) file = CallPictures::write(QStringLiteral("vesk-screen-"), *image, maxWidth);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [pending, file] { pending->give(file); },
                                  Qt::QueuedConnection);
    });
}

// Keeps the incoming order. A window of exactly 200 × 120 stays and one of 199 × 500 goes; an
// ownPid of 0 switches the process check off, leaving the names to decide. An untitled window is
// listed under its owner's name.
QList<ScreenShare::WindowInfo> ScreenShare::shareable(const QList<ForeignWindows::Listed>& all, const QString& ownName,
                                                     qint64 ownPid)
{
    QList<WindowInfo> kept;
    for (const ForeignWindows::Listed& w : all) {
        if (ownPid != 0 && w.pid == ownPid) continue;
        if (w.layer != 0 || w.id == 0 || w.owner.isEmpty()) continue;
        if (w.size.width() < 200 || w.size.height() < 120) continue;
        if (w.owner.startsWith(QLatin1String("Quindle")) || w.owner == QLatin1String("Vesk")) continue;
        if (!ownName.isEmpty() && w.owner == ownName) continue;
        kept << WindowInfo{w.id, w.owner, w.title.isEmpty() ? w.owner : w.title};
    }
    return kept;
}

QList<ScreenShare::WindowInfo> ScreenShare::windows()
{
    return shareable(ForeignWindows::shared().onScreen(), QCoreApplication::applicationName(),
                     QCoreApplication::applicationPid());
}
