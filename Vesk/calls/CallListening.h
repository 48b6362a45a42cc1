#pragma once
#include "base/Later.h"
#include "calls/AgentCallState.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class Ears;
class Kokoro;
class MicrophoneStream;
class SpeechRecognizer;
class SpeechRecognizerFeed;
class Voice;

// A call's ears: the microphone, speech recognition, the end of the user's
// turn, and cutting in on an answer. The microphone's thread shares only
// `Ears` with it.
class CallListening : public QObject {
public:
    using Phase = AgentCallState::Phase;

    // What the listening asks of the call it belongs to.
    class Call {
    public:
        virtual ~Call() = default;
        // Publishes the problem, logs it and ends the call.
        virtual void fail(const QString& problem) = 0;
        virtual void setPhase(Phase phase) = 0;
        virtual void publish() = 0;
        // The turn's picture (answered on the main thread), its note and kind.
        virtual void frame(std::function<void(std::optional<QString>)> answer) = 0;
        virtual std::optional<QString> frameNote() const = 0;
        virtual std::optional<QString> frameKind() const = 0;
        // A group's turn goes to the members who answer it.
        virtual void groupTurn(const QString& text) = 0;
        // The engine owes the turn's answer from now on.
        virtual void armTurnLimit() = 0;
    };

    static constexpr int tickMs = 100;  // the turn-end check
    // Seconds of audio the recogniser may still hold at a turn's end: at most
    // a tick's worth, all of it quiet by then.
    static constexpr double backlogAllowed = 0.1;

    CallListening(Call& call, AgentCallState& state, SpeechRecognizer& recognizer, Voice& voice, Kokoro& kokoro,
                  const Later::Schedule& schedule);
    ~CallListening() override;

    // Opens the microphone once; false (and the call failed) when it does not start.
    bool openMic();
    // Listens for the user's turn; `keep` goes on with what was heard so far.
    void listen(bool keep);
    // Listens for the user cutting in on the answer.
    void listenForBargeIn();
    // The level of one microphone chunk lasting `seconds`, on the main thread.
    void level(float x, double seconds);
    // The call ended: recognition, the microphone and the turn-end check stop.
    void stop();
    // The microphone's tap is installed.
    bool tapped() const { return bool(m_mic); }

private:
    void results(quint64 generation, bool duringAnswer, const std::optional<QString>& text, bool isFinal);
    void turnResult(const std::optional<QString>& text, bool isFinal);
    void tick();
    void scheduleTick();
    // The user's quiet is counted afresh from now.
    void startQuiet();
    void endTurn(const QString& text, const QDateTime& decided);
    void bargeIn();

    Call& m_call;
    AgentCallState& m_state;
    SpeechRecognizer& m_recognizer;
    Voice& m_voice;
    Kokoro& m_kokoro;
    const Later::Schedule& m_schedule;
    std::shared_ptr<Ears> m_ears;
    std::unique_ptr<MicrophoneStream> m_mic;  // the tap: installed while set
    std::shared_ptr<SpeechRecognizerFeed> m_task;
    std::unique_ptr<QObject> m_ticker;
    bool m_echo = false;
};
