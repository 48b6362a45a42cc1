/*
 * Checks how fuel figures are shortened for display, when the unit setting switches from tokens to
 * money, and how the help text begins and ends. The unit test changes one key in the shared
 * Defaults.
 */
#include "app/Fuel.h"
#include "platform/Defaults.h"

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(Fuel, CountIsCompact)
{
    // Thousands keep one rounded decimal below 10000 (1250 gives 1.3k, 9999 gives 10.0k) and lose
    // their remainder from there on, so 999999 stays 999k. Negative numbers are not shortened.
    const struct { qint64 n; const char* text; } cases[] = {
        {0, "0"},         {950, "950"},          {999, "999"},     {-5, "-5"},           {-20000, "-20000"},
        {1000, "1.0k"},   {1250, "1.3k"},        {9999, "10.0k"},  {10000, "10k"},       {15500, "15k"},
        {999999, "999k"}, {1000000, "1.0M"},     {2500000, "2.5M"}, {1234567890, "1234.6M"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fuel::count(c.n), QString::fromUtf8(c.text)) << c.n;
}

TEST(Fuel, OnlyApiInLowerCaseShowsMoney)
{
    Defaults& d = Defaults::shared();
    d.remove("fuel.unit");
    EXPECT_TRUE(Fuel::inTokens());
    for (const char* unit : {"tokens", "API", "Api", "", " api"}) {
        d.setText("fuel.unit", unit);
        EXPECT_TRUE(Fuel::inTokens()) << unit;
    }
    d.setInteger("fuel.unit", 1);  // a value of another kind counts as absent
    EXPECT_TRUE(Fuel::inTokens());
    d.setText("fuel.unit", "api");
    EXPECT_FALSE(Fuel::inTokens());
}

TEST(Fuel, HelpText)
{
    EXPECT_TRUE(Fuel::help().startsWith("Fuel: tokens are every token the runs went through (input, cache and output)"));
    EXPECT_TRUE(Fuel::help().endsWith("on a subscription you don't pay it. Pick one in Settings → Appearance."));
}
