#include "ui/Symbols.h"

#include "app/Shapes.h"
#include "base/Files.h"
#include "base/Text.h"
#include "ui/SymbolShapes.h"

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

// Painting scales a shape's bounds to fit its box, so each keeps its own units.
using Shape = QPainterPath (*)();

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
        {"sparkles", {}, Shapes::sparkles},
        {"leaf.fill", {}, Shapes::leaf},
        {"star.fill", {QStringLiteral("starred-symbolic")}, Shapes::star},
        {"moon.stars.fill", {}, Shapes::moonStars},
        {"person.fill", {QStringLiteral("avatar-default-symbolic")}, SymbolShapes::person},
        {"person.crop.circle", {}, SymbolShapes::personCircle},
        {"newspaper", {}, SymbolShapes::newspaper},
        // The history window's symbols.
        {"pin", {QStringLiteral("window-pin-symbolic"), QStringLiteral("view-pin-symbolic")}, nullptr},
        {"pin.fill", {QStringLiteral("view-pin-symbolic"), QStringLiteral("window-pin-symbolic")}, nullptr},
        {"pin.slash", {QStringLiteral("window-unpin-symbolic")}, nullptr},
        {"text.bubble.fill", {QStringLiteral("chat-message-new-symbolic"), QStringLiteral("mail-unread-symbolic")}, nullptr},
        {"doc.text.fill", {QStringLiteral("text-x-generic-symbolic"), QStringLiteral("document-new-symbolic")}, nullptr},
        {"folder", {QStringLiteral("folder-symbolic")}, nullptr},
        {"folder.badge.plus", {QStringLiteral("folder-new-symbolic")}, nullptr},
        {"line.3.horizontal.decrease.circle", {QStringLiteral("filter-symbolic"), QStringLiteral("view-sort-descending-symbolic")}, nullptr},
        {"line.3.horizontal.decrease.circle.fill", {QStringLiteral("filter-symbolic"), QStringLiteral("view-sort-descending-symbolic")}, nullptr},
        {"person.2", {QStringLiteral("system-users-symbolic"), QStringLiteral("avatar-default-symbolic")}, nullptr},
        {"sidebar.left", {QStringLiteral("sidebar-show-symbolic")}, nullptr},
        {"magnifyingglass", {QStringLiteral("edit-find-symbolic")}, nullptr},
        // The zoom controls of the fleet charts.
        {"minus.magnifyingglass", {QStringLiteral("zoom-out-symbolic")}, nullptr},
        {"plus.magnifyingglass", {QStringLiteral("zoom-in-symbolic")}, nullptr},
        {"chevron.up.chevron.down", {}, SymbolShapes::chevronUpDown},
        {"chevron.up", {QStringLiteral("go-up-symbolic")}, nullptr},
        {"chevron.down", {QStringLiteral("go-down-symbolic")}, nullptr},
        {"xmark.circle.fill", {QStringLiteral("edit-clear-symbolic"), QStringLiteral("window-close-symbolic")}, nullptr},
        {"photo", {QStringLiteral("image-x-generic-symbolic"), QStringLiteral("emblem-photos-symbolic")}, nullptr},
        {"wrench.and.screwdriver", {QStringLiteral("tools-symbolic"), QStringLiteral("applications-engineering-symbolic")}, nullptr},
        {"arrow.left.arrow.right", {QStringLiteral("mail-send-receive-symbolic")}, nullptr},
        {"text.cursor", {QStringLiteral("insert-text-symbolic")}, nullptr},
        {"tray.and.arrow.down", {QStringLiteral("folder-download-symbolic"), QStringLiteral("document-save-symbolic")}, nullptr},
        {"sparkle", {}, Shapes::sparkles},
        {"arrow.right.doc.on.clipboard", {QStringLiteral("edit-paste-symbolic")}, nullptr},
        {"doc.on.doc", {QStringLiteral("edit-copy-symbolic")}, nullptr},
        // The hub's pages and sidebar.
        {"newspaper.fill", {}, SymbolShapes::newspaper},
        {"message.fill", {QStringLiteral("chat-message-new-symbolic")}, nullptr},
        {"play.fill", {QStringLiteral("media-playback-start-symbolic")}, nullptr},
        {"slider.horizontal.3", {QStringLiteral("preferences-other-symbolic")}, nullptr},
        {"folder.fill", {QStringLiteral("folder-symbolic")}, nullptr},
        {"exclamationmark.triangle.fill", {QStringLiteral("dialog-warning-symbolic")}, nullptr},
        {"point.3.connected.trianglepath.dotted", {QStringLiteral("network-workgroup-symbolic")}, nullptr},
        {"bubble.left.fill", {QStringLiteral("chat-message-new-symbolic")}, nullptr},
        {"paperplane.fill", {QStringLiteral("mail-send-symbolic")}, nullptr},
        {"phone.fill", {QStringLiteral("call-start-symbolic")}, nullptr},
        {"waveform", {QStringLiteral("audio-input-microphone-symbolic")}, nullptr},
        {"speaker.wave.2.fill", {QStringLiteral("audio-volume-high-symbolic")}, SymbolShapes::speaker},
        {"arrow.down.left.and.arrow.up.right", {}, SymbolShapes::expand},
        {"arrow.up.right.and.arrow.down.left", {}, SymbolShapes::shrink},
        {"arrow.right", {QStringLiteral("go-next-symbolic")}, nullptr},
        {"minus.circle", {}, SymbolShapes::minusCircle},
        {"ellipsis.circle", {}, SymbolShapes::ellipsisCircle},
        {"circle", {}, SymbolShapes::ring},
        {"pause.circle", {}, SymbolShapes::pauseCircle},
        {"checkmark.circle.fill", {}, SymbolShapes::checkmarkCircleFill},
        {"xmark.circle.fill", {}, SymbolShapes::xmarkCircleFill},
        {"arrow.up.circle.fill", {}, SymbolShapes::arrowUpCircleFill},
        {"chevron.left", {QStringLiteral("pan-start-symbolic"), QStringLiteral("go-previous-symbolic")}, nullptr},
        // The chat window's menus, bubbles and emoji picker.
        {"face.smiling", {QStringLiteral("face-smile-symbolic")}, nullptr},
        // The chat window's composer and chat list.
        {"paperclip", {QStringLiteral("mail-attachment-symbolic")}, nullptr},
        {"arrow.up", {QStringLiteral("go-up-symbolic")}, nullptr},
        {"mic", {QStringLiteral("audio-input-microphone-symbolic")}, nullptr},
        {"mic.fill", {QStringLiteral("audio-input-microphone-symbolic")}, nullptr},
        {"square.and.pencil", {QStringLiteral("document-edit-symbolic")}, nullptr},
        {"arrowshape.turn.up.left.fill", {QStringLiteral("mail-reply-sender-symbolic")}, nullptr},
        {"arrowshape.turn.up.right.fill", {QStringLiteral("mail-forward-symbolic")}, nullptr},
        {"bell.slash.fill", {QStringLiteral("notifications-disabled-symbolic")}, nullptr},
        {"scope", {QStringLiteral("find-location-symbolic")}, nullptr},
        {"person.badge.plus", {QStringLiteral("contact-new-symbolic")}, nullptr},
        {"doc", {QStringLiteral("text-x-generic-symbolic")}, nullptr},
        {"plus", {QStringLiteral("list-add-symbolic")}, nullptr},
        {"arrowshape.turn.up.left", {QStringLiteral("mail-reply-sender-symbolic")}, nullptr},
        {"arrowshape.turn.up.right", {QStringLiteral("mail-forward-symbolic")}, nullptr},
        {"speaker.wave.2", {QStringLiteral("audio-volume-high-symbolic")}, nullptr},
        {"stop.fill", {QStringLiteral("media-playback-stop-symbolic")}, nullptr},
        {"trash", {QStringLiteral("user-trash-symbolic")}, nullptr},
        {"checkmark", {QStringLiteral("object-select-symbolic")}, nullptr},
        {"clock", {QStringLiteral("document-open-recent-symbolic"), QStringLiteral("emoji-recent-symbolic")}, nullptr},
        {"video.fill", {QStringLiteral("camera-video-symbolic")}, nullptr},
        {"rectangle.on.rectangle", {QStringLiteral("video-display-symbolic")}, nullptr},
        {"pencil", {QStringLiteral("document-edit-symbolic")}, nullptr},
        {"xmark.circle", {QStringLiteral("process-stop-symbolic"), QStringLiteral("window-close-symbolic")}, nullptr},
        {"person.2.fill", {QStringLiteral("system-users-symbolic")}, nullptr},
        {"person.3.fill", {QStringLiteral("system-users-symbolic")}, nullptr},
        {"person.3", {QStringLiteral("system-users-symbolic")}, nullptr},
        {"hand.raised", {QStringLiteral("emoji-people-symbolic")}, nullptr},
        {"heart", {QStringLiteral("emote-love-symbolic")}, nullptr},
        {"leaf", {QStringLiteral("emoji-nature-symbolic")}, nullptr},
        {"cup.and.saucer", {QStringLiteral("emoji-food-symbolic")}, nullptr},
        {"sportscourt", {QStringLiteral("emoji-activities-symbolic")}, nullptr},
        {"car", {QStringLiteral("emoji-travel-symbolic")}, nullptr},
        {"lightbulb", {QStringLiteral("emoji-objects-symbolic")}, nullptr},
        {"number", {QStringLiteral("emoji-symbols-symbolic")}, nullptr},
        // The checklist window.
        {"tablecells", {QStringLiteral("table"), QStringLiteral("view-list-symbolic")}, nullptr},
        {"rectangle.split.3x1", {QStringLiteral("view-file-columns"), QStringLiteral("view-dual-symbolic")}, nullptr},
        {"point.3.connected.trianglepath.dotted", {QStringLiteral("network-workgroup-symbolic")}, nullptr},
        {"chevron.right", {QStringLiteral("pan-end-symbolic"), QStringLiteral("go-next-symbolic")}, nullptr},
        {"info.circle", {QStringLiteral("help-about-symbolic"), QStringLiteral("dialog-information-symbolic")}, nullptr},
        {"largecircle.fill.circle", {QStringLiteral("radio-checked-symbolic")}, nullptr},
        // The usage window's symbols.
        {"checkmark.seal", {QStringLiteral("emblem-ok-symbolic"), QStringLiteral("emblem-default-symbolic")}, nullptr},
        {"arrow.clockwise", {QStringLiteral("view-refresh-symbolic")}, nullptr},
        {"arrow.triangle.2.circlepath", {QStringLiteral("view-refresh-symbolic")}, nullptr},
        {"doc.text.magnifyingglass", {QStringLiteral("system-search-symbolic"), QStringLiteral("edit-find-symbolic")}, nullptr},
        {"exclamationmark.triangle", {QStringLiteral("dialog-warning-symbolic")}, nullptr},
        {"questionmark.circle", {QStringLiteral("dialog-question-symbolic"), QStringLiteral("help-about-symbolic")}, nullptr},
        {"equal.circle", {}, SymbolShapes::equalCircle},
        // The report card's rating.
        {"hand.thumbsup", {}, SymbolShapes::thumbsUp},
        {"hand.thumbsup.fill", {}, SymbolShapes::thumbsUpFill},
        {"hand.thumbsdown", {}, SymbolShapes::thumbsDown},
        {"hand.thumbsdown.fill", {}, SymbolShapes::thumbsDownFill},
        // Chat menus, thread and mission headers, mission templates and sources.
        {"ellipsis", {}, SymbolShapes::ellipsis},
        {"moon.zzz", {QStringLiteral("weather-clear-night-symbolic"), QStringLiteral("night-light-symbolic")}, Shapes::moonStars},
        {"archivebox", {}, SymbolShapes::archivebox},
        {"archivebox.fill", {}, SymbolShapes::archiveboxFill},
        {"bubble.right", {}, SymbolShapes::bubbleRight},
        {"bubble.right.fill", {}, SymbolShapes::bubbleRightFill},
        {"text.bubble", {}, SymbolShapes::textBubble},
        {"arrow.clockwise.circle", {}, SymbolShapes::arrowClockwiseCircle},
        {"bell", {QStringLiteral("preferences-system-notifications-symbolic")}, SymbolShapes::bell},
        {"bell.slash", {QStringLiteral("notifications-disabled-symbolic")}, SymbolShapes::bellSlash},
        {"checkmark.circle", {}, SymbolShapes::checkmarkCircle},
        {"minus.circle.fill", {}, SymbolShapes::minusCircleFill},
        {"play.circle", {}, SymbolShapes::playCircle},
        {"square.dashed", {}, SymbolShapes::squareDashed},
        {"flame", {}, SymbolShapes::flame},
        {"person.crop.square", {}, SymbolShapes::personCropSquare},
        {"person.fill.questionmark", {}, SymbolShapes::personQuestion},
        {"heart.text.square", {}, SymbolShapes::heartTextSquare},
        {"shippingbox", {QStringLiteral("package-x-generic-symbolic")}, SymbolShapes::shippingBox},
        {"shippingbox.and.arrow.backward", {QStringLiteral("package-x-generic-symbolic")}, SymbolShapes::shippingBox},
        {"eye", {QStringLiteral("view-reveal-symbolic")}, nullptr},
        {"eye.fill", {QStringLiteral("view-reveal-symbolic")}, nullptr},
        {"gearshape", {QStringLiteral("emblem-system-symbolic"), QStringLiteral("preferences-system-symbolic")}, nullptr},
        {"sun.max", {QStringLiteral("weather-clear-symbolic")}, nullptr},
        {"calendar", {QStringLiteral("x-office-calendar-symbolic")}, nullptr},
        {"globe", {QStringLiteral("web-browser-symbolic"), QStringLiteral("emblem-shared-symbolic")}, nullptr},
        {"tag", {QStringLiteral("tag-symbolic")}, nullptr},
        {"checklist", {QStringLiteral("view-list-bullet-symbolic"), QStringLiteral("checkbox-checked-symbolic")}, nullptr},
        // The settings window's panes and the capture modes.
        {"gearshape.fill", {QStringLiteral("emblem-system-symbolic"), QStringLiteral("preferences-system-symbolic")}, nullptr},
        {"switch.2", {QStringLiteral("preferences-other-symbolic")}, nullptr},
        {"square.grid.2x2.fill", {QStringLiteral("view-grid-symbolic"), QStringLiteral("view-app-grid-symbolic")}, nullptr},
        {"text.quote", {QStringLiteral("insert-text-symbolic")}, nullptr},
        {"camera.fill", {QStringLiteral("camera-photo-symbolic")}, nullptr},
        {"cpu.fill", {QStringLiteral("system-run-symbolic")}, nullptr},
        {"wrench.and.screwdriver.fill", {QStringLiteral("tools-symbolic"), QStringLiteral("applications-engineering-symbolic")}, nullptr},
        {"shippingbox.fill", {QStringLiteral("package-x-generic-symbolic")}, SymbolShapes::shippingBox},
        {"location.fill", {QStringLiteral("mark-location-symbolic")}, nullptr},
        {"briefcase.fill", {QStringLiteral("folder-documents-symbolic")}, nullptr},
        {"heart.fill", {QStringLiteral("emblem-favorite-symbolic")}, nullptr},
        {"camera.viewfinder", {QStringLiteral("edit-select-symbolic")}, nullptr},
        {"pencil.tip.crop.circle", {QStringLiteral("document-edit-symbolic"), QStringLiteral("edit-symbolic")}, nullptr},
        // The support pane's links.
        {"at", {}, SymbolShapes::at},
        {"bubble.left.and.text.bubble.right", {}, SymbolShapes::textBubble},
    };
    return t;
}

const Entry* entryFor(const QString& name)
{
    for (const Entry& e : table())
        if (name == QLatin1String(e.name)) return &e;
    return nullptr;
}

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
// monochrome ones. Looked up per name (the table names only a few).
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

bool isCharacter(const QString& name);

// The first theme icon of the entry that is there and reads as SVG, parsed; a
// broken file counts as missing, so the shape stands in.
bool themed(const Entry& entry, Prepared& into)
{
    for (const QString& icon : entry.themeIcons) {
        const QString file = findIcon(icon);
        if (file.isEmpty()) continue;
        const std::optional<QByteArray> svg = Files::read(file);
        if (!svg) continue;
        auto renderer = std::make_shared<QSvgRenderer>(*svg);
        if (!renderer->isValid()) continue;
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
    if (const Entry* e = entryFor(name)) {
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
    for (const Entry& e : table()) out << QString::fromLatin1(e.name);
    return out;
}

void prepare(const QString& name)
{
    prepared(name);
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
    preparedNames().clear();
    imageCache().clear();
    pixmapCache().clear();
}

}  // namespace Symbols
