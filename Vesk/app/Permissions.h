#pragma once
#include "base/Later.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class PermissionProbe;
class QTimer;

// What the desktop allows this program, for the whole program: accessibility
// (reading and driving other applications) and screen capture. Re-checks whenever
// the program becomes active again and, while one is missing on a desktop that
// does not announce its changes, every 3 s.
class Permissions : public QObject {
    Q_OBJECT
public:
    enum class Which { accessibility, screen };

    static Permissions& shared();
    explicit Permissions(PermissionProbe& probe, QObject* parent = nullptr);

    bool accessibility() const { return m_accessibility; }
    bool screen() const { return m_screen; }
    // Set once fix() has sent the user to the desktop's settings; never cleared.
    bool sentToSettings() const { return m_sentToSettings; }

    void check();
    // Checks, then runs `then` once the desktop has answered the question out about
    // accessibility, at once when none is out. After answerLimitMs without an answer
    // the last one stands, as for a desktop that never answers.
    void whenAnswered(std::function<void()> then, const Later::Schedule& later = Later::mainQueue());
    static constexpr int answerLimitMs = 5000;
    // Asks for `which` (without one: the first missing, accessibility first) and
    // opens the desktop's settings for it.
    void fix(std::optional<Which> which = std::nullopt);

    // The command that turns assistive technologies on when the desktop's switch
    // says on but the bus says off.
    static QString resetCommand();
    // Starts the program again and quits this one.
    static void reopen();

    bool recheckRunning() const { return m_timer != nullptr; }
    // Every change is announced by the signals below: no one need poll check().
    bool announced() const;

Q_SIGNALS:
    // The screenshot keys follow these: their monitors go in when accessibility
    // turns on; their capture switch takes a fresh screen reading.
    void accessibilityChanged(bool on);
    void screenChanged(bool fresh);
    void sentToSettingsChanged();

private:
    PermissionProbe& m_probe;
    bool m_accessibility = false;
    bool m_screen = false;
    bool m_sentToSettings = false;
    QTimer* m_timer = nullptr;
};
