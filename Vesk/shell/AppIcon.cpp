#include "shell/AppIcon.h"

#include "base/Files.h"
#include "base/Log.h"
#include "platform/AppInfo.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <memory>

namespace AppIcon {

namespace {

// The shipped SVG drawn at the size asked for, parsed on the first picture and kept with
// each size drawn. Qt's own SVG icons load a plugin and parse the file once to make the
// icon and again for each size; every window made at start asks for four.
class SvgEngine final : public QIconEngine {
public:
    explicit SvgEngine(QByteArray svg) : m_svg(std::move(svg)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty() || !renderer()) return {};
        const quint64 key = (quint64(quint32(size.width())) << 32) | quint32(size.height());
        QPixmap& drawn = m_drawn[key];
        if (drawn.isNull()) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            // Square in its own proportions, centred, as Qt's own SVG icons draw.
            const QSize fitted = m_renderer->defaultSize().scaled(size, Qt::KeepAspectRatio);
            m_renderer->render(&p, QRectF(QPointF((size.width() - fitted.width()) / 2.0, (size.height() - fitted.height()) / 2.0), fitted));
            p.end();
            drawn = QPixmap::fromImage(std::move(image));
        }
        if (mode == QIcon::Normal || !qApp) return drawn;
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        if (!renderer()) return {};
        return m_renderer->defaultSize().scaled(size, Qt::KeepAspectRatio);
    }

    // The sizes a window's icon is sent to the desktop in, as Qt picks for a scalable icon.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {QSize(16, 16), QSize(32, 32), QSize(64, 64), QSize(128, 128)};
    }

    QIconEngine* clone() const override { return new SvgEngine(m_svg); }
    QString key() const override { return QStringLiteral("vesk-app-icon"); }
    bool isNull() override { return !renderer(); }

private:
    QSvgRenderer* renderer()
    {
        if (!m_renderer) {
            m_renderer = std::make_unique<QSvgRenderer>(m_svg);
            if (!m_renderer->isValid()) Log::line(QStringLiteral("app: the icon in the resources folder does not read as SVG"));
        }
        return m_renderer->isValid() ? m_renderer.get() : nullptr;
    }

    QByteArray m_svg;
    std::unique_ptr<QSvgRenderer> m_renderer;
    QHash<quint64, QPixmap> m_drawn;
};

}  // namespace

QString path()
{
    const auto folder = AppInfo::resourcesFolder();
    if (!folder) return {};
    const QString file = *folder + QStringLiteral("/vesk.svg");
    return QFileInfo(file).isFile() ? file : QString();
}

QIcon load()
{
    const QString file = path();
    if (file.isEmpty()) return {};
    std::optional<QByteArray> svg = Files::read(file);
    if (!svg || svg->isEmpty()) return {};
    return QIcon(new SvgEngine(std::move(*svg)));
}

void install()
{
    const QIcon icon = load();
    if (icon.isNull()) Log::line(QStringLiteral("app: no icon in the resources folder; windows show none"));
    QApplication::setWindowIcon(icon);
}

}  // namespace AppIcon
