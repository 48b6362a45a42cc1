#pragma once
#include <QWidget>

// A plain widget filled with the window background of the current appearance:
// the ground a pane lays its rows on.
class Backdrop final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};
