// Matching the user's acts to steps: the replay table of every built-in
// scenario, and the rule's edges one by one.
#include "guide/GuideAct.h"
#include "guide/GuideGeometry.h"
#include "guide/GuideScenarios.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

namespace {

namespace S = GuideScenarios;

// Turns the optional id into words, so a failed comparison reads "step 2" against "nothing".
QString shown(std::optional<int> id)
{
    return id ? QStringLiteral("step %1").arg(*id) : QStringLiteral("nothing");
}

}  // namespace

TEST(GuideCrossing, EveryScenarioActFinishesItsStep)
{
    int acts = 0;
    for (const S::Scenario& scenario : S::scenarios()) {
        // Works on a copy, because steps are marked done below as the acts are replayed.
        QList<GuideStep> steps = scenario.steps;
        for (const S::Act& a : scenario.acts) {
            SCOPED_TRACE((scenario.title + ": " + a.label).toStdString());
            // The match returns an id and leaves the marking to the caller. The loop after it sets
            // that step done, so the next act is judged against the progress so far; without it a
            // Return would still wait for typing already finished.
            const auto got = Guide::crossing(steps, a.act);
            EXPECT_EQ(shown(got), shown(a.expected));
            for (GuideStep& s : steps)
                if (got && s.id == *got) s.done = true;
            ++acts;
        }
        // Every step the scenario meant to finish is done.
        for (const GuideStep& s : steps) EXPECT_TRUE(s.done) << scenario.title.toStdString() << " " << s.id;
    }
    // The fixed totals keep the loops above from passing on an empty or shortened table.
    EXPECT_EQ(acts, 24);
    EXPECT_EQ(S::scenarios().size(), 8);
    EXPECT_EQ(S::stepsLine(S::scenarios()[0].steps), "1 click, 2 type, 3 enter");
    EXPECT_EQ(S::stepsLine(S::scenarios()[3].steps), "1 type+enter");
}

TEST(GuideCrossing, EdgesOfTheRule)
{
    using A = GuideAct;
    const QRectF b = S::box;
    // The done flag matters for the Return rows: an enter step on the same box waits until the
    // typing before it is done.
    const auto type = [&](int id, bool done = false) {
        GuideStep s = S::step(id, "Type: onion ring recipe", b);
        s.done = done;
        return s;
    };
    const auto enter = [&](int id) { return S::step(id, "Press Enter to search", b); };
    struct Case {
        const char* name;
        QList<GuideStep> steps;
        GuideAct act;
        std::optional<int> expected;
    };
    GuideStep noTarget = S::step(1, "Type: far away", b);
    noTarget.target.reset();
    // Both steps carry control number 7 although their targets lie far apart. The click at (510,
    // 510) falls inside the second target, 500 to 520, yet finishes nothing while the first step
    // is open.
    GuideStep control1 = S::step(1, "Click Save", QRectF(10, 10, 20, 20));
    control1.control = 7;
    GuideStep control2 = S::step(2, "Click Save again", QRectF(500, 500, 20, 20));
    control2.control = 7;
    // The distance rows come in pairs, one on each side of a limit: a click counts at 10 points
    // and not at 11, a focus without text at 5 and not at 6, a text field at 119 and not at 120.
    // Change a limit and its pair has to move with it.
    const Case cases[] = {
        {"a focus that cannot be read: the first typing step, wherever it is", {type(1)}, A::typed(std::nullopt), 1},
        {"a step without a target takes any focus", {noTarget}, A::typed(S::far, true), 1},
        {"a click 10 points off the target still counts", {S::step(1, "Click Save", b)}, A::click({b.right() + 10, b.top()}), 1},
        {"a click 11 points off does not", {S::step(1, "Click Save", b)}, A::click({b.right() + 11, b.top()}), std::nullopt},
        {"a focus 5 points off counts for a field that takes no text",
         {type(1)}, A::typed(QRectF(b.right() + 5, b.top(), 10, 10)), 1},
        {"a focus 6 points off, only touching, taking no text, does not", {type(1)},
         A::typed(QRectF(b.right() + 6, b.top(), 10, 10)), std::nullopt},
        {"a text field 119 points off counts", {type(1)}, A::typed(QRectF(b.right() + 119, b.top(), 10, 10), true), 1},
        {"a text field 120 points off, only touching, does not", {type(1)},
         A::typed(QRectF(b.right() + 120, b.top(), 10, 10), true), std::nullopt},
        {"the Return after typing in a box that moved far", {type(1, true), enter(2)}, A::returnKey(S::far, true), 2},
        {"not when the far element takes no text", {type(1, true), enter(2)}, A::returnKey(S::far, false), std::nullopt},
        {"a Return waits for the typing step on its box", {type(1), enter(2)}, A::returnKey(b), std::nullopt},
        {"the same control number waits though the targets differ", {control1, control2},
         A::click(QPointF(510, 510)), std::nullopt},
        {"typing never finishes a step that wants Return too", {S::step(1, "Type: cafe, then press Enter", b)}, A::typed(b),
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shown(Guide::crossing(c.steps, c.act)), shown(c.expected));
    }
}

TEST(GuideCrossing, CornersOfTheBubble)
{
    for (const S::Corner& c : S::corners()) {
        SCOPED_TRACE(c.title.toStdString());
        // The place is compared as words and not as coordinates, so the table states where the
        // panel should end up relative to the area.
        const QPointF p = GuideGeometry::spot(S::panel, S::area, c.avoid);
        EXPECT_EQ(S::placeWord(p, S::panel, S::area), c.expected);
    }
    // Feeds the naming helper a fixed point, which tests it without the placing code that the loop
    // relies on.
    EXPECT_EQ(S::placeWord({16, 300}, S::panel, S::area), "middle left");
}
