#include "ui/Symbols.h"

#include "base/Files.h"
#include "base/Text.h"
#include "ui/SymbolTable.h"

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
#include <QPixmap>
#include <QSvgRenderer>
#include <QThreadPool>
#include <QtMath>

#include <cmath>
#include <functional>
#include <optional>

namespace Symbols {

// What one name draws from, found once and kept: the themes do not change while we run.
struct Prepared {
    QString name;
    Source source = Source::fallback;
    QString file;                            // the theme icon's file
    std::shared_ptr<QSvgRenderer> renderer;  // that file, parsed; for Source::theme
    QPainterPath shape;                      // for Source::shape
    QString letter;                          // the stand-in mark's letter
};

namespace {

QMutex lock;  // guards the prepared names, the folders, the caches and every SVG renderer

QStringList& themeFoldersOverride()
{
    static QStringList f;
    return f;
}

QHash<QString, std::shared_ptr<const Prepared>>& preparedNames()
{
    static QHash<QString, std::shared_ptr<const Prepared>> found;
    return found;
}

QHash<QString, QStringList>& folderLists()
{
    static QHash<QString, QStringList> lists;
    return lists;
}

QCache<QString, QImage>& imageCache()
{
    static QCache<QString, QImage> c(400);
    return c;
}

// Drawn icon pixmaps; the cost is in KiB.
QCache<QString, QPixmap>& pixmapCache()
{
    static QCache<QString, QPixmap> c(8 * 1024);
    return c;
}

QString colourKey(const QColor& colour)
{
    return QString::number(colour.rgba(), 16);
}

std::optional<QStringList>& rootsFound()
{
    static std::optional<QStringList> roots;
    return roots;
}

// Found once, on the thread that first asks: the toolkit's icon paths are for the main thread.
QStringList iconRoots()
{
    if (!themeFoldersOverride().isEmpty()) return themeFoldersOverride();
    if (rootsFound()) return *rootsFound();
    QStringList roots = QIcon::themeSearchPaths();
    for (const QString& d : qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        roots << d + QStringLiteral("/icons");
    roots << QStringLiteral("/usr/local/share/icons") << QStringLiteral("/usr/share/icons");
    roots.removeDuplicates();
    rootsFound() = roots;
    return roots;
}

// Icon name → SVG file, Adwaita's symbolic icons first, then Breeze's
// monochrome ones. Looked up per name (the table names only a few).
QString findIcon(const QString& icon)
{
    // Each theme's folders listed once: every name looks through the same ones.
    auto contexts = [](const QString& folder) {
        auto it = folderLists().constFind(folder);
        if (it == folderLists().cend())
            it = folderLists().insert(folder, QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name));
        return *it;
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

bool isCharacter(const QString& name);

// The first theme icon of the entry that is there and reads as SVG, parsed; a
// broken file counts as missing, so the shape stands in.
bool themed(const SymbolTable::Entry& entry, Prepared& into)
{
    for (const QString& icon : entry.themeIcons) {
        const QString file = findIcon(icon);
        if (file.isEmpty()) continue;
        const std::optional<QByteArray> svg = Files::read(file);
        if (!svg) continue;
        auto renderer = std::make_shared<QSvgRenderer>(*svg);
        if (!renderer->isValid()) continue;
        // Parsed ahead on another thread: it draws on the main one.
        const QCoreApplication* app = QCoreApplication::instance();
        if (app && renderer->thread() != app->thread()) renderer->moveToThread(app->thread());
        into.source = Source::theme;
        into.file = file;
        into.renderer = std::move(renderer);
        return true;
    }
    return false;
}

std::shared_ptr<const Prepared> preparedLocked(const QString& name)
{
    auto it = preparedNames().constFind(name);
    if (it != preparedNames().cend()) return *it;
    auto made = std::make_shared<Prepared>();
    made->name = name;
    if (const SymbolTable::Entry* e = SymbolTable::entryFor(name)) {
        if (!themed(*e, *made) && e->shape) {
            made->source = Source::shape;
            made->shape = e->shape();
        }
    } else if (isCharacter(name)) {
        made->source = Source::text;
    }
    // A name's letter for the stand-in mark, found now rather than at each paint.
    made->letter = Text::firstCharacter(name).toUpper();
    preparedNames().insert(name, made);
    return made;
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
void paintFallback(QPainter* painter, const QRectF& box, const QString& letter, const QColor& colour)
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

// A themed icon drawn at `pixels` from its parsed file and recoloured: only its coverage is kept.
QImage renderThemed(const Prepared& symbol, const QColor& colour, int pixels)
{
    QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    {
        QMutexLocker l(&lock);  // a renderer draws one picture at a time
        QSvgRenderer& renderer = *symbol.renderer;
        const QSizeF natural = renderer.viewBoxF().size().isEmpty() ? QSizeF(renderer.defaultSize()) : renderer.viewBoxF().size();
        renderer.render(&p, fitted(QRectF(QPointF(), natural), QRectF(0, 0, pixels, pixels)));
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(img.rect(), colour);
    return img;
}

// The same, kept in the shared cache: for names painted without a holder.
QImage themedImage(const Prepared& symbol, const QColor& colour, int pixels)
{
    const QString key = symbol.name + QLatin1Char('|') + colourKey(colour) + QLatin1Char('|') + QString::number(pixels);
    {
        QMutexLocker l(&lock);
        if (const QImage* cached = imageCache().object(key)) return *cached;
    }
    const QImage img = renderThemed(symbol, colour, pixels);
    QMutexLocker l(&lock);
    imageCache().insert(key, new QImage(img));
    return img;
}

void paintPrepared(QPainter* painter, const QRectF& box, const Prepared& symbol, const QColor& colour, Kept* kept)
{
    switch (symbol.source) {
    case Source::theme: {
        const qreal side = qMin(box.width(), box.height());
        // Pixels per point where the painter lands, rendered into it or redirected (a widget
        // drawn into a hi-dpi picture reports ratio 1 but a scaled device transform).
        const QTransform device = painter->deviceTransform();
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const qreal zoom = qMax(std::hypot(device.m11(), device.m12()), ratio);
        const int pixels = qMax(1, qCeil(side * zoom));
        QImage img;
        if (!kept) {
            img = themedImage(symbol, colour, pixels);
        } else {
            if (kept->image.isNull() || kept->pixels != pixels || kept->colour != colour.rgba()) {
                kept->image = renderThemed(symbol, colour, pixels);
                kept->pixels = pixels;
                kept->colour = colour.rgba();
            }
            img = kept->image;
        }
        const QRectF square(box.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(square, img);
        painter->restore();
        return;
    }
    case Source::shape:
        paintShape(painter, box, symbol.shape, colour);
        return;
    case Source::text:
        paintText(painter, box, symbol.name, colour, 0.82);
        return;
    case Source::fallback:
        paintFallback(painter, box, symbol.letter, colour);
        return;
    }
}

// Finds what its name draws from when it is made; each pixmap it is asked for
// is drawn once per name, colour, size, pixel ratio and mode, then kept.
class SymbolEngine : public QIconEngine {
public:
    SymbolEngine(const QString& name, const QColor& colour, int size)
        : m_name(name), m_colour(colour), m_size(size), m_prepared(prepared(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // `size` is in device pixels here; the picture is drawn in points at `scale`.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        if (scale <= 0) scale = 1;
        const QSize pixels = size.expandedTo(QSize(1, 1));
        QColor c = m_colour;
        if (mode == QIcon::Disabled) c.setAlphaF(c.alphaF() * 0.4f);
        const QString key = m_name + QLatin1Char('|') + colourKey(c) + QLatin1Char('|') + QString::number(pixels.width())
            + QLatin1Char('x') + QString::number(pixels.height()) + QLatin1Char('@') + QString::number(scale);
        {
            QMutexLocker l(&lock);
            if (const QPixmap* cached = pixmapCache().object(key)) return *cached;
        }
        QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        img.setDevicePixelRatio(scale);
        {
            QPainter p(&img);
            paintPrepared(&p, QRectF(0, 0, img.width() / scale, img.height() / scale), *m_prepared, c, nullptr);
        }
        const QPixmap drawn = QPixmap::fromImage(img);
        QMutexLocker l(&lock);
        pixmapCache().insert(key, new QPixmap(drawn), qMax<qsizetype>(1, img.sizeInBytes() / 1024));
        return drawn;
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
    std::shared_ptr<const Prepared> m_prepared;
};

}  // namespace

std::shared_ptr<const Prepared> prepared(const QString& name)
{
    QMutexLocker l(&lock);
    return preparedLocked(name);
}

Source sourceOf(const QString& name)
{
    return prepared(name)->source;
}

QString themeFile(const QString& name)
{
    return prepared(name)->file;
}

QStringList names()
{
    QStringList out;
    for (const SymbolTable::Entry& e : SymbolTable::table()) out << QString::fromLatin1(e.name);
    return out;
}

void prepare(const QString& name)
{
    prepared(name);
}

bool isPrepared(const QString& name)
{
    QMutexLocker l(&lock);
    return preparedNames().contains(name);
}

void prepareAhead(const QStringList& names)
{
    {
        QMutexLocker l(&lock);
        iconRoots();
    }
    QThreadPool::globalInstance()->start([names] {
        for (const QString& name : names) prepare(name);
    });
}

void paint(QPainter* painter, const QRectF& box, const QString& name, const QColor& colour)
{
    if (!painter || box.isEmpty()) return;
    paintPrepared(painter, box, *prepared(name), colour, nullptr);
}

void paint(QPainter* painter, const QRectF& box, const Prepared& symbol, const QColor& colour, Kept& kept)
{
    if (!painter || box.isEmpty()) return;
    paintPrepared(painter, box, symbol, colour, &kept);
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
    rootsFound().reset();
    preparedNames().clear();
    folderLists().clear();
    imageCache().clear();
    pixmapCache().clear();
}

}  // namespace Symbols
