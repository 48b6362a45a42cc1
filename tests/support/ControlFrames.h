#pragma once
#include "platform/Accessibility.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QTest>
#include <functional>

// Where the controls whose names pass sit in a program's windows, in the order a
// screen reader walks them, read from the accessibility bus as it would. Empty when
// none shows or the read gave no answer within `waitMs`.
inline QList<QRect> controlFrames(qint64 pid, const std::function<bool(const QString&)>& named, int waitMs)
{
    QList<QRect> found;
    bool done = false;
    Accessibility::Limits limits;
    limits.fields = Accessibility::fieldFrame;
    Accessibility::shared().read(pid, Accessibility::Start::app, limits, [&](const Accessibility::Snapshot& s) {
        for (const Accessibility::Element& e : s.elements)
            if (named(e.name) && e.frame && !e.frame->isEmpty()) found << *e.frame;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, waitMs)) return {};
    return found;
}
