#pragma once
#include "platform/Accessibility.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QTest>
#include <functional>
#include <memory>

// Where the controls whose names pass sit in a program's windows, in the order a
// screen reader walks them, read from the accessibility bus as it would. Empty when
// none shows or the read gave no answer within `waitMs`. With `activeOnly` only the
// window the program says is active is read below its top, as a reader reads a window
// that has just come up: a whole program's tree is a thousand round trips through the
// bus and the program, over a minute under load.
inline QList<QRect> controlFrames(qint64 pid, const std::function<bool(const QString&)>& named, int waitMs,
                                  bool activeOnly = false)
{
    // Shared with the answer, which may come after this has given up waiting.
    struct Read {
        QList<QRect> found;
        bool done = false;
    };
    const auto read = std::make_shared<Read>();
    Accessibility::Limits limits;
    limits.fields = Accessibility::fieldFrame;
    // A program under load (and under the sanitizers) can take seconds to answer one
    // request; a screen reader waits that long too, rather than read half a tree.
    limits.timeoutMs = 15000;
    // The program's windows are the start's children, at index 0.
    if (activeOnly)
        limits.enter = [](const Accessibility::Element& e) { return e.parent != 0 || e.has(Accessibility::stateActive); };
    Accessibility::shared().read(pid, Accessibility::Start::app, limits, [read, named](const Accessibility::Snapshot& s) {
        for (const Accessibility::Element& e : s.elements)
            if (named(e.name) && e.frame && !e.frame->isEmpty()) read->found << *e.frame;
        read->done = true;
    });
    if (!QTest::qWaitFor([&] { return read->done; }, waitMs)) return {};
    return read->found;
}
