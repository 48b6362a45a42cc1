/*
 * Pins how written text becomes words that can be said, as two tables of input and expected
 * output. VoiceText::spoken rewrites figures, units and abbreviations. VoiceText::plain drops
 * markdown, code blocks and web addresses and puts figures into words as well, so a change to the
 * rules for figures can break rows in both tables.
 */
#include "voice/Voice.h"
#include "support/QtPrinting.h"
#include "voice/VoiceText.h"

#include <gtest/gtest.h>

TEST(VoiceSpoken, FiguresUnitsAndAbbreviationsInWords)
{
    // A money amount without a scale splits at the point: "$3.50" gives 3 dollars and 50 cents.
    // With a scale the number stays whole and the scale goes before the unit, so "$2.5M" gives "2
    // point 5 million dollars". After a dollar sign a small m also means million. A hyphen between
    // digits reads as "to", in a date too.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"$3.50", "3 dollars and 50 cents"},
        {"It costs $1,200.99 now", "It costs 1,200 dollars and 99 cents now"},
        {"$5", "5 dollars"},
        {"$5k", "5 thousand dollars"},
        {"$ 5 K budget", "5 thousand dollars budget"},
        {"$2.5M", "2 point 5 million dollars"},
        {"$2.5m raised", "2 point 5 million dollars raised"},
        {"5-10%", "5 to 10 percent"},
        {"3 – 5 days", "3 to 5 days"},
        {"72°F", "72 degrees"},
        {"it is 20 ° C", "it is 20 degrees"},
        {"50 %", "50 percent"},
        {"2.5 km", "2 point 5 kilometers"},
        {"3mi away", "3 miles away"},
        {"6 ft tall", "6 feet tall"},
        {"45 min", "45 minutes"},
        {"2 hrs and 1hr", "2 hours and 1 hours"},
        {"A & B", "A and B"},
        {"A&B", "A and B"},
        {"e.g. apples, i.e. fruit", "for example apples, that is fruit"},
        // "vs." before a space: no word boundary after the full stop, so it stays.
        {"cats vs. dogs vs dogs", "cats versus. dogs versus dogs"},
        {"2024-05-01", "2024 to 05 to 01"},
        {"version 3.14 is out", "version 3 point 14 is out"},
        // Unit words inside longer words are left alone.
        {"5 kmh", "5 kmh"},
        {"10 minutes", "10 minutes"},
        // Two spaces become one in a single pass: three become two.
        {"a   b", "a  b"},
        {"a    b", "a  b"},
        {"", ""},
        {"No figures here.", "No figures here."},
    };
    // The rows hold signs such as ° and –, so both sides are decoded as UTF-8. A failing row
    // prints its input and the rest still run.
    for (const auto& c : cases) EXPECT_EQ(VoiceText::spoken(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(VoicePlain, DropsWhatCannotBeSaid)
{
    // A fence that is never closed swallows everything to the end. In a table the separator row
    // disappears, and the cells of each other row are joined with commas and closed with a full
    // stop: "| a | | b |" gives "a, , b.", with the empty cell kept. List marks go, but the number
    // of a numbered item stays.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"```\ncode();\n```", ""},
        {"Before\n```swift\nlet x = 1\n```\nAfter", "Before\nAfter"},
        {"Before\n```\nnever closed\nstill code", "Before"},
        {"  ```  \ninside\n```\nout", "out"},
        {"See [the docs](https://example.com/docs) for more", "See the docs for more"},
        {"https://example.com/page", ""},
        {"Go to https://example.com/page now", "Go to now"},
        {"# Heading", "Heading"},
        {"### Deep heading", "Deep heading"},
        {"> quoted words", "quoted words"},
        {"- first item", "first item"},
        {"* star item", "star item"},
        {"+ plus item", "plus item"},
        {"1. numbered stays", "1. numbered stays"},
        {"This is **bold** and _italic_ and `code`", "This is bold and italic and code"},
        {"| Name | Price |\n|---|:---:|\n| Tea | $3.50 |", "Name, Price.\nTea, 3 dollars and 50 cents."},
        {"| a | | b |", "a, , b."},
        {"| :--: | -- |", ""},
        {"\n\n  \nText\n\n", "Text"},
        {"\t  indented line  \t", "indented line"},
        {"**", ""},
        {"- ", ""},
        {"Costs $5 & takes 2 hrs\n- 5-10% off", "Costs 5 dollars and takes 2 hours\n5 to 10 percent off"},
    };
    for (const auto& c : cases) EXPECT_EQ(VoiceText::plain(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}
