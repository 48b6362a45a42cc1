#pragma once
#include <QObject>

// The magnification of the pinch in progress on one chart: 1 when none is.
class ZoomLive : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    double pinch() const { return m_pinch; }
    void setPinch(double pinch);

Q_SIGNALS:
    void pinchChanged();

private:
    double m_pinch = 1;
};
