#pragma once
// The text caret blinks only while the user may be typing: a window of the program
// active and a key or click not long ago.
#include <QObject>
#include <QTimer>

class QGuiApplication;

// A caret blinking in a window the user is not typing in wakes the program twice
// a second for nothing (the setup's first window, left open behind another
// program, did so all day; a mission window left open while a run works repainted
// its composer between the marks' steps). While no window of the program is
// active, or once the user has neither typed nor clicked for quietMs, the caret
// stands still, shown; a key, a click or a window becoming active starts its
// blinking again at the desktop's rate.
class CaretRest : public QObject {
    Q_OBJECT
public:
    static constexpr int defaultQuietMs = 10000;
    // Follows `app`'s state and input from now on; the desktop's rate is the one in force now.
    explicit CaretRest(QGuiApplication* app);
    // The rate while active, in ms a blink (0: the caret never blinks).
    int flashMs() const { return m_flashMs; }
    // How long the caret blinks after the last key or click (tests shorten it).
    void setQuietMs(int ms) { m_quiet.setInterval(ms); }
    bool blinking() const;
    // The caret stands still: no window of the program is active, or the user has
    // been idle for quietMs. What only the user's typing needs rests with it.
    bool resting() const { return m_resting; }
    // The one following the program now (the last made of those alive), if any.
    static CaretRest* current();
    ~CaretRest() override;

Q_SIGNALS:
    void restingChanged(bool resting);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(Qt::ApplicationState state);
    void blink(bool on);
    int m_flashMs = 0;
    bool m_resting = false;
    CaretRest* m_before = nullptr;
    QTimer m_quiet;
};
