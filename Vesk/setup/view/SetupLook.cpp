#include "setup/view/SetupLook.h"

#include <QFontDatabase>
#include <QWidget>

namespace SetupLook {

QFont sized(QFont f, int pixels, QFont::Weight weight)
{
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

QFont mono(int pixels)
{
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(pixels);
    return f;
}

void size(QWidget* w, int pixels, QFont::Weight weight)
{
    w->setFont(sized(w->font(), pixels, weight));
}

}  // namespace SetupLook
