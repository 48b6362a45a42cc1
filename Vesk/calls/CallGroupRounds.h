#pragma once
#include "calls/AgentCallState.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AgentStore;
class CallListening;
class CallReplies;
class LiveSessionDelegate;
class Voice;

// A group call's rounds: who answers a turn, each member in its own session and
// voice, open-floor offers, passes and hand-offs, and the marks on members' runs.
class CallGroupRounds : public QObject {
public:
    using Phase = AgentCallState::Phase;

    // What the rounds ask of the call they belong to.
    class Call {
    public:
        virtual ~Call() = default;
        virtual void setPhase(Phase phase) = 0;
        virtual void publish() = 0;
        // The turn's picture (answered on the main thread), its note and kind.
        virtual void frame(std::function<void(std::optional<QString>)> answer) = 0;
        virtual std::optional<QString> frameNote() const = 0;
        virtual std::optional<QString> frameKind() const = 0;
    };

    // The members' sessions report to `delegate`.
    CallGroupRounds(Call& call, AgentCallState& state, CallListening& listening, CallReplies& replies,
                    AgentStore& store, Voice& voice, LiveSessionDelegate& delegate);

    // The user's turn starts a round.
    void turn(const QString& text);
    // Asks the next member of the round; false when the round is over.
    bool next();
    // A member's turn finished: its run is marked, and a member it named answers next.
    void finished(const QString& run);

private:
    Call& m_call;
    AgentCallState& m_state;
    CallListening& m_listening;
    CallReplies& m_replies;
    AgentStore& m_store;
    Voice& m_voice;
    LiveSessionDelegate& m_delegate;
};
