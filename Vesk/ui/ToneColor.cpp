/*
 * Recolours one palette role of a widget through a callback handed to PaletteFollow; the Pick
 * functions supply the colour for the tone found at that moment.
 */
#include "ui/ToneColor.h"

#include "ui/PaletteFollow.h"

#include <QWidget>

namespace ToneColor {

void follow(QWidget* widget, Pick pick, QPalette::ColorRole role)
{
    PaletteFollow::follow(widget, [widget, pick = std::move(pick), role] {
        QPalette pal = widget->palette();
        const QColor colour = pick(Palette::tone(pal), pal);
        // Setting a palette is itself a palette change, so stopping at an equal colour keeps the
        // callback from setting itself off again.
        if (pal.color(role) == colour) return;
        pal.setColor(role, colour);
        widget->setPalette(pal);
    });
}

Pick secondary(float opacity)
{
    return [opacity](Palette::Tone tone, const QPalette&) {
        QColor c = Palette::secondary(tone);
        c.setAlphaF(opacity);
        return c;
    };
}

Pick secondaryText()
{
    return [](Palette::Tone tone, const QPalette&) { return Palette::secondary(tone); };
}

Pick link()
{
    return [](Palette::Tone, const QPalette& inherited) { return inherited.color(QPalette::Link); };
}

}  // namespace ToneColor
