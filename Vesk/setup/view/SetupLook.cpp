/*
 * Gives the setup windows their shared fonts and header. sized() does the font work, size()
 * applies it to a widget, and header() uses size() for its two texts.
 */
#include "setup/view/SetupLook.h"

#include "ui/SecondaryLabel.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QWidget>

namespace SetupLook {

// Works on its own copy, so the caller's font is unchanged. The pixel size replaces any point size
// the font had.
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

// Keeps the widget's family, but the weight is always overwritten: leaving it out resets bold text
// to normal.
void size(QWidget* w, int pixels, QFont::Weight weight)
{
    w->setFont(sized(w->font(), pixels, weight));
}

QWidget* header(const QString& title, const QString& intro, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const QIcon icon = QApplication::windowIcon();
    // Without an icon no picture is added, so the texts start at the left edge with no gap.
    if (!icon.isNull()) {
        auto* picture = new QLabel(box);
        picture->setPixmap(icon.pixmap(56, 56));
        picture->setFixedSize(56, 56);
        row->addWidget(picture);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* heading = new QLabel(title, box);
    size(heading, title2, QFont::DemiBold);
    texts->addWidget(heading);
    auto* line = new SecondaryLabel(intro, box);
    size(line, body);
    texts->addWidget(line);
    row->addLayout(texts, 1);
    return box;
}

}  // namespace SetupLook
