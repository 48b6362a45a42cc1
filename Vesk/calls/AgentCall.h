// calls/: voice calls with agents: the call (start and end, listening, speech,
// group rounds) with its plain rules and fixed texts, a call's camera and screen
// sharing, and the call bar's rules; the call's widgets are in view/.

#pragma once
#include "base/Later.h"
#include "calls/AgentCallState.h"
#include "calls/CallGroupRounds.h"
#include "calls/CallListening.h"
#include "calls/CallReplies.h"
#include "calls/CallRules.h"
#include "calls/GroupCall.h"
#include "calls/ScreenShare.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamAvatar.h"
#include "voice/LiveSessionDelegate.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class AgentStore;
class Kokoro;
class LiveSession;
class SpeechRecognizer;
class Voice;
struct DirectChat;

// A hands-free voice call with the assistant, one member of a direct chat or a
// group: the microphone and speech recognition hear the user, a pause ends the
// turn, the turn goes to a live engine session and the streamed answer is
// spoken phrase by phrase. At most one call at a time. Main thread only; its
// topics are parts it owns, each handed the call's state and what it asks of
// the call.
class AgentCall : public QObject,
                  public LiveSessionDelegate,
                  private CallListening::Call,
                  private CallReplies::Call,
                  private CallGroupRounds::Call {
    Q_OBJECT
public:
    using Phase = AgentCallState::Phase;
    using Timing = AgentCallState::Timing;
    using Clock = AgentCallState::Clock;

    // A whole number below n, each equally likely.
    using Random = std::function<int(int n)>;

    static AgentCall& shared();
    // Runs `made` with the shared call once it exists (at once when it does), while
    // `context` lives: for those that follow calls without making the call object.
    static void whenMade(QObject* context, std::function<void(AgentCall&)> made);
    AgentCall(AgentStore& store, Voice& voice, Kokoro& kokoro, SpeechRecognizer& recognizer, Later::Schedule schedule,
              Random random = {}, QObject* parent = nullptr);
    ~AgentCall() override;

    static bool callable(const ChatID& chat, const AgentStore& store);
    // A direct or group chat by its id, also a group whose runs the store does not show yet.
    static std::optional<DirectChat> findChat(const QString& id, const AgentStore& store);
    void start(const ChatID& chat, AgentStore& store, bool video, bool screen);
    void end() override;
    // A sample call for the screen renderer: no sound, no engine, no log.
    void preview(const ChatID& chat, AgentStore& store, bool video, bool screen);

    Phase phase() const { return m_state.phase; }
    std::optional<ChatID> chat() const { return m_state.chat; }
    QString name() const { return m_state.name; }
    TeamAvatar avatar() const { return m_state.avatar; }
    QString heard() const { return m_state.heard; }
    QString said() const { return m_state.said; }
    int turns() const { return m_state.turns; }
    std::optional<Timing> timing() const { return m_state.timing; }
    QDateTime started() const { return m_state.started; }
    std::optional<QString> problem() const { return m_state.problem; }
    QString model() const { return m_state.model; }
    QString kind() const { return m_state.kind; }
    QString callHome() const { return m_state.callHome; }
    std::optional<QString> speaker() const { return m_state.speaker; }
    std::optional<QString> greeted() const { return m_state.greeted; }
    bool hangUp() const { return m_state.hangUp; }
    bool camera() const { return m_state.camera; }
    bool screen() const { return m_state.screen; }
    bool muted() const { return m_state.muted; }
    float yourLevel() const { return m_state.levels.yourLevel; }
    float floor() const { return m_state.levels.floor; }
    float peak() const { return m_state.levels.peak; }
    quint64 generation() const { return m_state.generation; }
    const std::optional<GroupCall>& group() const { return m_state.group; }
    const QHash<QString, QString>& cutNotes() const { return m_state.cutNotes; }
    std::shared_ptr<LiveSession> session() const { return m_state.session; }
    bool tapped() const { return m_listening.tapped(); }

    void setMuted(bool muted);

    // In-call switches; each does nothing without a call (muting aside).
    void toggleCamera();
    void shareScreen(const ScreenShare::Target& target);
    void toggleMute();
    // The call bar's "Stop Sharing": ends the share when one is still on.
    void stopSharing();

    // The picture that goes with a turn: a fresh capture of the shared screen (at
    // most 1280 wide), else the camera's latest frame (at most 768 wide); answered
    // on the main thread, at once when neither is on. The capture runs off it.
    void frame(std::function<void(std::optional<QString>)> answer) override;
    // Deletes the pictures taken for the call's turns.
    void removeFrames();
    // The sentence that says what the turn's picture is, from the switches now.
    std::optional<QString> frameNote() const override;
    // The picture's kind for the engine: "screen", "camera" or none.
    std::optional<QString> frameKind() const override;

    // LiveSessionDelegate
    void spoke(const QString& sentence, const QString& turn) override;
    void finished(const QString& turn, const std::optional<QString>& sessionID, bool ok) override;

Q_SIGNALS:
    // Some published field changed (phase, who, heard, said, turns, timing, problem, speaker, switches, level).
    void changed();
    // A call could not start or had to stop, and has ended: why, for the window it was started from.
    void failed(const ChatID& chat, const QString& problem);

private:
    // start and end
    bool decide(const ChatID& chat, AgentStore& store, QString& context, std::optional<QString>& person,
                std::optional<QString>& resume);
    void permissionsAnswered(const ChatID& chat, bool granted);
    // The one-to-one call's engine session, once the call can hear the user.
    void openSession() override;
    // Publishes the problem, logs it and ends the call.
    void fail(const QString& problem) override;
    // What one part asks of another goes through the call.
    void armTurnLimit() override { m_replies.armTurnLimit(); }
    void groupTurn(const QString& text) override { m_groups.turn(text); }
    bool groupNext() override { return m_groups.next(); }
    void groupFinished(const QString& run) override { m_groups.finished(run); }

    void setPhase(Phase phase) override;
    void publish() override { Q_EMIT changed(); }

    AgentStore& m_store;
    Voice& m_voice;
    Kokoro& m_kokoro;
    SpeechRecognizer& m_recognizer;
    Later::Schedule m_schedule;
    Random m_random;

    QStringList m_frames;  // the call's pictures in the temporary folder
    quint64 m_ended = 0;   // calls ended so far
    // What the session is started with, kept from the start until the microphone is known.
    QString m_prompt;
    std::optional<QString> m_resume;
    std::optional<QString> m_person;
    AgentCallState m_state;
    CallListening m_listening{*this, m_state, m_recognizer, m_voice, m_kokoro, m_schedule};
    CallReplies m_replies{*this, m_state, m_listening, m_store, m_voice, m_schedule, m_random};
    CallGroupRounds m_groups{*this, m_state, m_listening, m_replies, m_store, m_voice, *this};
};
