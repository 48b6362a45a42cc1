#pragma once
#include "board/ChecklistBoardContent.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// The text styles and colours the board window's views share.
namespace BoardLook {

// Text styles relative to the body text.
constexpr qreal headline = 1.0;
constexpr qreal callout = 12.0 / 13.0;
constexpr qreal caption = 10.0 / 13.0;
constexpr qreal title3 = 15.0 / 13.0;

QFont font(const QFont& base, qreal scale, int weight = -1);
void style(QWidget* w, qreal scale, int weight = -1);
// Colours by the widget's palette, so a switch of appearance follows.
QColor secondary(const QPalette& palette);
QColor accent(const QPalette& palette);
QColor tone(ChecklistBoardContent::Tone tone, const QPalette& palette);
// Sets the text colour of a label-like widget.
void setTextColor(QWidget* w, const QColor& colour);

}  // namespace BoardLook
