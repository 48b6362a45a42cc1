// A word-wrapped label centred in a column, as intro cards and empty pages lay
// it out: it takes the width of its text up to its maximum and shows all of its
// lines, where a plain QLabel guessed a quarter of the room and was cut off.
#include "ui/WrapLabel.h"

#include "support/Render.h"
#include "support/TextFit.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(WrapLabel, CentredItTakesItsTextsWidthUpToItsMaximumAndShowsEveryLine)
{
    const struct {
        const char* text;
        int maximum;
        bool oneLine;
    } cases[] = {
        {"Your chief of staff.", 360, true},
        {"Reads the news every morning, picks what matters to you and writes a short brief before you wake up.", 360, false},
        {"Your chief of staff: ask anything.", 320, true},
        {"Keeps an eye on the prices of the things you want and tells you the day one of them drops below your number.", 320, false},
    };
    for (const auto& c : cases) {
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        auto* card = new QWidget(&page);
        auto* inner = new QVBoxLayout(card);
        inner->setContentsMargins(24, 24, 24, 24);
        auto* label = new WrapLabel(QString::fromUtf8(c.text), card);
        label->setAlignment(Qt::AlignHCenter);
        label->setMaximumWidth(c.maximum);
        inner->addWidget(label, 0, Qt::AlignHCenter);
        column->addWidget(card, 0, Qt::AlignHCenter | Qt::AlignTop);
        column->addStretch(1);
        Render::grab(&page, QSize(700, 500));

        EXPECT_TRUE(allLinesShow(label)) << c.text << " at " << label->width() << "x" << label->height();
        EXPECT_LE(label->width(), c.maximum) << c.text;
        const int lineHeight = label->fontMetrics().lineSpacing();
        if (c.oneLine) {
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text())) << c.text;
            EXPECT_LT(label->height(), 2 * lineHeight) << c.text;
        } else {
            EXPECT_GT(label->width(), c.maximum - 40) << c.text;
        }
    }
}

TEST(WrapLabel, NarrowRoomWrapsToItAndStillShowsEveryLine)
{
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* label = new WrapLabel(QStringLiteral("Reads the news every morning and writes a short brief before you wake."), &page);
    label->setMaximumWidth(360);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch(1);
    Render::grab(&page, QSize(200, 400));
    EXPECT_LE(label->width(), 200);
    EXPECT_TRUE(allLinesShow(label)) << label->width() << "x" << label->height();
}
