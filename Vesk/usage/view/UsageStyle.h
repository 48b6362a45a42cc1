#pragma once
#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

// The Usage window's type sizes and colours, relative to the widget's own font
// and palette so they follow light and dark.
namespace UsageStyle {

enum class Text { body, caption, callout, headline, title3 };
QFont font(const QWidget* widget, Text text, int weight = -1);
// The text colours by their role.
enum class Tone { primary, secondary, tertiary, red, orange };
QColor colour(const QWidget* widget, Tone tone);
// Sets the label's font and its text colour, again whenever the palette changes.
void style(QLabel* label, Text text, int weight = -1, Tone tone = Tone::primary);

QColor secondary(const QWidget* widget);
QColor tertiary(const QWidget* widget);
QColor accent(const QWidget* widget);
QColor orange(const QWidget* widget);
QColor red(const QWidget* widget);
QColor blue(const QWidget* widget);
QColor teal(const QWidget* widget);
QColor gray(const QWidget* widget);
bool dark(const QWidget* widget);

// Pairs of "**" as bold, the rest as escaped text.
QString boldMarks(const QString& text);
// A thin horizontal line.
QWidget* divider(QWidget* parent);
// A running bar over a line saying what is being read.
QWidget* progress(const QString& text, QWidget* parent);

}  // namespace UsageStyle
