/*
 * Checks the strict number reader and the conversion of metres to rounded miles.
 */
#include "maps/Numbers.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

// The whole text must be a decimal number, with no spaces, hexadecimal, digits of other scripts or
// words for infinity. A value too small to hold is accepted as 0, as with "1e-400", but one too
// large, as with "1e999", is refused.
TEST(Numbers, ReadsOnlyAWholeDecimalNumber)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"40.7", 40.7}, {"-74", -74}, {"+3", 3}, {"3.", 3}, {".5", 0.5}, {"-.5", -0.5},
        {"1e3", 1000}, {"2.5E-2", 0.025}, {"1e-400", 0}, {"007", 7},
        {"", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"nan", std::nullopt},
        {"inf", std::nullopt}, {"-Infinity", std::nullopt}, {"0x1A", std::nullopt}, {"1e999", std::nullopt},
        {"1,5", std::nullopt}, {"1.2.3", std::nullopt}, {"e5", std::nullopt}, {".", std::nullopt},
        {"+-1", std::nullopt}, {"1e", std::nullopt}, {"١٢", std::nullopt}, {"12abc", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = Numbers::read(QString::fromUtf8(c.text));
        ASSERT_EQ(got.has_value(), c.value.has_value()) << c.text;
        if (c.value) {
            EXPECT_DOUBLE_EQ(*got, *c.value) << c.text;
        }
    }
}

// Halves move away from zero on both sides: 2.25 gives 2.3, where rounding to even would give 2.2,
// and -0.05 gives -0.1.
TEST(Numbers, MilesRoundHalfAwayFromZeroToOneDecimal)
{
    struct Case {
        double miles;  // as metres / 1609.34
        double rounded;
    };
    const Case cases[] = {{0.05, 0.1}, {0.04, 0.0}, {2.25, 2.3}, {2.449, 2.4}, {3651.04, 3651.0}, {0, 0}, {-0.05, -0.1}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(Numbers::miles(c.miles * 1609.34), c.rounded) << c.miles;
}
