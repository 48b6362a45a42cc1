/*
 * A label that writes its own text colour, derived from the palette's tone, when built and again
 * at each palette change.
 */
#include "ui/SecondaryLabel.h"

#include "app/Palette.h"

#include <QEvent>

SecondaryLabel::SecondaryLabel(const QString& text, QWidget* parent, qreal scale) : QLabel(text, parent)
{
    setWordWrap(true);
    if (scale != 1.0) {
        QFont f = font();
        // Relative to the font at construction: 10 points at 0.9 give 9. A later font change is
        // not scaled again.
        f.setPointSizeF(f.pointSizeF() * scale);
        setFont(f);
    }
    follow();
}

void SecondaryLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) follow();
}

void SecondaryLabel::follow()
{
    QPalette pal = palette();
    const QColor colour = Palette::secondary(Palette::tone(pal));
    // Setting the palette sends another change; only a new colour is set.
    if (pal.color(QPalette::WindowText) == colour) return;
    pal.setColor(QPalette::WindowText, colour);
    setPalette(pal);
}
