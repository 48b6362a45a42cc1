#include "guide/GuideAct.h"

namespace Guide {
namespace {

QRectF grown(const QRectF& r, double by)
{
    return r.adjusted(-by, -by, by, by);
}

// Same control number (both known) or exactly the same target (both known).
bool sameControl(const GuideStep& a, const GuideStep& b)
{
    if (a.control && b.control && *a.control == *b.control) return true;
    return a.target && b.target && *a.target == *b.target;
}

bool open(const QList<GuideStep>& steps, const GuideStep& step)
{
    if (step.done) return false;
    for (const GuideStep& other : steps)
        if (other.id < step.id && !other.done && sameControl(other, step)) return false;
    return true;
}

bool focusFits(const GuideAct& act, const GuideStep& step)
{
    if (!act.focus || !step.target) return true;
    if (act.focus->intersects(grown(*step.target, focusMargin))) return true;
    if (!act.text) return false;
    // The field the user clicked may have grown or moved away from the target.
    if (act.afterClick) return true;
    return act.focus->intersects(grown(*step.target, wideMargin));
}

// The Return that follows typing in a box belongs to that box's typing step,
// even when the box is not where it was.
bool afterTyping(const QList<GuideStep>& steps, const GuideAct& act, const GuideStep& step)
{
    if (!act.text || act.afterClick || !act.focus || !step.target) return false;
    if (act.focus->intersects(grown(*step.target, wideMargin))) return false;
    for (const GuideStep& other : steps)
        if (other.id < step.id && other.done && other.kind == GuideStep::Kind::type && sameControl(other, step)) return true;
    return false;
}

bool fits(const QList<GuideStep>& steps, const GuideAct& act, const GuideStep& step)
{
    using K = GuideStep::Kind;
    switch (act.kind) {
    case GuideAct::Kind::click:
        return step.kind == K::click && step.target && grown(*step.target, clickMargin).contains(act.point);
    case GuideAct::Kind::typed:
        return step.kind == K::type && !step.thenEnter && focusFits(act, step);
    case GuideAct::Kind::returnKey:
        if (step.kind != K::enter && !(step.kind == K::type && step.thenEnter)) return false;
        return focusFits(act, step) || afterTyping(steps, act, step);
    }
    return false;
}

}  // namespace

std::optional<int> crossing(const QList<GuideStep>& steps, const GuideAct& act)
{
    for (const GuideStep& step : steps)
        if (open(steps, step) && fits(steps, act, step)) return step.id;
    return std::nullopt;
}

}  // namespace Guide
