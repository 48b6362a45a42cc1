#include "shell/Rendering.h"

#include "shell/RenderScenes.h"
#include "app/Appearance.h"
#include "base/Files.h"
#include "base/Log.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QTimer>
#include <QWidget>

namespace Rendering {
namespace {

Settle& settleOverride()
{
    static Settle settle;
    return settle;
}

void settleFor(double seconds)
{
    if (settleOverride()) return settleOverride()(seconds);
    QEventLoop loop;
    QTimer::singleShot(qMax(0, qRound(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

// The whole program takes the appearance, so every view and colour that asks
// the application's palette agrees with the picture's background.
void applyAppearance(Forced appearance)
{
    switch (appearance) {
    case Forced::light: QApplication::setPalette(Appearance::palette(false)); break;
    case Forced::dark: QApplication::setPalette(Appearance::palette(true)); break;
    case Forced::none: Appearance::shared().apply(); break;
    }
}

}  // namespace

Name parse(const QString& name)
{
    Name out;
    if (name.endsWith(QLatin1String("-light"))) out.appearance = Forced::light;
    else if (name.endsWith(QLatin1String("-dark"))) out.appearance = Forced::dark;
    out.base = QString(name).remove(QStringLiteral("-light")).remove(QStringLiteral("-dark"));
    return out;
}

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
    view.release()->show();
    host.show();

    settleFor(settle);

    if (host.layout()) host.layout()->activate();
    const qreal ratio = host.devicePixelRatioF();
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    host.render(&image);

    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty()) return std::nullopt;
    return png;
}

void write(const QString& name, const QString& path)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;  // nothing can draw widgets
    const Name parsed = parse(name);
    applyAppearance(parsed.appearance);

    const RenderScene& scene = RenderScenes::match(parsed.base);
    if (!scene.build) {
        Log::line(scene.title() + QStringLiteral(": not built in"));
        return;
    }
    RenderScene::Drawn drawn = scene.build(parsed.base);
    const QSize size = drawn.size.isEmpty() ? scene.size : drawn.size;
    const std::optional<QByteArray> png = picture(std::move(drawn.view), size, scene.settle);
    if (!png) return;
    // The picture goes only into a folder that is there: the writer would make
    // missing folders, and a mistyped path should leave nothing behind.
    if (path.isEmpty() || !QFileInfo(QFileInfo(path).absolutePath()).isDir()) return;
    Files::writeAtomic(path, *png, Files::Public);
}

void setSettleForTesting(Settle settle)
{
    settleOverride() = std::move(settle);
}

}  // namespace Rendering
