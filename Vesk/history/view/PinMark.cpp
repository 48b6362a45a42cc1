/*
 * Draws a pin symbol centred in a box, at most 10 wide, shrinking with a narrower box and leaving
 * an unpinned box untouched.
 */
#include "history/view/PinMark.h"

#include "app/Palette.h"
#include "ui/Symbols.h"

#include <QPainter>

namespace PinMark {

void paint(QPainter* painter, const QRectF& box, bool on)
{
    if (!on) return;
    const qreal side = qMin(box.width(), qreal(10));
    const QRectF mark(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    Symbols::paint(painter, mark, QStringLiteral("pin.fill"), Palette::system(Palette::System::red));
}

}  // namespace PinMark
