// Reading the guide agent's answer, and the action a step's words ask for.
#include "guide/GuideAnswer.h"
#include "guide/GuideStep.h"

#include <gtest/gtest.h>

namespace {

using Step = GuideAnswer::Step;

// The defaults let a table row name just the parts it is about; a row without them expects an
// empty closing text and an unfinished guide.
GuideAnswer answer(QList<Step> steps, QString after = {}, bool done = false)
{
    return GuideAnswer{std::move(steps), std::move(after), done};
}

}  // namespace

TEST(GuideAnswer, ParseTable)
{
    struct Case {
        const char* text;
        std::optional<GuideAnswer> want;
    };
    // Builds an answer with twelve steps, s1 to s12, and expects the first nine back: a longer
    // list is cut and not refused.
    QString twelve = "{\"steps\": [";
    QList<Step> nine;
    for (int i = 1; i <= 12; ++i) {
        twelve += QString("%1{\"say\": \"s%2\"}").arg(i > 1 ? "," : "").arg(i);
        if (i <= 9) nine << Step{QString("s%1").arg(i), std::nullopt, std::nullopt};
    }
    twelve += "]}";
    // The table keeps bare char pointers, so these bytes need a name that lives as long as the
    // table.
    const QByteArray twelveUtf8 = twelve.toUtf8();
    // The JSON may sit inside other words, but two separate objects give nothing. A step without
    // "say" is dropped, while a bad "target" or "do", such as 2.5 or 7, is just left empty. A lone
    // "say" becomes one step, or the closing text when "done" is true; the string "yes" does not
    // count as true. An "after" with neither steps nor "done" is no answer.
    const Case cases[] = {
        {"Here you go:\n```json\n{\"steps\": [{\"say\": \"Click Save\", \"target\": 3, \"do\": \"click\"}], \"after\": \"Saved.\"}\n```\nGood luck",
         answer({{"Click Save", 3, QString("click")}}, "Saved.")},
        {"} then {", std::nullopt},
        {"no braces at all", std::nullopt},
        {"{\"say\": \"a\"} and {\"say\": \"b\"}", std::nullopt},
        {"{not json}", std::nullopt},
        {"{\"steps\": [{\"target\": 2}, {\"say\": \"Type hi\", \"target\": 2.5, \"do\": 7}]}",
         answer({{"Type hi", std::nullopt, std::nullopt}})},
        {"{\"say\": \"Click File\", \"target\": 4}", answer({{"Click File", 4, std::nullopt}})},
        {"{\"say\": \"Already there.\", \"done\": true, \"target\": 4}", answer({}, "Already there.", true)},
        {"{\"steps\": [], \"done\": true}", answer({}, {}, true)},
        {"{\"done\": \"yes\", \"steps\": [{\"say\": \"x\"}]}", answer({{"x", std::nullopt, std::nullopt}})},
        {"{\"after\": \"nothing to do\"}", std::nullopt},
        {"{\"steps\": \"no list\", \"say\": \"Click OK\"}", answer({{"Click OK", std::nullopt, std::nullopt}})},
        {twelveUtf8.constData(), answer(nine)},
    };
    for (const Case& c : cases) EXPECT_EQ(GuideAnswer::parse(QString::fromUtf8(c.text)), c.want) << c.text;
}

TEST(GuideStep, KindFromWordsTable)
{
    using K = GuideStep::Kind;
    struct Case {
        const char* say;
        std::optional<QString> given;
        K kind;
        bool thenEnter;
    };
    // A known given kind beats the words, and an unknown one such as "wiggle" is ignored. "Enter"
    // alone means the key, but "Enter your name" means typing. Words count whole, so "Entering the
    // room" falls through to a click.
    const Case cases[] = {
        {"Press Return to confirm", std::nullopt, K::enter, false},
        {"Enter", std::nullopt, K::enter, false},
        {"  Enter\t", std::nullopt, K::enter, false},
        {"Enter your name in the box", std::nullopt, K::type, false},
        {"Type hello and press Enter", std::nullopt, K::type, true},
        {"Paste the link, then enter", std::nullopt, K::type, true},
        {"Click the Save button", std::nullopt, K::click, false},
        {"Click the field", QString("type"), K::type, false},
        {"Type a name", QString("click"), K::click, false},
        {"Type a name", QString("enter"), K::enter, false},
        {"Type a name", QString("wiggle"), K::type, false},
        {"Hit enter", QString("jump"), K::enter, false},
        {"type it, hit return", std::nullopt, K::type, true},
        {"Entering the room", std::nullopt, K::click, false},
    };
    for (const Case& c : cases) {
        // The pair holds the kind and whether a Return belongs to the same typing step, as in
        // "Type hello and press Enter".
        const auto got = GuideStep::kindOf(QString::fromUtf8(c.say), c.given);
        EXPECT_EQ(got.first, c.kind) << c.say;
        EXPECT_EQ(got.second, c.thenEnter) << c.say;
    }
}
