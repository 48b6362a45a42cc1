#pragma once
#include "calls/CallRules.h"
#include "calls/GroupCall.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamAvatar.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class LiveSession;

// What a call holds from one event to the next: the fields it publishes and
// those its topics share (the turn's clock, the sessions, the notes for the
// next turn, the timers the engine's answer is watched with). Only `AgentCall`
// and its parts change it.
struct AgentCallState {
    enum class Phase { idle, listening, thinking, speaking };

    // Seconds from the user's last sound.
    struct Timing {
        double pause = 0;
        std::optional<double> firstWord;
        std::optional<double> firstSound;
        std::optional<double> done;
        int words = 0;
        bool operator==(const Timing&) const = default;
    };
    struct Clock {
        QDateTime lastSound;
        QDateTime decided;
        std::optional<QDateTime> firstWord;
        std::optional<QDateTime> firstSound;
        std::optional<QDateTime> done;
    };

    Phase phase = Phase::idle;
    std::optional<ChatID> chat;
    QString name;
    TeamAvatar avatar = TeamAvatar::mirel();
    QString heard;
    QString said;
    int turns = 0;
    std::optional<Timing> timing;
    QDateTime started;
    std::optional<QString> problem;
    QString model;
    std::optional<Clock> clock;
    quint64 generation = 0;  // bumped when a recognition's results stop counting
    QDateTime lastSound;
    double quietHeard = 0;  // seconds of quiet audio heard since the last sound
    QDateTime lastWords;
    CallRules::Levels levels;
    std::shared_ptr<LiveSession> session;
    QString kind = QStringLiteral("voice");
    std::optional<QString> greeted;
    bool hangUp = false;
    std::optional<QString> speaker;
    bool camera = false;
    bool screen = false;
    bool muted = false;
    QString callHome = QStringLiteral("chat");
    std::optional<GroupCall> group;
    QString bargeHeard;
    QHash<QString, QString> cutNotes;
    std::unique_ptr<QObject> doneTimer;
    std::unique_ptr<QObject> turnLimit;  // armed while the engine owes an event
};
