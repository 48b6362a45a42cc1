/*
 * Supplies fixed test data and the words to report on it. scenarios() pairs a list of steps with a
 * run of user acts and the step id each act should finish, while corners() pairs sets of rings
 * with the corner the bubble should take. Both tables are built on the first call and handed out
 * by reference, so callers share one read-only copy that lasts until the program ends. The steps
 * in them go through step(), which asks GuideStep::kindOf for their kind, so a change to that
 * wording logic changes what the scenarios exercise. stepsLine and placeWord turn steps and panel
 * positions into short text.
 */
#include "guide/GuideScenarios.h"

#include <QStringList>
#include <tuple>

namespace GuideScenarios {
namespace {

using A = GuideAct;

// The click lands on the centre: `box` (400, 200, 500 by 40) gives the point (650, 220).
GuideAct clickOn(const QRectF& r)
{
    return A::click(r.center());
}

}  // namespace

GuideStep step(int id, const QString& say, const QRectF& target, const std::optional<QString>& given)
{
    GuideStep s;
    s.id = id;
    s.say = say;
    s.target = target;
    s.role = QStringLiteral("textfield");
    // Unpacks both halves of the pair at once. "Type: nearest cafe to me, then press Enter" gives
    // kind type with thenEnter true, which is why that scenario expects nothing from a letter and
    // step 1 from Return.
    std::tie(s.kind, s.thenEnter) = GuideStep::kindOf(say, given);
    return s;
}

const QList<Scenario>& scenarios()
{
    // The third value of an act is the id of the step it should finish, or nullopt when it should
    // finish none; it is an id, not a position, as the lists starting at 4 show. The acts of one
    // scenario build on each other, so their order matters: clicking `box` finishes step 1 once,
    // and the same click again finishes nothing because step 2 wants typing.
    static const QList<Scenario> all{
        {QStringLiteral("three steps on one box"),
         {step(1, QStringLiteral("Click the search bar"), box), step(2, QStringLiteral("Type: onion ring recipe"), box),
          step(3, QStringLiteral("Press Enter to search"), box)},
         {{QStringLiteral("click the box"), clickOn(box), 1},
          {QStringLiteral("click it again"), clickOn(box), std::nullopt},
          {QStringLiteral("type o"), A::typed(box), 2},
          {QStringLiteral("type n"), A::typed(box), std::nullopt},
          {QStringLiteral("Return"), A::returnKey(box), 3}}},
        {QStringLiteral("type then Enter on one box"),
         {step(1, QStringLiteral("Type: onion ring recipe"), box), step(2, QStringLiteral("Press Enter to search"), box)},
         {{QStringLiteral("click the box"), clickOn(box), std::nullopt},
          {QStringLiteral("Return before typing"), A::returnKey(box), std::nullopt},
          {QStringLiteral("type o"), A::typed(box), 1},
          {QStringLiteral("Return"), A::returnKey(box), 2}}},
        {QStringLiteral("typing somewhere else"),
         {step(1, QStringLiteral("Type: onion ring recipe"), box)},
         {{QStringLiteral("type in another box"), A::typed(far), std::nullopt},
          {QStringLiteral("type in the box"), A::typed(box), 1}}},
        {QStringLiteral("type, then Enter, as one step"),
         {step(1, QStringLiteral("Type: nearest cafe to me, then press Enter"), box)},
         {{QStringLiteral("type n"), A::typed(box), std::nullopt},
          {QStringLiteral("Return"), A::returnKey(box), 1}}},
        {QStringLiteral("the guide's own kinds"),
         {step(1, QStringLiteral("Search box"), box, QStringLiteral("click")),
          step(2, QStringLiteral("Enter your email"), box, QStringLiteral("type"))},
         {{QStringLiteral("type x"), A::typed(box), std::nullopt},
          {QStringLiteral("click the box"), clickOn(box), 1},
          {QStringLiteral("type x"), A::typed(box), 2}}},
        {QStringLiteral("a clicked box grows far away"),
         {step(4, QStringLiteral("Click the Search Products box"), small), step(5, QStringLiteral("Type: running shoes"), small),
          step(6, QStringLiteral("Press Return to search"), small)},
         {{QStringLiteral("click the small box"), clickOn(small), 4},
          {QStringLiteral("type in the grown box, far off"), A::typed(grown, true, true), 5},
          {QStringLiteral("Return in the grown box"), A::returnKey(grown, true, true), 6}}},
        {QStringLiteral("typing in a far box does not count"),
         {step(4, QStringLiteral("Click the Search Products box"), small), step(5, QStringLiteral("Type: running shoes"), small)},
         {{QStringLiteral("click the small box"), clickOn(small), 4},
          {QStringLiteral("type in a far box that didn't take focus from the click"), A::typed(far, true), std::nullopt},
          {QStringLiteral("type in a box just beside it"), A::typed(beside, true), 5}}},
        {QStringLiteral("two controls, any order"),
         {step(1, QStringLiteral("Click Save"), box), step(2, QStringLiteral("Click Cancel"), second)},
         {{QStringLiteral("click Cancel"), clickOn(second), 2},
          {QStringLiteral("click Save"), clickOn(box), 1}}},
    };
    return all;
}

const QList<Corner>& corners()
{
    // These rings are in a space where y grows upward. With `area` running from y 80 to 900, the
    // ring at y 820 is near the top and the one at y 120 near the bottom.
    static const QList<Corner> all{
        {QStringLiteral("no rings"), {}, QStringLiteral("top right")},
        {QStringLiteral("a ring under the top right"), {QRectF(1360, 820, 60, 40)}, QStringLiteral("bottom right")},
        {QStringLiteral("rings top right and bottom right"), {QRectF(1360, 820, 60, 40), QRectF(1360, 120, 60, 40)},
         QStringLiteral("bottom left")},
    };
    return all;
}

QString stepsLine(const QList<GuideStep>& steps)
{
    QStringList parts;
    for (const GuideStep& s : steps)
        parts << QString::number(s.id) + QLatin1Char(' ') + GuideStep::word(s.kind) + (s.thenEnter ? QStringLiteral("+enter") : QString());
    return parts.join(QStringLiteral(", "));
}

QString placeWord(const QPointF& p, const QSizeF& size, const QRectF& a)
{
    // A panel counts as touching an edge when it is less than 40 points from it. As y grows
    // upward, a.bottom(), the largest y, is the upper edge: with `area` and `panel`, an origin of
    // (1110, 430) reaches 880, which is above 900 - 40, so the word is "top". The top is tested
    // first, so a panel tall enough to touch both edges is "top" as well.
    const double edge = 40;
    QString word = a.bottom() - edge < p.y() + size.height() ? QStringLiteral("top")
                   : p.y() < a.top() + edge                  ? QStringLiteral("bottom")
                                                             : QStringLiteral("middle");
    // The side is judged by the panel's left edge, not its centre. In `area` the middle is x 735,
    // so an origin at 1110 is "right" and one at exactly 735 is "left".
    word += a.center().x() < p.x() ? QStringLiteral(" right") : QStringLiteral(" left");
    return word;
}

}  // namespace GuideScenarios
