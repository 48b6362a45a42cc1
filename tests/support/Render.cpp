/*
 * Draws widgets into images without putting a window on the screen, saves such images as PNG files
 * and supplies a dark palette to draw with.
 */
#include "Render.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace Render {

QImage grab(QWidget* widget, QSize size, qreal devicePixelRatio)
{
    // Must be set before show(), which is still needed for the widget to be laid out as if
    // visible.
    widget->setAttribute(Qt::WA_DontShowOnScreen, true);
    if (size.isEmpty()) size = widget->sizeHint().expandedTo(QSize(1, 1));
    widget->resize(size);
    widget->show();
    QApplication::processEvents();
    // A size of 200 x 100 at ratio 2 gives 400 x 200 pixels, while the widget still paints in its
    // own 200 x 100 units.
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    widget->render(&pixmap);
    return pixmap.toImage();
}

QString save(const QImage& image, const QString& name)
{
    // VESK_RENDER_DIR chooses the folder; an existing picture of the same name is overwritten.
    const QString folder = qEnvironmentVariableIsSet("VESK_RENDER_DIR") ? qEnvironmentVariable("VESK_RENDER_DIR")
                                                                        : QDir::tempPath() + QStringLiteral("/vesk-renders");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(40, 40, 40));
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::Text, QColor(235, 235, 235));
    p.setColor(QPalette::Button, QColor(55, 55, 55));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    p.setColor(QPalette::Highlight, QColor(10, 132, 255));
    p.setColor(QPalette::Mid, QColor(80, 80, 80));
    return p;
}

}  // namespace Render
