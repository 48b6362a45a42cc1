#include "shell/Rendering.h"

#include "shell/RenderScenes.h"
#include "app/Appearance.h"
#include "base/Files.h"
#include "base/Log.h"
#include "ui/Snapshot.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

namespace Rendering {
namespace {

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
    const std::optional<QByteArray> png = Snapshot::picture(std::move(drawn.view), size, scene.settle);
    if (!png) return;
    // The picture goes only into a folder that is there: the writer would make
    // missing folders, and a mistyped path should leave nothing behind.
    if (path.isEmpty() || !QFileInfo(QFileInfo(path).absolutePath()).isDir()) return;
    Files::writeAtomic(path, *png, Files::Public);
}

}  // namespace Rendering
