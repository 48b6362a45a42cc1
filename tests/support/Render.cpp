#include "Render.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace Render {

QImage grab(QWidget* widget, QSize size, qreal devicePixelRatio)
{
    widget->setAttribute(Qt::WA_DontShowOnScreen, true);
    if (size.isEmpty()) size = widget->sizeHint().expandedTo(QSize(1, 1));
    widget->resize(size);
    widget->show();
    QApplication::processEvents();
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    widget->render(&pixmap);
    return pixmap.toImage();
}

QString save(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariableIsSet("VESK_RENDER_DIR") ? qEnvironmentVariable("VESK_RENDER_DIR")
                                                                        : QDir::tempPath() + QStringLiteral("/vesk-renders");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

}  // namespace Render
