/*
 * Supplies the fonts, colours, fields and margin-free layouts that the setup steps are put
 * together from, so that they share sizes and spacing. Widgets made here belong to the parent
 * passed in, and a layout is installed on its owner at once.
 */
#include "setup/view/MirelSetupParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace MirelSetupParts {

// Works on a copy, so the caller has to set the result. The weight is replaced too: a bold font
// passed without a weight comes back normal.
QFont sized(QFont f, int pixels, QFont::Weight weight)
{
    f.setPixelSize(pixels);
    f.setWeight(weight);
    return f;
}

void setInk(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    // Labels draw with WindowText and entry fields with Text, so both roles are set.
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    w->setPalette(p);
}

QColor green() { return Palette::system(Palette::System::green); }
QColor red() { return Palette::system(Palette::System::red); }

// A symbol and a wrapping text beside it.
QWidget* symbolLine(const QString& symbol, QLabel* text, std::optional<QColor> colour, int pixels, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    l->addWidget(new SymbolMark(symbol, colour, pixels + 2, row), 0, Qt::AlignTop);
    // The row becomes the label's parent, so hiding text->parentWidget() hides the symbol too.
    text->setParent(row);
    text->setWordWrap(true);
    text->setFont(sized(text->font(), pixels));
    if (colour) setInk(text, *colour);
    l->addWidget(text, 1);
    return row;
}

QLineEdit* field(const QString& placeholder, int width, QWidget* parent)
{
    auto* f = new QLineEdit(parent);
    f->setPlaceholderText(placeholder);
    // A width of 0 leaves the field free to stretch with its layout.
    if (width > 0) f->setFixedWidth(width);
    return f;
}

QHBoxLayout* rowOf(QWidget* owner, int spacing)
{
    // A widget takes only one layout, so an owner goes through rowOf() or columnOf() once.
    auto* l = new QHBoxLayout(owner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

QVBoxLayout* columnOf(QWidget* owner, int spacing)
{
    auto* l = new QVBoxLayout(owner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(spacing);
    return l;
}

QLabel* redLine(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setWordWrap(true);
    l->setFont(sized(l->font(), calloutPixels));
    setInk(l, red());
    return l;
}

QString shownName(const QString& typed) { return typed.isEmpty() ? QStringLiteral("Mirel") : typed; }

}  // namespace MirelSetupParts
