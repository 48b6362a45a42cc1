#pragma once
#include "usage/UsageReport.h"

#include <QWidget>

// One limit window's meter, painted: its name, reset text and percentage on
// one line, and a bar tinted by how much is used.
class Meter : public QWidget {
    Q_OBJECT
public:
    explicit Meter(QWidget* parent = nullptr);
    void setWindow(const UsageReport::Window& window);
    const UsageReport::Window& window() const { return m_window; }
    QColor tint() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UsageReport::Window m_window;
    QString m_resets;  // worked out when set, not while painting
};
