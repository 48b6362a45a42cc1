// A label on a few lines, the last cut with an ellipsis only when the text does not fit.
#include "ui/ClampedLabel.h"

#include <QFont>
#include <gtest/gtest.h>

// Given the width its size hint asks for, a one-line label shows its text whole, whatever
// fraction of a pixel the text's width has; a few pixels less and it is cut.
TEST(ClampedLabel, AtItsOwnSizeHintOneLineShowsItsTextWhole)
{
    const QStringList titles{"Alpha", "Alpha, the competitors' prices in every market we sell in",
                             "Morning AI news", "Which of the twelve suppliers raised their prices this week?",
                             "Ostrilla release notes, weekly", "A watch on the rain over Lyon"};
    for (const QString& title : titles) {
        for (const int pixels : {13, 17}) {
            QFont font;
            font.setPixelSize(pixels);
            font.setBold(true);
            ClampedLabel label(1);
            label.setFont(font);
            label.setFullText(title);
            label.show();  // a hidden widget hears of its new size only when shown
            const int width = label.sizeHint().width();
            label.resize(width, label.heightForWidth(width));
            EXPECT_EQ(label.text(), title) << pixels << " px, " << width << " wide";
            label.resize(width - 3, label.heightForWidth(width - 3));
            EXPECT_TRUE(label.text().endsWith(QChar(0x2026))) << label.text().toStdString();
        }
    }
}
