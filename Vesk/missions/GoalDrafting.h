#pragma once
#include "missions/MissionDraft.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class AgentStore;

// Drafts a mission from a one-sentence goal through the engine's
// "draft-mission": one request at a time, the reply read leniently into a new
// draft. A run that has not ended after five minutes (on the program's clock)
// is stopped and counts as no reply, so nobody waits for ever.
class GoalDrafting : public QObject {
    Q_OBJECT
public:
    // The new draft, or nothing when the engine gave no usable reply.
    using Drafted = std::function<void(const std::optional<MissionDraft>& draft)>;
    // The engine's reply as it came, or nothing when there was none in time.
    using Replied = std::function<void(const std::optional<QJsonObject>& reply)>;

    static constexpr qint64 limitSeconds = 5 * 60;

    explicit GoalDrafting(AgentStore& store, QObject* parent = nullptr);

    // The goal as it is sent: spaces and tabs off both ends, line breaks kept.
    static QString sent(const QString& goal);
    // Whether "Draft it" can start a request now.
    static bool canDraft(const QString& goal, bool drafting);
    // Shown under the goal field when drafting failed.
    static QString errorText();
    // The fill-in blank for the gaps the engine left ("____").
    static MissionDraft::Blank detailBlank();
    // The engine's reply as a new draft; `goal` is the text that was sent.
    static MissionDraft draft(const QJsonObject& reply, const QString& goal);

    // Starts a request; false (and `done` never called) for an empty goal or
    // while one is in flight. Otherwise `done` is called once, on the main thread.
    bool start(const QString& goal, Drafted done);
    // The same request for a caller that reads the reply its own way.
    bool startReply(const QString& goal, Replied done);
    bool drafting() const { return m_done != nullptr; }

    // Gives up the request in flight once it is older than the limit; the
    // object's own timer calls this every second while drafting.
    void check();

Q_SIGNALS:
    void draftingChanged(bool drafting);

private:
    void finish(const std::optional<QJsonObject>& reply);

    AgentStore& m_store;
    Replied m_done;
    QDateTime m_started;
    int m_request = 0;
    QTimer m_tick;
};
