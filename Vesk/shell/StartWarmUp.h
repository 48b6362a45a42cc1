#pragma once
#include <QFuture>
#include <future>

// What the first windows wait for but no window needs to be made: fontconfig's
// configuration and caches, and Qt's font database built from them. Each is set going
// on a thread of its own as the start begins, so the main thread builds the windows
// meanwhile and finds them ready, or waits only for what is left. fontconfig and Qt
// guard these for use from any thread. Not the session bus: the first connection makes
// Qt's bus thread, whose object then belongs to the thread that asked and is never
// freed when that is a pool thread (the leak check at exit reports it).
class StartWarmUp {
public:
    // Before the application object: fontconfig needs none, and making the
    // application takes a good share of the start.
    class Early {
    public:
        Early();
        void wait();

    private:
        std::shared_future<void> m_fontconfig;
    };

    explicit StartWarmUp(Early& early);
    // Waits for its own threads: nothing of Qt may still run when the application goes.
    ~StartWarmUp();
    StartWarmUp(const StartWarmUp&) = delete;
    StartWarmUp& operator=(const StartWarmUp&) = delete;

    void wait();
    int fontFamilies() const { return m_families; }

private:
    QFuture<void> m_fonts;
    int m_families = 0;
};
