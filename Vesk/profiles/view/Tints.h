#pragma once
#include <QColor>
#include <QFont>

// The small colour and font steps the profile panes share.
namespace Tints {

inline QColor faded(QColor c, qreal alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

inline QFont sized(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

}  // namespace Tints
