#pragma once
#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

// The screen as the guide sees it: this program's windows, the screens, another
// app's window title, and a picture of a region. Main thread only.
namespace GuideScreen {

// The frames of this program's visible windows.
QList<QRectF> ourFrames();
// The union of all screens; the null rectangle without screens.
QRectF shownArea();
// The screen holding the rectangle's centre, else the main screen; the
// rectangle itself without screens.
QRectF screenRect(const QRectF& around);
// The same over a list of screens, `main` the main one's index.
QRectF screenRect(const QRectF& around, const QList<QRectF>& screens, qsizetype main);
// The title of the app's main window, or nothing.
std::optional<QString> windowTitle(qint64 pid);

// A PNG of the region (points, cut toward zero) through a private temporary
// file "vesk-guide-<UUID>.png", deleted once read; nothing when it failed.
void capture(const QRectF& region, std::function<void(const std::optional<QByteArray>&)> done);
// The region as the grab takes it: whole points, cut toward zero.
QRect wholePoints(const QRectF& region);

}  // namespace GuideScreen
