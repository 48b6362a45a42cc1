#include "ui/FocusedWheel.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>
#include <QWidget>

namespace {

const char* const focusedWheelMark = "vesk.focusedWheel";

// A control whose value the wheel turns; a scroll bar is there to scroll, and keeps it.
bool turnsWithWheel(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           (qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w));
}

// Whether `w` lies in a widget `install` named, up to its window: a form keeps the
// behaviour in whichever window holds it.
bool inMarked(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        if (w->property(focusedWheelMark).toBool()) return true;
        if (w->isWindow()) return false;
    }
    return false;
}

// Watches the whole application, as panes are built and shown long after the window,
// but acts only on controls in the widgets `install` named.
class FocusedWheelFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Wheel && type != QEvent::Show) return false;
        if (!object->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(object);
        if (!turnsWithWheel(w) || !inMarked(w)) return false;
        if (type == QEvent::Show) {
            // Focus by the wheel would hand the control the very turn meant for the form.
            if (w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (w->hasFocus()) return false;
        // Declined: the application hands it on to the parents, up to the scrolling form.
        event->ignore();
        return true;
    }
};

}  // namespace

namespace FocusedWheel {

void install(QWidget* root)
{
    static QObject* filter = nullptr;
    if (!filter) {
        filter = new FocusedWheelFilter(qApp);
        qApp->installEventFilter(filter);
        QObject::connect(filter, &QObject::destroyed, [] { filter = nullptr; });
    }
    root->setProperty(focusedWheelMark, true);
    // Controls already on screen had their Show before this.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (turnsWithWheel(w) && w->focusPolicy() == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace FocusedWheel
