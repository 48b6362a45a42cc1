#pragma once
#include "base/Later.h"
#include "telegram/Incoming.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

class LiveSession;

namespace Telegram {

class BotApi;
class Link;
class Media;
class Owed;
class SessionEar;

// The owner's messages as turns of one long-lived engine conversation: one turn
// at a time, each reply sent whole (and spoken back for a voice note), the day's
// count, and the session closed after ten idle minutes. What is owed is saved
// with the turns not answered yet.
class Turns : public QObject {
public:
    Turns(BotApi& api, Link& link, Media& media, Owed& owed, const Later::Schedule& schedule);
    ~Turns() override;

    // Queues a turn and starts it when none is running.
    void queueTurn(const Incoming& turn);
    const QList<Incoming>& queue() const { return m_queue; }
    std::optional<Incoming> current() const { return m_current; }
    bool hasSession() const;

    // The end of a turn, from the session; the reply goes out, then the next turn starts.
    void finished(const QString& turn, const std::optional<QString>& sessionID, bool ok);
    // A piece of the answer streamed: the turn is alive. Replies are sent whole.
    void spoke(const QString& sentence, const QString& turn);
    // Restarts the ten minutes after which an idle session is closed.
    void touchIdle();
    // Closes the live session; it is kept until its process ends, so a turn under it still ends.
    void closeSession();
    // The bridge goes: the sessions end with their input and nothing hears them now.
    void close();
    // Counts a turn of the UTC day; the 150th gets a word about heavy use, once.
    void countTurn();
    // Writes what is owed with the turns not answered yet.
    void saveOwed();

    // The system note without the missions note.
    static QString prompt();
    // What each turn tells the engine about how the user wrote and how to answer.
    static QString turnNote(bool spoken);
    // Limits of the idle session and of a turn without any sign of life.
    static constexpr int idleMs = 600 * 1000;
    static constexpr int turnLimitMs = 600 * 1000;

private:
    void next();
    QCoro::Task<> answer(std::optional<Incoming> kept, QString reply, bool ok);
    void armTurnLimit();

    BotApi& m_api;
    Link& m_link;
    Media& m_media;
    Owed& m_owed;
    const Later::Schedule& m_schedule;
    QList<Incoming> m_queue;
    std::optional<Incoming> m_current;
    // A live session with its ear, which it holds weakly: the session goes first.
    struct Live {
        std::unique_ptr<SessionEar> ear;
        std::shared_ptr<LiveSession> session;
    };
    Live m_live;
    std::vector<Live> m_closed;
    std::unique_ptr<QObject> m_idle;
    std::unique_ptr<QObject> m_turnLimit;
};

}  // namespace Telegram
