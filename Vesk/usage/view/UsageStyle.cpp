/*
 * Derives fonts and colours from a widget's current font and palette, and builds a few small
 * widgets from them. Most colours depend on whether the palette is light or dark, so a returned
 * colour is right only for the palette of that moment. style gets round this for labels by working
 * the colour out again through PaletteFollow.
 */
#include "usage/view/UsageStyle.h"

#include "app/Palette.h"
#include "ui/Divider.h"
#include "ui/PaletteFollow.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace UsageStyle {

QFont font(const QWidget* widget, Text text, int weight)
{
    QFont f = widget->font();
    // A font sized in pixels reports a point size of -1; 10 points then stand in, which makes a
    // caption 8.5 points.
    const qreal base = f.pointSizeF() > 0 ? f.pointSizeF() : 10.0;
    switch (text) {
    case Text::body: break;
    case Text::caption: f.setPointSizeF(base * 0.85); break;
    case Text::callout: f.setPointSizeF(base * 0.95); break;
    case Text::headline: f.setWeight(QFont::DemiBold); break;
    case Text::title3:
        f.setPointSizeF(base * 1.3);
        f.setWeight(QFont::Bold);
        break;
    }
    // Applied after the switch, so a given weight wins over the bold of a headline or title.
    if (weight >= 0) f.setWeight(QFont::Weight(weight));
    return f;
}

QColor colour(const QWidget* widget, Tone tone)
{
    switch (tone) {
    case Tone::primary: return widget->palette().color(QPalette::WindowText);
    case Tone::secondary: return secondary(widget);
    case Tone::tertiary: return tertiary(widget);
    case Tone::red: return red(widget);
    case Tone::orange: return orange(widget);
    }
    return secondary(widget);
}

void style(QLabel* label, Text text, int weight, Tone tone)
{
    // The size is scaled from the label's present font, so a second call scales again: caption
    // twice gives about 0.72 of the base. Style a label once.
    label->setFont(font(label, text, weight));
    // The primary tone is the palette's own WindowText, which the label has without help.
    if (tone == Tone::primary) return;
    PaletteFollow::follow(label, [label, tone] {
        QPalette p = label->palette();
        const QColor c = colour(label, tone);
        // setPalette is itself a palette change; stopping when the colour already matches keeps
        // the follower from setting itself off again.
        if (p.color(QPalette::WindowText) == c) return;
        p.setColor(QPalette::WindowText, c);
        label->setPalette(p);
    });
}

bool dark(const QWidget* widget)
{
    return Palette::tone(widget->palette()) == Palette::Tone::dark;
}

QColor secondary(const QWidget* widget)
{
    return Palette::secondary(Palette::tone(widget->palette()));
}

QColor tertiary(const QWidget* widget)
{
    QColor c = secondary(widget);
    // Replaces whatever alpha the secondary colour had; the two do not multiply.
    c.setAlphaF(0.6);
    return c;
}

QColor accent(const QWidget* widget)
{
    return widget->palette().color(QPalette::Highlight);
}

QColor orange(const QWidget* widget)
{
    return dark(widget) ? QColor(255, 159, 10) : QColor(255, 149, 0);
}

QColor red(const QWidget* widget)
{
    return Palette::system(Palette::System::red, Palette::tone(widget->palette()));
}

QColor blue(const QWidget* widget)
{
    return Palette::system(Palette::System::blue, Palette::tone(widget->palette()));
}

QColor teal(const QWidget* widget)
{
    return Palette::system(Palette::System::teal, Palette::tone(widget->palette()));
}

QColor gray(const QWidget* widget)
{
    return dark(widget) ? QColor(142, 142, 147) : QColor(142, 142, 147);
}

QString boldMarks(const QString& text)
{
    // Pieces with an odd index lie between marks: "a **b** c" gives "a ", "b" and " c", and piece
    // 1 turns bold. "a**b" gives two pieces, and as piece 1 is the last, its mark is put back.
    // Each piece is escaped on its own, so the only tags in the result are the ones added here.
    const QStringList parts = text.split(QStringLiteral("**"));
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString piece = parts[i].toHtmlEscaped();
        // An odd piece lies between a pair; a lone "**" at the end stays as written.
        if (i % 2 == 1 && i + 1 < parts.size()) out += QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        else out += (i % 2 == 1 ? QStringLiteral("**") : QString()) + piece;
    }
    return out;
}

QWidget* divider(QWidget* parent)
{
    QFrame* line = Divider::line(parent);
    line->setFixedHeight(1);
    return line;
}

QWidget* progress(const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(box);
    // An equal minimum and maximum make the bar run without showing a share done.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    column->addWidget(bar);
    column->addWidget(new QLabel(text, box));
    return box;
}

}  // namespace UsageStyle
