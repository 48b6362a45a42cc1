#pragma once
#include "fleet/view/FleetChart.h"

class QScrollArea;

// The "Cards" layout: one card per mission in as many columns, each at least
// 220 wide, as the width allows; the shown mission's card is outlined.
class FleetBoard : public FleetChart {
    Q_OBJECT
public:
    static constexpr int cardHeight = 130;
    static constexpr int narrowest = 220;
    static constexpr int spacing = 12;
    static constexpr int margin = 14;

    explicit FleetBoard(Open open, QWidget* parent = nullptr);

    // How many columns fit a width, and each card's width then.
    static int columns(int width);
    static double cardWidth(int width);

    QList<QWidget*> cards() const { return m_cards; }
    QScrollArea* scroller() const { return m_scroll; }

protected:
    void apply(bool reshaped) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QScrollArea* m_scroll;
    QWidget* m_grid;
    QList<QWidget*> m_cards;
};
