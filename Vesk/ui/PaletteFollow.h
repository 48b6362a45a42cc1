#pragma once
#include <QString>
#include <functional>

class QAbstractButton;
class QLabel;
class QWidget;

// Colours that follow the appearance: each call applies its colours now and
// again whenever the widget's palette changes (light to dark and back).
namespace PaletteFollow {

// Runs `apply` now and on every palette change of `widget`.
void follow(QWidget* widget, std::function<void()> apply);
// Text in the secondary colour.
void secondary(QWidget* widget);
// A symbol in the secondary colour (or the accent while `accent` says so).
void icon(QAbstractButton* button, const QString& symbol, int size, std::function<bool()> accent = {});
void icon(QLabel* label, const QString& symbol, int size);

// Widgets with a style sheet of their own keep the palette they were polished with when
// their parent's palette changes (light to dark): from this call on, such a widget is
// polished again then, so it takes the new colours and its followers run.
void styleSheetsFollowTheApp();

}  // namespace PaletteFollow
