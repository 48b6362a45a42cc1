/*
 * Turns a widget into PNG bytes without showing it on screen. picture() puts the view in a hidden
 * host window, lets time pass through settleFor(), then renders the host into an image and encodes
 * it. An absent view, an empty size or a failed image or encoding gives nullopt.
 */
#include "ui/Snapshot.h"

#include "platform/Png.h"

#include <QEventLoop>
#include <QImage>
#include <QLayout>
#include <QTimer>
#include <QWidget>

namespace Snapshot {
namespace {

Settle& settleOverride()
{
    static Settle settle;
    return settle;
}

void settleFor(double seconds)
{
    // A set override replaces the wait altogether.
    if (settleOverride()) return settleOverride()(seconds);
    QEventLoop loop;
    QTimer::singleShot(qMax(0, qRound(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

std::optional<QByteArray> picture(std::unique_ptr<QWidget> view, QSize size, double settle)
{
    if (!view || size.isEmpty()) return std::nullopt;
    // A window that is laid out and turns with the event loop but never
    // reaches the screen.
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    host.setAttribute(Qt::WA_QuitOnClose, false);
    host.setBackgroundRole(QPalette::Window);
    host.setAutoFillBackground(true);
    host.setFixedSize(size);
    view->setParent(&host);
    view->setGeometry(QRect(QPoint(0, 0), size));
    // The host owns the view from here and deletes it on return; release() keeps the unique_ptr
    // from deleting it too.
    view.release()->show();
    host.show();

    settleFor(settle);

    if (host.layout()) host.layout()->activate();
    const qreal ratio = host.devicePixelRatioF();
    // In device pixels: 400 by 300 at ratio 2 makes 800 by 600.
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    host.render(&image);

    QByteArray png = Png::encode(image);
    if (png.isEmpty()) return std::nullopt;
    return png;
}

void setSettleForTesting(Settle settle)
{
    settleOverride() = std::move(settle);
}

}  // namespace Snapshot
