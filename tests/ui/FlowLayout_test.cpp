// A row of controls that flows onto further lines where its width runs out: each
// control at its own size, lines from the leading edge, each centred on its line.
#include "ui/FlowLayout.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class Box : public QWidget {
public:
    Box(QSize hint, QWidget* parent) : QWidget(parent), m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

}  // namespace

TEST(FlowLayout, ControlsFlowOntoFurtherLinesAtTheirOwnSizes)
{
    struct Case {
        int width;
        QList<QPoint> at;  // each box's top-left corner
        int height;
    };
    // Boxes 60, 40 (taller) and 50 wide, 6 apart; the third is hidden in the last case.
    const QList<Case> cases{
        {200, {{0, 5}, {66, 0}, {112, 5}}, 30},  // one line: 162 wide, centred on the tallest
        {162, {{0, 5}, {66, 0}, {112, 5}}, 30},  // just wide enough
        {161, {{0, 5}, {66, 0}, {0, 36}}, 56},   // the third goes on below
        {90, {{0, 0}, {0, 26}, {0, 62}}, 82},    // one a line
        {40, {{0, 0}, {0, 26}, {0, 62}}, 82},    // narrower than a box: it keeps a line, cut to it
    };
    for (const Case& c : cases) {
        QWidget row;
        auto* flow = new FlowLayout(6, &row);
        QList<Box*> boxes;
        for (const QSize hint : {QSize(60, 20), QSize(40, 30), QSize(50, 20)}) {
            boxes << new Box(hint, &row);
            flow->addWidget(boxes.last());
        }
        EXPECT_TRUE(flow->hasHeightForWidth());
        EXPECT_EQ(flow->heightForWidth(c.width), c.height) << c.width;
        EXPECT_EQ(flow->sizeHint(), QSize(162, 30));
        EXPECT_EQ(flow->minimumSize(), QSize(60, 30));
        flow->setGeometry(QRect(0, 0, c.width, c.height));
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes.at(i)->pos(), c.at.at(i)) << c.width << ": box " << i;
            EXPECT_EQ(boxes.at(i)->width(), std::min(boxes.at(i)->sizeHint().width(), c.width)) << c.width << ": box " << i;
        }
    }

    // A hidden control takes no place.
    QWidget row;
    auto* flow = new FlowLayout(6, &row);
    auto* first = new Box(QSize(60, 20), &row);
    auto* hidden = new Box(QSize(40, 30), &row);
    auto* last = new Box(QSize(50, 20), &row);
    for (QWidget* w : {first, hidden, last}) flow->addWidget(w);
    hidden->hide();
    EXPECT_EQ(flow->sizeHint(), QSize(116, 20));
    EXPECT_EQ(flow->heightForWidth(116), 20);
    flow->setGeometry(QRect(0, 0, 116, 20));
    EXPECT_EQ(last->pos(), QPoint(66, 0));
}
