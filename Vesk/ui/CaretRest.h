#pragma once
// The text caret blinks only while one of the program's windows is active.
#include <QObject>

class QGuiApplication;

// A caret blinking in a window the user is not typing in wakes the program twice
// a second for nothing (the setup's first window, left open behind another
// program, did so all day). While no window of the program is active the caret
// stands still; it blinks again at the desktop's rate once one is.
class CaretRest : public QObject {
    Q_OBJECT
public:
    // Follows `app`'s state from now on; the desktop's rate is the one in force now.
    explicit CaretRest(QGuiApplication* app);
    // The rate while active, in ms a blink (0: the caret never blinks).
    int flashMs() const { return m_flashMs; }

private:
    void follow(Qt::ApplicationState state);
    int m_flashMs = 0;
};
