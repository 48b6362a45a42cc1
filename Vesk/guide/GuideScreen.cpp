/*
 * Answers questions about windows and screens from Qt's current lists and takes pictures by way of
 * a temporary file. The frames are read afresh on each call, so nothing here goes stale when a
 * screen is plugged in or a window moves. The choice of a screen is split in two: one overload
 * gathers the screens, the other decides from a plain list and needs no display.
 */
#include "guide/GuideScreen.h"

#include "base/Files.h"
#include "guide/GuideTexts.h"
#include "platform/ForeignWindows.h"
#include "platform/ScreenGrab.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QUuid>
#include <QWindow>

#include <fcntl.h>
#include <unistd.h>

namespace GuideScreen {

namespace {

QRectF pointsOf(const QRect& r)
{
    return QRectF(r.x(), r.y(), r.width(), r.height());
}

// Made empty and private before the grabbing program writes into it.
bool makePrivate(const QString& path)
{
    // O_CREAT with O_EXCL fails when the name already exists, even as a symbolic link, so the
    // picture never goes into a file somebody else put there.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Files::Private);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

QList<QRectF> ourFrames()
{
    QList<QRectF> frames;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->isVisible()) frames << pointsOf(w->frameGeometry());
    return frames;
}

QRectF shownArea()
{
    QRectF area;
    // Uniting with a null rectangle returns the other one, so the first screen is taken as it is
    // and the empty start does not pull the origin into the area.
    for (const QScreen* s : QGuiApplication::screens()) area = area.united(pointsOf(s->geometry()));
    return area;
}

QRectF screenRect(const QRectF& around)
{
    QList<QRectF> screens;
    qsizetype main = 0;
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* s : QGuiApplication::screens()) {
        // The index is the size before the append, which is where this screen is about to go. It
        // stays 0 when no screen matches the primary one.
        if (s == primary) main = screens.size();
        screens << pointsOf(s->geometry());
    }
    return screenRect(around, screens, main);
}

QRectF screenRect(const QRectF& around, const QList<QRectF>& screens, qsizetype main)
{
    if (screens.isEmpty()) return around;
    const QPointF centre = around.center();
    // contains() counts the edges too, so a centre on the line between two screens belongs to the
    // one listed first.
    for (const QRectF& s : screens)
        if (s.contains(centre)) return s;
    // An index outside the list falls back to the first screen.
    return screens.value(main, screens.first());
}

std::optional<QString> windowTitle(qint64 pid)
{
    const auto window = ForeignWindows::shared().mainWindow(pid);
    if (!window) return std::nullopt;
    return window->title;
}

QRect wholePoints(const QRectF& r)
{
    using GuideTexts::points;
    return QRect(points(r.x()), points(r.y()), points(r.width()), points(r.height()));
}

void capture(const QRectF& region, std::function<void(const std::optional<QByteArray>&)> done)
{
    const QString file = QDir::tempPath() + QStringLiteral("/vesk-guide-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    // On this path `done` runs before capture() returns, so a caller must be ready for its
    // callback at once.
    if (!makePrivate(file)) {
        done(std::nullopt);
        return;
    }
    ScreenGrab::shared().grab(wholePoints(region), file, [file, done](const ScreenGrab::Result& result) {
        std::optional<QByteArray> bytes;
        if (result.started) {
            const auto read = Files::read(file);
            // The file was created empty, so an empty one means that no picture was written, and
            // it counts as a failure.
            if (read && !read->isEmpty()) bytes = *read;
        }
        // Removed on success and failure alike, and before `done` runs, so the callback can't
        // leave the file behind.
        QFile::remove(file);
        done(bytes);
    });
}

}  // namespace GuideScreen
