/*
 * Supplies shared fonts, colours and plain-text labels, and a label that keeps its text on one
 * line. OneLineLabel holds the full text apart from the shortened one QLabel shows, so each resize
 * cuts afresh from the full text and a wider label gets its words back.
 */
#include "hub/view/RunStyle.h"

#include "app/Palette.h"

#include <QFontDatabase>
#include <QLabel>

namespace RunStyle {

// The base must have its size in points, because pointSizeF() is -1 for a font sized in pixels. 10
// pt at 0.85 gives 8.5 pt.
QFont scaled(const QFont& base, qreal scale, QFont::Weight weight)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * scale);
    font.setWeight(weight);
    return font;
}

QFont caption(const QFont& base) { return scaled(base, 0.85); }

QFont mono(const QFont& base)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QLabel* label(const QString& text, const QFont& font, const ToneColor::Pick& colour, QWidget* parent)
{
    auto* out = new QLabel(text, parent);
    out->setFont(font);
    out->setTextFormat(Qt::PlainText);
    if (colour) ToneColor::follow(out, colour);
    return out;
}

ToneColor::Pick tertiary() { return ToneColor::secondary(0.6f); }

ToneColor::Pick red()
{
    return [](Palette::Tone tone, const QPalette&) { return Palette::system(Palette::System::red, tone); };
}

}  // namespace RunStyle

OneLineLabel::OneLineLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFullText(text);
}

void OneLineLabel::setFullText(const QString& text)
{
    m_full = text;
    setToolTip({});
    fit();
    updateGeometry();
}

QSize OneLineLabel::minimumSizeHint() const { return {20, fontMetrics().height()}; }

// Measured on the full text, not the shown one; a hint taken from the cut text would keep the
// label from asking for its full width again.
QSize OneLineLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(m_full) + 2, fontMetrics().height()};
}

void OneLineLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    fit();
}

void OneLineLabel::fit()
{
    QString one = m_full;
    one.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setText(fontMetrics().elidedText(one, Qt::ElideRight, std::max(width(), 20)));
}
