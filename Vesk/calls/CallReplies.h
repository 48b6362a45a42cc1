#pragma once
#include "base/Later.h"
#include "calls/AgentCallState.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AgentStore;
class CallListening;
class Voice;
struct GroupCall;
struct TeamContact;

// What a call says: the greeting, the streamed replies spoken phrase by phrase,
// the end of their speech, and the limit on an engine that falls silent.
class CallReplies : public QObject {
public:
    using Phase = AgentCallState::Phase;

    // What the replies ask of the call they belong to.
    class Call {
    public:
        virtual ~Call() = default;
        virtual void setPhase(Phase phase) = 0;
        virtual void publish() = 0;
        // The one-to-one call's engine session, once the call can hear the user.
        virtual void openSession() = 0;
        virtual void end() = 0;
        // A group member's turn finished (its run is marked); the next member of the round is asked, false when none is left.
        virtual void groupFinished(const QString& run) = 0;
        virtual bool groupNext() = 0;
    };

    static constexpr int speechPollMs = 200;        // the end-of-speech watch
    static constexpr int turnLimitMs = 120 * 1000;  // an engine silent this long has failed the turn

    // `random` gives a whole number below n, each equally likely.
    CallReplies(Call& call, AgentCallState& state, CallListening& listening, AgentStore& store, Voice& voice,
                const Later::Schedule& schedule, const std::function<int(int n)>& random);

    void greet();
    // The voice a member speaks with in a group call; none for the assistant's own.
    std::optional<QString> voice(const TeamContact& member, const GroupCall& group) const;
    // The first sound of the answer was played.
    void sounded();
    // What the engine says of the turn, and its end.
    void spoke(const QString& sentence, const QString& turn);
    void finished(const QString& turn, bool ok);
    // The engine owes the turn's answer from now on.
    void armTurnLimit();

private:
    bool isCurrent(const QString& turn) const;
    void watchSpeech(const QString& turn);
    void speechTick(const QString& turn);
    void turnTimedOut();

    Call& m_call;
    AgentCallState& m_state;
    CallListening& m_listening;
    AgentStore& m_store;
    Voice& m_voice;
    const Later::Schedule& m_schedule;
    const std::function<int(int n)>& m_random;
};
