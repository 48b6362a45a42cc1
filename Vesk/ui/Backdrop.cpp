/*
 * Fills the whole widget with the background of its palette's tone.
 */
#include "ui/Backdrop.h"

#include "app/Palette.h"

#include <QPainter>

void Backdrop::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Palette::background(Palette::tone(palette())));
}
