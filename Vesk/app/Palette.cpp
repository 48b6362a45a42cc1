/*
 * Turns a meaning (a mission kind, an agent, an author, a surface) into a colour for the light or
 * dark tone. The named colours and the colorOf functions end in system(), gray() or a fixed
 * translucent value, so a standard colour is changed in one place. The tone is worked out from a
 * palette's window colour and passed down through each call.
 */
#include "app/Palette.h"

#include "base/Text.h"

#include <QGuiApplication>
#include <QPalette>

namespace Palette {

// Lightness runs from 0 to 255 and is split at the middle: a window grey of 40 gives dark, one of
// 255 gives light.
Tone tone(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? Tone::dark : Tone::light;
}

Tone tone()
{
    // Colours can be asked for before the application object exists; light is the answer then.
    if (!qGuiApp) return Tone::light;
    return tone(QGuiApplication::palette());
}

QColor system(System colour, Tone tone)
{
    const bool dark = tone == Tone::dark;
    // There is no default case, so compilers that check enum switches can warn when a new System
    // value has no colour here. The return below the switch serves only values outside the enum.
    switch (colour) {
    case System::blue: return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case System::green: return dark ? QColor(48, 209, 88) : QColor(52, 199, 89);
    case System::purple: return dark ? QColor(191, 90, 242) : QColor(175, 82, 222);
    case System::pink: return dark ? QColor(255, 55, 95) : QColor(255, 45, 85);
    case System::teal: return dark ? QColor(64, 200, 224) : QColor(48, 176, 199);
    case System::indigo: return dark ? QColor(94, 92, 230) : QColor(88, 86, 214);
    case System::cyan: return dark ? QColor(100, 210, 255) : QColor(50, 173, 230);
    case System::yellow: return dark ? QColor(255, 214, 10) : QColor(255, 204, 0);
    case System::red: return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
    case System::mint: return dark ? QColor(99, 230, 226) : QColor(0, 199, 190);
    }
    return QColor(0, 122, 255);
}

QColor gray(int light, int dark, Tone tone)
{
    // QColor accepts levels from 0 to 255 only, so others are clamped: 300 becomes 255 and -5
    // becomes 0.
    const int level = qBound(0, tone == Tone::dark ? dark : light, 255);
    return QColor(level, level, level);
}

QColor background(Tone t) { return gray(255, 40, t); }
QColor fill(Tone t) { return gray(237, 79, t); }
QColor field(Tone t) { return gray(251, 77, t); }
// The fourth number is alpha out of 255: 26 is about 10 % and 153 below is 60 %, so both colours
// let the surface under them show through.
QColor edge(Tone t) { return t == Tone::dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26); }
QColor secondary(Tone t) { return t == Tone::dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153); }

QColor orbit(Tone t) { return system(System::blue, t); }
QColor watch(Tone t) { return system(System::green, t); }
QColor task(Tone t) { return system(System::purple, t); }
QColor officer(Tone t) { return system(System::pink, t); }
QColor chat(Tone t) { return system(System::teal, t); }
QColor lead(Tone t) { return system(System::indigo, t); }
QColor member(Tone t) { return system(System::cyan, t); }
QColor working(Tone t) { return system(System::yellow, t); }

// The order matters: colorOfAgent() picks by position, so moving an entry recolours existing
// members.
QList<QColor> agentColors(Tone t)
{
    QList<QColor> out;
    for (System s : {System::cyan, System::mint, System::teal, System::blue, System::green, System::purple})
        out << system(s, t);
    return out;
}

QColor colorOfKind(const std::optional<QString>& kind, Tone t)
{
    const QString k = kind.value_or(QStringLiteral("orbit"));
    if (k == QLatin1String("watch")) return watch(t);
    if (k == QLatin1String("heartbeat")) return system(System::red, t);
    if (k == QLatin1String("task")) return task(t);
    // Any other kind, the empty string included, looks like an orbit mission.
    return orbit(t);
}

QColor colorOfAgent(const QString& name, const QStringList& satelliteNames, Tone t)
{
    const qsizetype i = satelliteNames.indexOf(name);
    if (i < 0) return member(t);
    const QList<QColor> cycle = agentColors(t);
    // Wraps round after six: the satellite at index 7 gets 7 % 6 = 1, mint, the same as the one at
    // index 1.
    return cycle.at(i % cycle.size());
}

QColor colorOfAuthor(const QString& label, Tone t)
{
    if (label == QLatin1String("Lead")) return lead(t);
    if (label == QLatin1String("Watcher")) return watch(t);
    if (label == QLatin1String("Agent")) return orbit(t);
    // Must come before the upper-case test: an empty label equals its own upper case and would
    // pass as an officer.
    if (label.isEmpty()) return secondary(t);
    // "COO" passes and "Coo" does not. Characters without case equal their upper form, so a label
    // such as "42" passes too.
    if (Text::graphemeCount(label) <= 4 && label == label.toUpper()) return officer(t);
    return member(t);
}

QColor gradientTop(const QColor& colour)
{
    // A touch of white over the colour, as a light falling from above.
    const qreal mix = 0.14;
    // Each channel moves 14 % of its way to full: 122 of 255 becomes about 141, while 255 stays.
    // Alpha is kept.
    return QColor::fromRgbF(colour.redF() + (1 - colour.redF()) * mix, colour.greenF() + (1 - colour.greenF()) * mix,
                            colour.blueF() + (1 - colour.blueF()) * mix, colour.alphaF());
}

QLinearGradient gradient(const QColor& colour, const QRectF& rect)
{
    // Both ends share the same x, so the colour changes only downwards. The points are in the
    // coordinates of rect, so paint with the same coordinates.
    QLinearGradient g(rect.topLeft(), rect.bottomLeft());
    g.setColorAt(0, gradientTop(colour));
    g.setColorAt(1, colour);
    return g;
}

}  // namespace Palette
