#pragma once
#include "platform/SettingKey.h"

#include <QSizeF>
#include <QWidget>

class Defaults;
class QGraphicsView;
class QLabel;
class QTimer;
class QToolButton;
class ZoomLive;

// A scrolling canvas for a chart of fixed size: fitted to the room it has by
// default (never beyond 100 %), zoomed by a pinch, Ctrl with the mouse wheel or
// the buttons, the zoom kept per chart under the chart's own key. The chart
// stays a live widget (clicks reach it) drawn at its natural size and scaled;
// a chart smaller than the room sits centred at the top.
class Zoomable : public QWidget {
    Q_OBJECT
public:
    Zoomable(QSizeF size, Defaults& defaults, SettingKey<double> key, QWidget* content, QWidget* parent = nullptr);

    // A chart whose natural size changed (the store published more missions).
    void setChartSize(QSizeF size);
    QSizeF chartSize() const { return m_size; }

    double zoom() const;   // as stored: 0 is fitted
    double base() const;   // the fitted scale while fitted, else the zoom
    double shown() const;  // base × the pinch in progress
    ZoomLive& live() const { return *m_live; }
    QWidget* content() const { return m_content; }

    QLabel* percentLabel() const { return m_percent; }
    QToolButton* zoomOutButton() const { return m_out; }
    QToolButton* zoomInButton() const { return m_in; }
    QToolButton* fitButton() const { return m_fit; }
    QGraphicsView* canvas() const { return m_view; }

    // A gesture's course, as the pinch and Ctrl + wheel report it: the live
    // magnification while it goes on, then its end stores the zoom.
    void pinchTo(double magnification);
    void endPinch();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply();
    void store(double zoom);
    bool gesture(QEvent* event);

    QSizeF m_size;
    Defaults& m_defaults;
    SettingKey<double> m_key;
    ZoomLive* m_live;
    QWidget* m_content;
    QGraphicsView* m_view;
    QWidget* m_controls;
    QToolButton* m_out;
    QLabel* m_percent;
    QToolButton* m_in;
    QToolButton* m_fit;
    QTimer* m_wheelEnd;
    double m_wheel = 1;  // the magnification Ctrl + wheel has built up
};
