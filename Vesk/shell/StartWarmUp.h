#pragma once
#include <QFuture>

// What the first windows wait for but no window needs to be made: the font database
// (fontconfig's files, every face's entry) and the session bus's connection. Each is
// set going on a thread of its own as the start begins, so the main thread builds the
// windows meanwhile and finds them ready, or waits only for what is left.
// Qt guards both for use from any thread.
class StartWarmUp {
public:
    StartWarmUp();
    // Waits for both: nothing may still run when the application object goes.
    ~StartWarmUp();
    StartWarmUp(const StartWarmUp&) = delete;
    StartWarmUp& operator=(const StartWarmUp&) = delete;

    void wait();
    int fontFamilies() const { return m_families; }

private:
    QFuture<void> m_fonts;
    QFuture<void> m_bus;
    int m_families = 0;
};
