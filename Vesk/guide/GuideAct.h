#pragma once
#include "guide/GuideStep.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <optional>

// What the user just did in another app: a left click at a point (the guide's
// top-left space), or a key that typed text or was Return, with what had the
// keyboard focus then.
struct GuideAct {
    enum class Kind { click, typed, returnKey };

    Kind kind = Kind::click;
    QPointF point;                // click only
    std::optional<QRectF> focus;  // the focused element's frame; none when it could not be read
    bool text = false;            // the focused element takes text
    bool afterClick = false;      // it took the focus right after a click that crossed a step off

    static GuideAct click(QPointF at) { return {Kind::click, at, std::nullopt, false, false}; }
    static GuideAct typed(std::optional<QRectF> focus, bool text = false, bool afterClick = false)
    {
        return {Kind::typed, {}, focus, text, afterClick};
    }
    static GuideAct returnKey(std::optional<QRectF> focus, bool text = false, bool afterClick = false)
    {
        return {Kind::returnKey, {}, focus, text, afterClick};
    }
};

namespace Guide {

// The id of the step this act finishes: the first open step, in list order,
// that the act fits; none when no step does. An open step is not done, and no
// earlier step still to do is on the same control or the same target.
std::optional<int> crossing(const QList<GuideStep>& steps, const GuideAct& act);

inline constexpr double clickMargin = 10;
inline constexpr double focusMargin = 6;
inline constexpr double wideMargin = 120;

}  // namespace Guide
