#include "ui/Symbols.h"

#include "app/Shapes.h"

#include "base/Text.h"

#include <QCache>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QSvgRenderer>
#include <QtMath>

#include <cmath>
#include <functional>
#include <optional>

namespace Symbols {
namespace {

// Shapes are drawn in a 24-unit square; painting scales their bounds to fit.
using Shape = QPainterPath (*)();

QPainterPath stroked(const QPainterPath& line, qreal width, Qt::PenCapStyle cap = Qt::RoundCap)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(cap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(line);
}

QPainterPath circle(qreal cx, qreal cy, qreal r)
{
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), r, r);
    return p;
}

QPainterPath sparklesShape()
{
    QPainterPath p;
    p.addPath(Shapes::sparkle(9.5, 14.5, 8.5));
    p.addPath(Shapes::sparkle(18.5, 5.5, 4.5));
    p.addPath(Shapes::sparkle(19.5, 18.5, 3.2));
    p.setFillRule(Qt::WindingFill);
    return p;
}

QPainterPath leafShape()
{
    QPainterPath leaf;
    leaf.moveTo(3.5, 20.5);
    leaf.cubicTo(2.5, 10.5, 9.5, 3.0, 21.0, 3.0);
    leaf.cubicTo(21.5, 14.5, 14.0, 21.5, 3.5, 20.5);
    leaf.closeSubpath();
    QPainterPath vein;
    vein.moveTo(5.0, 19.0);
    vein.quadTo(10.5, 11.5, 17.0, 7.0);
    return leaf.subtracted(stroked(vein, 1.6));
}

QPainterPath moonStarsShape()
{
    return circle(10.0, 14.0, 8.5).subtracted(circle(15.0, 9.5, 7.0)).united(Shapes::sparkle(18.5, 4.5, 3.6)).united(Shapes::sparkle(21.0, 12.5, 2.4));
}

QPainterPath starShape()
{
    return Shapes::star(QPointF(12, 12.8), 11.0, 4.6);
}

QPainterPath personShape()
{
    QPainterPath p = circle(12, 7, 4.6);
    QPainterPath body;
    body.moveTo(3, 21.5);
    body.cubicTo(3, 15.5, 7, 13, 12, 13);
    body.cubicTo(17, 13, 21, 15.5, 21, 21.5);
    body.closeSubpath();
    return p.united(body);
}

QPainterPath personCircleShape()
{
    const QPainterPath inner = circle(12, 12, 9.4);
    QPainterPath p = circle(12, 12, 11).subtracted(inner).united(circle(12, 9.2, 3.7));
    QPainterPath body;
    body.moveTo(4.5, 22);
    body.cubicTo(5.5, 16.5, 8.5, 14.5, 12, 14.5);
    body.cubicTo(15.5, 14.5, 18.5, 16.5, 19.5, 22);
    body.closeSubpath();
    return p.united(body.intersected(inner));
}

QPainterPath newspaperShape()
{
    QPainterPath p;
    p.addRoundedRect(QRectF(2.5, 3.5, 19, 17), 2.2, 2.2);
    QPainterPath holes;
    holes.addRect(QRectF(5, 6.5, 6, 5));
    for (qreal y : {7.0, 10.0})
        holes.addRect(QRectF(12.5, y, 6.5, 1.5));
    for (qreal y : {13.5, 16.5})
        holes.addRect(QRectF(5, y, 14, 1.5));
    return p.subtracted(holes);
}

QPainterPath speakerShape()
{
    QPainterPath p;
    p.moveTo(2, 9);
    p.lineTo(6, 9);
    p.lineTo(11, 4.5);
    p.lineTo(11, 19.5);
    p.lineTo(6, 15);
    p.lineTo(2, 15);
    p.closeSubpath();
    for (qreal r : {4.0, 8.0}) {
        QPainterPath arc;
        arc.arcMoveTo(QRectF(12 - r, 12 - r, 2 * r, 2 * r), 45);
        arc.arcTo(QRectF(12 - r, 12 - r, 2 * r, 2 * r), 45, -90);
        p.addPath(stroked(arc, 1.8));
    }
    p.setFillRule(Qt::WindingFill);
    return p;
}

// A diagonal arrow from `from` to `tip` with a corner-shaped head.
QPainterPath arrow(QPointF from, QPointF tip, QPointF headA, QPointF headB)
{
    QPainterPath line;
    line.moveTo(from);
    line.lineTo(tip);
    line.moveTo(headA);
    line.lineTo(tip);
    line.lineTo(headB);
    return stroked(line, 2.0);
}

QPainterPath expandShape()  // arrows out to the lower-left and upper-right corners
{
    QPainterPath p = arrow({10, 14}, {3, 21}, {3, 14.5}, {9.5, 21});
    p.addPath(arrow({14, 10}, {21, 3}, {14.5, 3}, {21, 9.5}));
    return p;
}

QPainterPath shrinkShape()  // arrows in from the lower-left and upper-right corners
{
    QPainterPath p = arrow({3, 21}, {10.5, 13.5}, {4, 13.5}, {10.5, 20});
    p.addPath(arrow({21, 3}, {13.5, 10.5}, {13.5, 4}, {20, 10.5}));
    return p;
}

struct Entry {
    const char* name;
    QStringList themeIcons;  // first one found wins
    Shape shape;             // drawn when no theme icon is found (or none is named)
};

// The one table of symbol names. Add a name here with the theme icons that
// look like it and, where the themes have nothing fitting, a shape.
const QList<Entry>& table()
{
    static const QList<Entry> t{
        {"sparkles", {}, sparklesShape},
        {"leaf.fill", {}, leafShape},
        {"star.fill", {QStringLiteral("starred-symbolic")}, starShape},
        {"moon.stars.fill", {}, moonStarsShape},
        {"person.fill", {QStringLiteral("avatar-default-symbolic")}, personShape},
        {"person.crop.circle", {}, personCircleShape},
        {"newspaper", {}, newspaperShape},
        {"speaker.wave.2.fill", {QStringLiteral("audio-volume-high-symbolic")}, speakerShape},
        {"arrow.down.left.and.arrow.up.right", {}, expandShape},
        {"arrow.up.right.and.arrow.down.left", {}, shrinkShape},
    };
    return t;
}

const Entry* entryFor(const QString& name)
{
    for (const Entry& e : table())
        if (name == QLatin1String(e.name)) return &e;
    return nullptr;
}

QMutex lock;  // guards the found icons, the folders and the image cache

QStringList& themeFoldersOverride()
{
    static QStringList f;
    return f;
}

QHash<QString, QString>& foundIcons()  // icon name → file, empty when the themes lack it
{
    static QHash<QString, QString> found;
    return found;
}

QCache<QString, QImage>& imageCache()
{
    static QCache<QString, QImage> c(400);
    return c;
}

QStringList iconRoots()
{
    if (!themeFoldersOverride().isEmpty()) return themeFoldersOverride();
    QStringList roots = QIcon::themeSearchPaths();
    for (const QString& d : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        roots << d + QStringLiteral("/icons");
    roots << QStringLiteral("/usr/local/share/icons") << QStringLiteral("/usr/share/icons");
    roots.removeDuplicates();
    return roots;
}

// Icon name → SVG file, Adwaita's symbolic icons first, then Breeze's
// monochrome ones. Looked up per name on first use (the table names only a
// few) and kept: the themes do not change while we run.
QString findIcon(const QString& icon)
{
    auto contexts = [](const QString& folder) {
        return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    };
    const QString file = icon + QStringLiteral(".svg");
    const QStringList roots = iconRoots();
    for (const QString& root : roots) {
        const QString adwaita = root + QStringLiteral("/Adwaita");
        for (const QString& base : {QStringLiteral("/scalable/"), QStringLiteral("/symbolic/")})
            for (const QString& c : contexts(adwaita + base))
                if (QFileInfo(adwaita + base + c + QLatin1Char('/') + file).isFile()) return adwaita + base + c + QLatin1Char('/') + file;
    }
    for (const QString& root : roots) {
        const QString breeze = root + QStringLiteral("/breeze/");
        for (const QString& size : {QStringLiteral("/symbolic/"), QStringLiteral("/22/"), QStringLiteral("/16/")})
            for (const QString& c : contexts(breeze))
                if (QFileInfo(breeze + c + size + file).isFile()) return breeze + c + size + file;
    }
    return {};
}

QString themeFileLocked(const QString& name)
{
    const Entry* e = entryFor(name);
    if (!e) return {};
    for (const QString& icon : e->themeIcons) {
        auto it = foundIcons().find(icon);
        if (it == foundIcons().end()) it = foundIcons().insert(icon, findIcon(icon));
        if (!it->isEmpty()) return *it;
    }
    return {};
}

// A character given as the name (an emoji, a letter of another script).
bool isCharacter(const QString& name)
{
    return !name.isEmpty() && Text::graphemeCount(name) == 1 && name.at(0).unicode() > 0x7f;
}

QRectF fitted(const QRectF& bounds, const QRectF& box)
{
    if (bounds.isEmpty()) return box;
    const qreal scale = qMin(box.width() / bounds.width(), box.height() / bounds.height());
    const QSizeF size = bounds.size() * scale;
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

void paintShape(QPainter* painter, const QRectF& box, const QPainterPath& shape, const QColor& colour)
{
    const QRectF bounds = shape.boundingRect();
    const QRectF target = fitted(bounds, box);
    const qreal scale = bounds.isEmpty() ? 1 : target.width() / bounds.width();
    QTransform t;
    t.translate(target.x(), target.y());
    t.scale(scale, scale);
    t.translate(-bounds.x(), -bounds.y());
    // Shapes carry their own fill rule: holes made by subtraction depend on it.
    const QPainterPath path = t.map(shape);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPath(path);
    painter->restore();
}

void paintText(QPainter* painter, const QRectF& box, const QString& text, const QColor& colour, qreal fill)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(qMax(1, qRound(box.height() * fill)));
    QFontMetricsF metrics(font);
    const QRectF ink = metrics.boundingRect(text);
    if (ink.width() > box.width() && ink.width() > 0)
        font.setPixelSize(qMax(1, int(font.pixelSize() * box.width() / ink.width())));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(box, Qt::AlignCenter, text);
    painter->restore();
}

// Unknown names: a ring around the name's first letter, so a missing symbol
// still reads as a deliberate mark and hints at what was meant.
void paintFallback(QPainter* painter, const QRectF& box, const QString& name, const QColor& colour)
{
    const qreal side = qMin(box.width(), box.height());
    const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    const qreal pen = qMax(1.0, side * 0.08);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(colour, pen));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(square.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2));
    painter->restore();
    const QString letter = Text::firstCharacter(name).toUpper();
    if (!letter.isEmpty()) {
        QFont font = QGuiApplication::font();
        font.setBold(true);
        painter->save();
        font.setPixelSize(qMax(1, qRound(side * 0.55)));
        painter->setFont(font);
        painter->setPen(colour);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        painter->drawText(square, Qt::AlignCenter, letter);
        painter->restore();
    }
}

// A themed icon rendered at `pixels` and recoloured: only its coverage is kept.
QImage themedImage(const QString& file, const QColor& colour, int pixels)
{
    const QString key = file + QLatin1Char('|') + QString::number(colour.rgba(), 16) + QLatin1Char('|') + QString::number(pixels);
    if (const QImage* cached = imageCache().object(key)) return *cached;
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    if (renderer.isValid()) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        const QSizeF natural = renderer.viewBoxF().size().isEmpty() ? QSizeF(renderer.defaultSize()) : renderer.viewBoxF().size();
        renderer.render(&p, fitted(QRectF(QPointF(), natural), QRectF(0, 0, pixels, pixels)));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), colour);
    }
    imageCache().insert(key, new QImage(img));
    return img;
}

class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(const QString& name, const QColor& colour, int size) : m_name(name), m_colour(colour), m_size(size) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_colour;
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4f);
        Symbols::paint(painter, rect, m_name, c);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` is in device pixels here; the picture is drawn in points at `scale`.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        if (scale <= 0) scale = 1;
        QImage img(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        img.setDevicePixelRatio(scale);
        {
            QPainter p(&img);
            QColor c = m_colour;
            if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4f);
            Symbols::paint(&p, QRectF(0, 0, img.width() / scale, img.height() / scale), m_name, c);
        }
        return QPixmap::fromImage(img);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {QSize(m_size, m_size)}; }
    QIconEngine* clone() const override { return new SymbolEngine(*this); }
    QString key() const override { return QStringLiteral("VeskSymbol"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return false; }

private:
    QString m_name;
    QColor m_colour;
    int m_size;
};

}  // namespace

Source sourceOf(const QString& name)
{
    QMutexLocker l(&lock);
    if (const Entry* e = entryFor(name)) {
        if (!themeFileLocked(name).isEmpty()) return Source::theme;
        return e->shape ? Source::shape : Source::fallback;
    }
    return isCharacter(name) ? Source::text : Source::fallback;
}

QString themeFile(const QString& name)
{
    QMutexLocker l(&lock);
    return themeFileLocked(name);
}

QStringList names()
{
    QStringList out;
    for (const Entry& e : table()) out << QString::fromLatin1(e.name);
    return out;
}

void paint(QPainter* painter, const QRectF& box, const QString& name, const QColor& colour)
{
    if (!painter || box.isEmpty()) return;
    switch (sourceOf(name)) {
    case Source::theme: {
        const qreal side = qMin(box.width(), box.height());
        // Pixels per point where the painter lands, rendered into it or redirected (a widget
        // drawn into a hi-dpi picture reports ratio 1 but a scaled device transform).
        const QTransform device = painter->deviceTransform();
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const qreal zoom = qMax(std::hypot(device.m11(), device.m12()), ratio);
        const int pixels = qMax(1, qCeil(side * zoom));
        QImage img;
        {
            QMutexLocker l(&lock);
            img = themedImage(themeFileLocked(name), colour, pixels);
        }
        const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(square, img);
        painter->restore();
        return;
    }
    case Source::shape:
        paintShape(painter, box, entryFor(name)->shape(), colour);
        return;
    case Source::text:
        paintText(painter, box, name, colour, 0.82);
        return;
    case Source::fallback:
        paintFallback(painter, box, name, colour);
        return;
    }
}

QImage image(const QString& name, const QColor& colour, int pixels)
{
    QImage img(qMax(1, pixels), qMax(1, pixels), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    paint(&p, QRectF(0, 0, img.width(), img.height()), name, colour);
    return img;
}

QIcon icon(const QString& name, const QColor& colour, int size)
{
    return QIcon(new SymbolEngine(name, colour, size));
}

void setThemeFoldersForTesting(const QStringList& folders)
{
    QMutexLocker l(&lock);
    themeFoldersOverride() = folders;
    foundIcons().clear();
    imageCache().clear();
}

}  // namespace Symbols
