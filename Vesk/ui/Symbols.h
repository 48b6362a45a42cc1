// ui/: widgets and drawing every area shares: symbols, panels, form fields,
// pop-overs, the Markdown view, the working marks and their one clock, floating
// windows, render-scene rows and offscreen snapshots. It knows no area, so any
// area's views may use it.

#pragma once
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

class QPainter;

// System-symbol names ("person.fill", "sparkles") drawn on this desktop: each
// known name maps to a symbolic icon of the installed Breeze or Adwaita theme,
// or to a shape of our own; the colour is applied when drawing. A name given as
// a character (an emoji) is drawn as that character. Any other name draws a
// visible stand-in mark, never an empty space. The names stay as data in stored
// files, so unknown ones must still show something.
//
// What a name draws from (its theme icon file, read and parsed once, or its
// shape) is found once per name and kept. Widgets that paint a symbol hold a
// `Symbol` (ui/Symbol.h), made when they get the name: their paint then looks
// nothing up and parses nothing, and a themed icon is drawn into a picture once
// per colour and size and kept with the holder. paint(…, name, …) is for the odd
// one-off picture.
namespace Symbols {

enum class Source { theme, shape, text, fallback };

// What one name draws from; made once per name and never changed.
struct Prepared;
// The picture a themed symbol was last drawn into, kept by its holder.
struct Kept {
    QImage image;
    QRgb colour = 0;
    int pixels = 0;
};

// How `name` is drawn on this machine.
Source sourceOf(const QString& name);
// The icon file a themed name draws from; empty when the name does not draw from a theme.
QString themeFile(const QString& name);
// Every name the table knows.
QStringList names();
// Finds what `name` draws from now, outside painting.
void prepare(const QString& name);
// Prepares `names` on a pool thread, for a window about to be made on this one.
void prepareAhead(const QStringList& names);
bool isPrepared(const QString& name);
std::shared_ptr<const Prepared> prepared(const QString& name);

// Draws the symbol centred in `box`, as large as fits, in `colour` (colour
// emoji keep their own colours).
void paint(QPainter* painter, const QRectF& box, const QString& name, const QColor& colour);
// The same for a prepared name; a themed one draws from `kept` while its colour and size stay.
void paint(QPainter* painter, const QRectF& box, const Prepared& symbol, const QColor& colour, Kept& kept);
// The symbol alone on a transparent square of `pixels` pixels.
QImage image(const QString& name, const QColor& colour, int pixels);
// An icon for buttons and menus; `size` is its natural size in points. It is
// drawn at whatever size and pixel ratio it is shown, once for each name,
// colour, size, ratio and mode: the drawn pixmaps are kept.
QIcon icon(const QString& name, const QColor& colour, int size = 16);

// Where themes are looked for (tests point it elsewhere); empty: the usual places.
void setThemeFoldersForTesting(const QStringList& folders);

}  // namespace Symbols
