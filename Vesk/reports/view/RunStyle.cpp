/*
 * Supplies the fonts, labels and small symbol widgets that the run views draw with. Colours are
 * passed as functions of the current tone, not as fixed values. SymbolMark asks for its colour at
 * each paint, SymbolButton when its icon is made and again on a palette change. OneLineLabel keeps
 * the full text apart from the elided one it shows.
 */
#include "reports/view/RunStyle.h"

#include "app/Palette.h"

#include "ui/Symbols.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace RunStyle {

QFont scaled(const QFont& base, qreal scale, QFont::Weight weight)
{
    QFont font = base;
    // Needs a base sized in points, as Qt gives -1 for one sized in pixels. A 10 pt base at 0.85
    // gives 8.5 pt.
    font.setPointSizeF(base.pointSizeF() * scale);
    // Replaces the base's weight, so a bold base turns normal unless a weight is passed.
    font.setWeight(weight);
    return font;
}

QFont caption(const QFont& base) { return scaled(base, 0.85); }

QFont mono(const QFont& base)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font brings its own size, so it is set to match caption().
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QLabel* label(const QString& text, const QFont& font, const ToneColor::Pick& colour, QWidget* parent)
{
    auto* out = new QLabel(text, parent);
    out->setFont(font);
    // Run output may hold angle brackets; plain text keeps Qt from reading them as markup.
    out->setTextFormat(Qt::PlainText);
    if (colour) ToneColor::follow(out, colour);
    return out;
}

QWidget* busy(const QString& text, const QFont& font)
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* spinner = new QProgressBar;
    // A minimum and maximum of 0 make Qt show a busy bar instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setFixedSize(16, 6);
    spinner->setTextVisible(false);
    row->addWidget(spinner);
    row->addWidget(label(text, font, ToneColor::secondary()));
    row->addStretch();
    return box;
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

void OneLineLabel::setLeastWidth(int least)
{
    m_least = least;
    updateGeometry();
}

QSize OneLineLabel::minimumSizeHint() const { return {m_least, fontMetrics().height()}; }

QSize OneLineLabel::sizeHint() const
{
    // Measured from the full text, not the elided one, or a label once cut short would never ask
    // for its room back.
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
    // At a width of 5 with a least width of 20, the text is cut to fit 20.
    const QString shown = fontMetrics().elidedText(one, Qt::ElideRight, std::max(width(), m_least));
    // An ellipsis alone says nothing.
    setText(shown == QStringLiteral("…") ? QString() : shown);
}

SymbolMark::SymbolMark(const QString& symbol, int size, ToneColor::Pick colour, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_colour(std::move(colour))
{
    setFixedSize(size, size);
}

void SymbolMark::setSymbol(const QString& symbol)
{
    if (symbol == m_symbol.name()) return;
    m_symbol = Symbol(symbol);
    update();
}

void SymbolMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The colour function is called untested, so unlike in label() it must not be empty.
    m_symbol.paint(&p, QRectF(rect()), m_colour(Palette::tone(palette()), palette()));
}

SymbolButton::SymbolButton(const QString& text, const QString& symbol, ToneColor::Pick colour, QWidget* parent)
    : QToolButton(parent), m_symbol(symbol), m_colour(std::move(colour))
{
    setText(text);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    paintIcon();
}

void SymbolButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    paintIcon();
}

void SymbolButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    // The icon was made with a colour picked for the old palette, so it has to be made again.
    if (event->type() == QEvent::PaletteChange) paintIcon();
}

void SymbolButton::paintIcon() { setIcon(Symbols::icon(m_symbol, m_colour(Palette::tone(palette()), palette()), 14)); }
