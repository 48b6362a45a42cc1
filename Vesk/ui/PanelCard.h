#pragma once
#include <QWidget>
#include <functional>

// A widget that is only its panel: a rounded box in a colour picked from the
// current palette, so it follows the appearance.
class PanelCard final : public QWidget {
public:
    using Fill = std::function<QColor(const QPalette&)>;
    PanelCard(qreal radius, Fill fill, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    Fill m_fill;
};
