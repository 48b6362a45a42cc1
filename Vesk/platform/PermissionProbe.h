#pragma once
#include "platform/Service.h"

#include <QObject>
#include <memory>

// What the desktop allows this program: reading and driving other applications
// (accessibility: the AT-SPI bus is reachable and assistive technologies are
// enabled), taking screenshots and watching keys (screen capture, input
// monitoring: an X11 session with the XTest and XInput extensions; never on
// Wayland). Answers are the last known ones and never block; an answer that
// changes on its own is announced by changed().
class PermissionProbe : public QObject, public Service<PermissionProbe> {
    Q_OBJECT
public:
    enum class Pane { accessibility, screenCapture, inputMonitoring };

    static std::unique_ptr<PermissionProbe> makeNative();

    virtual bool accessibility() = 0;
    virtual bool screenCapture() = 0;
    virtual bool inputMonitoring() = 0;
    // True when changed() tells of every change of an answer, so that no one need
    // ask again on a timer; a desktop that answers only when asked says false.
    virtual bool announcesChanges() const { return false; }
    // True while a question about accessibility is out and accessibility() still
    // gives the answer before it; answered() tells when it comes.
    virtual bool answering() const { return false; }

    // Asks the desktop to turn on assistive technologies.
    virtual void requestAccessibility() = 0;
    // Opens the desktop's settings where the user allows it; false when none could be opened.
    virtual bool openSettings(Pane pane) = 0;
    // Starts this program again once the current process has ended (the caller quits).
    virtual void relaunchAfterExit() = 0;

Q_SIGNALS:
    void changed();
    // The question out has its answer, changed or not (after changed() when it changed).
    void answered();
};
