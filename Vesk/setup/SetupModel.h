#pragma once
#include "base/Later.h"
#include "setup/Setup.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The setup checklist's state and the Claude sign-in behind the run gate: the
// programs found, the sign-in, the microphone and its permissions. While its
// window shows it re-checks every 2 s. Main thread only.
class SetupModel : public QObject {
    Q_OBJECT
public:
    // A permission as the desktop answers it. This desktop asks none for the
    // microphone or speech recognition: both read as authorized.
    enum class Status { notDetermined, restricted, denied, authorized };

    // What the model reads of the computer and asks of it; tests hand in their own.
    struct Sources {
        std::function<bool(const QString& program)> found;
        std::function<std::optional<QString>()> micName;
        std::function<Status()> mic;
        std::function<Status()> speech;
        std::function<void()> requestMic;
        std::function<void()> requestSpeech;
        std::function<void(const QString& page)> openPrivacy;  // "Microphone", "SpeechRecognition"
        std::function<void(std::function<void(std::optional<Setup::Auth>)>)> authStatus;
        Later::Schedule later;
        // mic() and speech() answer the same for the program's life: no one need ask again.
        bool statusesFixed = false;
        static Sources live();
    };

    static constexpr int recheckMs = 2000;

    static SetupModel& shared();
    explicit SetupModel(Sources sources = Sources::live(), QObject* parent = nullptr);
    ~SetupModel() override;

    bool claude() const { return m_claude; }
    void setClaude(bool on);
    std::optional<bool> signedIn() const { return m_signedIn; }
    void setSignedIn(std::optional<bool> on);
    QString account() const { return m_account; }
    void setAccount(const QString& account);
    bool console() const { return m_console; }
    void setConsole(bool on);
    bool uv() const { return m_uv; }
    void setUv(bool on);
    std::optional<QString> micName() const { return m_micName; }
    void setMicName(const std::optional<QString>& name);
    Status mic() const { return m_mic; }
    void setMic(Status status);
    Status speech() const { return m_speech; }
    void setSpeech(Status status);
    // A frozen model starts no re-check (the render mode's).
    bool frozen() const { return m_frozen; }
    void setFrozen(bool on) { m_frozen = on; }

    // claude, signed in with a plan, and uv.
    bool ready() const;
    bool checking() const { return m_checking; }
    bool polling() const { return m_tick != nullptr; }

    // Reads the programs, the microphone and the permissions again, then
    // checks the sign-in.
    void refresh();
    // Brings the sign-in up to date, then calls `then`. A call made while a
    // check is on its way waits for that check's answer.
    void checkSignIn(std::function<void()> then);
    void start();
    void stop();
    // Asks for the microphone and speech recognition, or opens the settings of
    // the one refused (one per press).
    void allowVoice();

    // The account line: "Max plan · a@b.c", the parts that are there.
    static QString accountLine(const Setup::Auth& auth);

Q_SIGNALS:
    void changed();

private:
    void answered(const std::optional<Setup::Auth>& auth);
    void schedule();

    Sources m_sources;
    bool m_claude = false;
    std::optional<bool> m_signedIn;
    QString m_account;
    bool m_console = false;
    bool m_uv = false;
    std::optional<QString> m_micName;
    Status m_mic = Status::notDetermined;
    Status m_speech = Status::notDetermined;
    bool m_frozen = false;
    bool m_checking = false;
    QList<std::function<void()>> m_waiting;
    std::unique_ptr<QObject> m_tick;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
