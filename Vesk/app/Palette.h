#pragma once
#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

class QPalette;

// The shared colours, so a mission, an agent or a spend looks the same in every
// window. Each colour has a light and a dark form; which one applies is the
// appearance of whatever draws it (a widget's palette, else the application's).
namespace Palette {

enum class Tone { light, dark };
// Dark when the window colour of the widget's palette (the application's when
// none) is dark.
Tone tone(const QPalette& palette);
Tone tone();  // the application's palette

// The standard colours every view picks from by name.
enum class System { blue, green, purple, pink, teal, indigo, cyan, yellow, red, mint };
QColor system(System colour, Tone tone = Palette::tone());

// An opaque grey of the given level (0…255) for each appearance.
QColor gray(int light, int dark, Tone tone = Palette::tone());

QColor background(Tone tone = Palette::tone());  // window backgrounds
QColor fill(Tone tone = Palette::tone());        // card and row fills
QColor field(Tone tone = Palette::tone());       // text-field backgrounds
QColor edge(Tone tone = Palette::tone());        // hairline borders
QColor secondary(Tone tone = Palette::tone());   // secondary text

QColor orbit(Tone tone = Palette::tone());    // orbit missions; the "Agent" author
QColor watch(Tone tone = Palette::tone());    // watch missions; the "Watcher" author
QColor task(Tone tone = Palette::tone());     // task missions
QColor officer(Tone tone = Palette::tone());  // short upper-case author labels
QColor chat(Tone tone = Palette::tone());     // the assistant's chat
QColor lead(Tone tone = Palette::tone());     // a mission's lead; the "Lead" author
QColor member(Tone tone = Palette::tone());   // an ordinary member
QColor working(Tone tone = Palette::tone());  // the working state
// The colour cycle of a mission's members: cyan, mint, teal, blue, green, purple.
QList<QColor> agentColors(Tone tone = Palette::tone());

// A mission by its kind (absent counts as "orbit"); matched exactly.
QColor colorOfKind(const std::optional<QString>& kind, Tone tone = Palette::tone());
// A team member by the position of the first satellite of that exact name;
// the member colour when the name is not among them (or there are none).
QColor colorOfAgent(const QString& name, const QStringList& satelliteNames, Tone tone = Palette::tone());
// A report author by label: "Lead", "Watcher", "Agent", the empty label,
// short upper-case labels (officers), then anyone else.
QColor colorOfAuthor(const QString& label, Tone tone = Palette::tone());

// The soft top-to-bottom gradient that tiles and bars are filled with.
QLinearGradient gradient(const QColor& colour, const QRectF& rect);
QColor gradientTop(const QColor& colour);

}  // namespace Palette
