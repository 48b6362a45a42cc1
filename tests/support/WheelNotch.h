#pragma once
// The mouse wheel as the window system delivers it: spontaneous, to the widget under
// the pointer, handed on to its parents; and the controls a wheel could turn.
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

#include <string>

namespace WheelNotch {

// One notch of the wheel at `at` (window coordinates) over whatever lies there.
inline void at(QWidget* window, QPoint at, int notches)
{
    QWidget* under = window->childAt(at);
    if (!under) under = window;
    QWheelEvent e(QPointF(under->mapFrom(window, at)), QPointF(window->mapToGlobal(at)), QPoint(), QPoint(0, 120 * notches),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&e);
    qApp->notify(under, &e);
}

// A drop-down, spin box or slider (not a scroll bar).
inline bool turns(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w));
}

// What such a control shows.
inline std::string value(const QWidget* w)
{
    if (const auto* box = qobject_cast<const QComboBox*>(w)) return box->currentText().toStdString();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) return spin->text().toStdString();
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(w)) return std::to_string(slider->value());
    return {};
}

}  // namespace WheelNotch
