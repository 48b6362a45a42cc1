#pragma once
#include "setup/SetupModel.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class Permissions;

// The permissions welcome window without its widgets: the microphone and
// speech statuses, the refresh while it shows (none where every status is fixed
// or announced), and its rows as data.
class WelcomeModel : public QObject {
    Q_OBJECT
public:
    using Status = SetupModel::Status;
    static constexpr int refreshMs = 1500;

    // One row of the window.
    struct Row {
        QString id;  // "accessibility", "mic", "screen"
        bool done = false;
        QString title;
        QString why;
        QString hint;  // empty: none
        QString button;
        bool optional = false;
        bool reopen = false;  // "Turned on? Reopen" under the button
        bool operator==(const Row&) const = default;
    };

    // Reads both statuses; no refresh runs until start().
    explicit WelcomeModel(Permissions& permissions, SetupModel::Sources sources = SetupModel::Sources::live(),
                          QObject* parent = nullptr);
    ~WelcomeModel() override;

    Permissions& permissions() { return m_permissions; }
    Status mic() const { return m_mic; }
    Status speech() const { return m_speech; }
    bool refreshing() const { return m_tick != nullptr; }
    // Accessibility and screen capture are both on.
    bool allNeeded() const;

    void refresh();
    void start();
    void stop();
    void askMic();
    void askSpeech();

    // What the window shows now.
    QList<Row> rows() const;
    bool resetHintShown() const;
    bool noteShown() const;
    QString footer() const;  // "Done" or "Later"

    static QString heading();
    static QString intro();
    static QString note();
    static QString resetText();

Q_SIGNALS:
    void changed();

private:
    void schedule();

    Permissions& m_permissions;
    SetupModel::Sources m_sources;
    Status m_mic;
    Status m_speech;
    std::unique_ptr<QObject> m_tick;
};
