/*
 * Derives fonts and colours for the board's widgets from the font or palette passed in; nothing is
 * cached, so a colour fits the palette of that call.
 */
#include "board/view/BoardLook.h"

#include "app/Palette.h"

#include <QWidget>

namespace BoardLook {

QFont font(const QFont& base, qreal scale, int weight)
{
    QFont f = base;
    // A 13 point base at caption scale gives 10 points. At 1.0 the size is left alone.
    if (scale != 1.0) f.setPointSizeF(f.pointSizeF() * scale);
    if (weight >= 0) f.setWeight(QFont::Weight(weight));
    return f;
}

// Scales the widget's current font, so a second call compounds: callout takes 13 points to 12,
// then to about 11.
void style(QWidget* w, qreal scale, int weight)
{
    w->setFont(font(w->font(), scale, weight));
}

QColor secondary(const QPalette& palette)
{
    return Palette::secondary(Palette::tone(palette));
}

QColor accent(const QPalette& palette)
{
    return Palette::system(Palette::System::blue, Palette::tone(palette));
}

QColor tone(ChecklistBoardContent::Tone tone, const QPalette& palette)
{
    using T = ChecklistBoardContent::Tone;
    const Palette::Tone look = Palette::tone(palette);
    switch (tone) {
    case T::blue: return Palette::system(Palette::System::blue, look);
    case T::purple: return Palette::system(Palette::System::purple, look);
    case T::green: return Palette::system(Palette::System::green, look);
    case T::primary: return palette.color(QPalette::WindowText);
    case T::secondary: return secondary(palette);
    }
    // Reached only by a value outside the enumerators.
    return secondary(palette);
}

// Sets three roles because labels, text fields and buttons each draw with a different one. The
// colour is then fixed in the widget's palette, so callers set it again when the appearance
// changes.
void setTextColor(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::ButtonText, colour);
    w->setPalette(p);
}

}  // namespace BoardLook
