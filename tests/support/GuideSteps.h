#pragma once
#include "guide/GuideStep.h"

#include <QRectF>
#include <optional>

// A guide step with its number, its target on screen (when it has one) and whether it is the last.
inline GuideStep guideStep(int id, std::optional<QRectF> target, bool done = false)
{
    GuideStep s;
    s.id = id;
    s.target = target;
    s.done = done;
    return s;
}
