#pragma once
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// System-symbol names ("person.fill", "sparkles") drawn on this desktop: each
// known name maps to a symbolic icon of the installed Breeze or Adwaita theme,
// or to a shape of our own; the colour is applied when drawing. A name given as
// a character (an emoji) is drawn as that character. Any other name draws a
// visible stand-in mark, never an empty space. The names stay as data in stored
// files, so unknown ones must still show something.
//
// What a name draws from (its theme icon file, read once) is found when the
// name is first asked for: by icon(), prepare() or, for a name never prepared,
// the first paint. Holders of a name (icons, tiles) ask when they get it, so
// painting does no file work.
namespace Symbols {

enum class Source { theme, shape, text, fallback };

// How `name` is drawn on this machine.
Source sourceOf(const QString& name);
// The icon file a themed name draws from; empty when the name does not draw from a theme.
QString themeFile(const QString& name);
// Every name the table knows.
QStringList names();
// Finds what `name` draws from now, outside painting.
void prepare(const QString& name);

// Draws the symbol centred in `box`, as large as fits, in `colour` (colour
// emoji keep their own colours).
void paint(QPainter* painter, const QRectF& box, const QString& name, const QColor& colour);
// The symbol alone on a transparent square of `pixels` pixels.
QImage image(const QString& name, const QColor& colour, int pixels);
// An icon for buttons and menus; `size` is its natural size in points. It is
// drawn at whatever size and pixel ratio it is shown, once for each name,
// colour, size, ratio and mode: the drawn pixmaps are kept.
QIcon icon(const QString& name, const QColor& colour, int size = 16);

// Where themes are looked for (tests point it elsewhere); empty: the usual places.
void setThemeFoldersForTesting(const QStringList& folders);

}  // namespace Symbols
