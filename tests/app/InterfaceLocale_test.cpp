#include "app/InterfaceLocale.h"

#include "app/Clock.h"
#include "support/QtPrinting.h"

#include <QDate>
#include <gtest/gtest.h>

// The interface is English only: day names, months and AM/PM come in English
// whatever the desktop's language, in the region's own order where Qt knows it.
TEST(InterfaceLocale, DatesAreInEnglishWhateverTheSystemsLanguage)
{
    const QDate tuesday(2026, 3, 3);
    const QTime morning(4, 11);
    for (const char* system : {"de_DE", "ar_EG", "fr_FR", "ja_JP", "en_GB", "en_US", "C"}) {
        const QLocale locale = InterfaceLocale::make(QLocale(QString::fromLatin1(system)));
        EXPECT_EQ(locale.language(), QLocale::English) << system;
        EXPECT_EQ(locale.dayName(tuesday.dayOfWeek(), QLocale::ShortFormat), "Tue") << system;
        EXPECT_EQ(locale.monthName(3, QLocale::LongFormat), "March") << system;
        EXPECT_EQ(Clock::timeOf(morning, false, locale).toUpper(), "4:11 AM") << system;
        EXPECT_EQ(locale.zeroDigit(), "0") << system;
    }
    // The region's conventions stay: day before month in Germany.
    EXPECT_EQ(InterfaceLocale::make(QLocale("de_DE")).toString(tuesday, QLocale::ShortFormat), "03/03/2026");
    EXPECT_EQ(InterfaceLocale::make(QLocale("en_GB")).territory(), QLocale::UnitedKingdom);
}
