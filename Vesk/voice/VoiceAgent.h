#pragma once
#include "base/Later.h"
#include "platform/ModifierKeys.h"
#include "voice/LiveSessionDelegate.h"
#include "voice/VoiceHotkey.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AgentStore;
class LiveSession;
class Voice;

// Push-to-talk with the assistant: while the chosen modifier keys are held the
// computer listens; when they are let go the words go to a live engine session
// of the assistant, whose answer is spoken piece by piece as it streams in.
// Main thread only.
class VoiceAgent : public QObject, public LiveSessionDelegate {
    Q_OBJECT
public:
    enum class Phase { idle, listening, thinking, speaking };

    enum class Style { brief, normal, detailed };
    static QList<Style> allStyles();
    static QString rawValue(Style style);
    static std::optional<Style> styleFrom(const QString& raw);
    static QString label(Style style);
    static QString sentence(Style style);  // the spoken-length sentence of the prompt

    using Hotkey = VoiceHotkey;

    // The system prompt of a spoken conversation.
    static QString prompt(Style style);
    // What holding to talk says when there is no audio input at all.
    static QString noMicrophone() { return QStringLiteral("No microphone found."); }

    // Speech output, as the voice agent uses it.
    struct Speech {
        std::function<void()> stop;
        std::function<void(const QString& id)> begin;
        std::function<void(const QString& piece)> append;
        std::function<void()> end;
        std::function<std::optional<QString>()> speakingID;
    };
    // The program's speech output.
    static Speech systemSpeech();

    // Runs `then` once after `ms` on the main thread; dropping the answer first cancels it.
    using Schedule = Later::Schedule;
    static Schedule mainQueue();  // real timers

    // Not-held-long-enough limit, the speech-end poll and the quiet time before the session closes.
    static constexpr int holdMs = 250;
    static constexpr int speechPollMs = 300;
    static constexpr int idleMs = 600 * 1000;

    static VoiceAgent& shared();
    VoiceAgent(Voice& voice, Speech speech, AgentStore& store, ModifierKeys& keys, Schedule schedule,
               QObject* parent = nullptr);
    ~VoiceAgent() override;

    Phase phase() const { return m_phase; }
    QString heard() const { return m_heard; }
    QString said() const { return m_said; }
    bool enabled() const { return m_enabled; }
    Hotkey hotkey() const { return m_hotkey; }
    Style style() const { return m_style; }
    QString model() const;  // "model.voice"; empty: the default model
    void setEnabled(bool on);
    void setHotkey(const Hotkey& hotkey);
    void setStyle(Style style);
    void setModel(const QString& model);

    void startTalking();
    void stopTalking();
    void newConversation();
    // Ends the live session; the next question starts a new one that resumes the conversation.
    void closeSession();

    // LiveSessionDelegate
    void spoke(const QString& sentence, const QString& turn) override;
    void finished(const QString& turn, const std::optional<QString>& sessionID, bool ok) override;

    // For the views and tests.
    bool hasSession() const { return bool(m_session); }
    std::shared_ptr<LiveSession> session() const { return m_session; }
    std::optional<QString> sessionID() const { return m_sessionID; }
    ModifierKeys::Reach keysReach() const { return m_keys.reach(); }

Q_SIGNALS:
    void phaseChanged(VoiceAgent::Phase phase);
    void heardChanged(const QString& heard);
    void saidChanged(const QString& said);
    void enabledChanged(bool enabled);
    void hotkeyChanged();
    void styleChanged();
    void modelChanged();

private:
    void setup();
    void installHotkey();
    void keysChanged(ModifierKeys::Held held);
    void ask(const QString& text);
    void touchIdle();
    void watchSpeech(const QString& turn);
    void speechTick(const QString& turn);
    void hide();
    void setPhase(Phase phase);
    void setHeard(const QString& heard);
    void setSaid(const QString& said);

    Voice& m_voice;
    Speech m_speech;
    AgentStore& m_store;
    ModifierKeys& m_keys;
    Schedule m_schedule;

    Phase m_phase = Phase::idle;
    QString m_heard;
    QString m_said;
    bool m_enabled = true;
    Hotkey m_hotkey;
    Style m_style = Style::normal;

    bool m_fnHeld = false;
    std::unique_ptr<QObject> m_pendingStart;
    bool m_monitorsInstalled = false;
    std::shared_ptr<LiveSession> m_session;
    std::optional<QString> m_sessionID;
    std::unique_ptr<QObject> m_idleTimer;
    std::unique_ptr<QObject> m_doneTimer;
    // Each dictation's number: a final text for an earlier one changes nothing.
    quint64 m_listen = 0;
};
