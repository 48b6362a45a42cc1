#pragma once
#include "base/Owner.h"

#include <QPointer>

class QWidget;

// What every one-of-a-kind window of the program does alike: it opens in the
// middle of the screen, comes to the front when asked for again, and a toggle
// closes (hides) it only while it is the window the user is working in.
namespace SingleWindow {

// Places the window in the middle of the primary screen.
void centre(QWidget* window);
// Shows the window, out of the minimised state, raised and active.
void bringForward(QWidget* window);
// Whether a toggle should close it: shown, and the active window of the active application.
bool inFront(const QWidget* window);

// The one window of a kind is held with the process's long-lived objects. Handed over
// once made, it is newer than the models it was made from, so it goes before them.
template <class W>
struct Kept {
    QPointer<W> window;
    ~Kept() { delete window.data(); }
};

// The window of kind W, if one was made.
template <class W>
W* kept()
{
    Kept<W>* slot = Owner::current().find<Kept<W>>();
    return slot ? slot->window.data() : nullptr;
}

template <class W>
W* keep(W* window)
{
    Owner::current().get<Kept<W>>([] { return new Kept<W>; }).window = window;
    return window;
}

}  // namespace SingleWindow
