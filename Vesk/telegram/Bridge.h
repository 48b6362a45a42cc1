#pragma once
#include "base/Later.h"
#include "telegram/BotApi.h"
#include "telegram/Business.h"
#include "telegram/Claim.h"
#include "telegram/Commands.h"
#include "telegram/Group.h"
#include "telegram/Link.h"
#include "telegram/Media.h"
#include "telegram/Messages.h"
#include "telegram/Owed.h"
#include "telegram/Reports.h"
#include "telegram/Switches.h"
#include "telegram/Turns.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace Telegram {

// The bridge between the user's own bot and the program: it owns the topics'
// parts (the stored link, the Bot API, the conversation's turns, reports, group,
// commands, Business account and media), the switches and the long-polling loop,
// and it starts, stops, sets up and lets go of the bot. Main thread only, alive
// for the process.
class Bridge : public QObject {
    Q_OBJECT
public:
    // Runs `then` after `ms`; dropping the handle cancels it. Tests put the fake clock's here.
    using Schedule = Later::Schedule;

    explicit Bridge(QObject* parent = nullptr);
    ~Bridge() override;

    static QString file() { return Link::file(); }
    static QString owedFile() { return Owed::file(); }
    // A test's clock; the test also reports network changes itself (networkChanged).
    void setScheduleForTesting(Schedule schedule)
    {
        m_schedule = std::move(schedule);
        m_watchingNetwork = true;
    }

    // Switches.
    bool enabled() const { return m_switches.enabled; }
    void setEnabled(bool on);
    bool keepAwake() const { return m_switches.keepAwake; }
    // Holds the computer awake while polling with the switch on, else lets it sleep.
    void updateAwake();
    bool awake() const { return m_awake != 0; }

    // State.
    QString status() const { return m_status; }
    std::optional<QString> ownerName() const { return m_link.ownerName; }
    std::optional<QString> botName() const { return m_botName; }
    std::optional<QString> businessID() const { return m_link.businessID; }
    qint64 offset() const { return m_offset; }
    bool polling() const { return m_poller != nullptr; }
    // The runs whose result is owed to the owner.
    QSet<QString> waitingRuns() const { return m_owed.runs(); }

    // The parts.
    const Link& link() const { return m_link; }
    const Owed& owed() const { return m_owed; }
    BotApi& api() { return m_api; }
    Turns& turns() { return m_turns; }
    Reports& reports() { return m_reports; }
    const Business& business() const { return m_business; }

    void start();
    void stop();
    bool load();
    void save() { m_link.save(); }

    // Taking a bot on and letting it go.
    QCoro::Task<std::optional<QString>> setUp(QString token);
    void forgetOwner();
    void newConversation();
    void disconnect();
    void renamed();
    void toolsChanged();

    void restartPoller();
    // The network as its interfaces' names; a change to a new working network restarts polling.
    void networkChanged(const QString& description, bool satisfied);
    // Hands each update of a getUpdates reply to its handler, in order, moving `offset` on.
    QCoro::Task<> dispatch(QJsonObject reply, QPointer<QObject> scope = nullptr);
    // Handles one update's "message" (awaited by the loop).
    QCoro::Task<> handle(QJsonObject message, QPointer<QObject> scope = nullptr) { return m_messages.handle(message, scope); }

    // The conversation's system note without the missions note.
    static QString prompt() { return Turns::prompt(); }

    // Switched on with digests or briefs: missions are checked for it.
    bool sendsReports() const { return m_switches.enabled && (m_switches.digests || m_switches.briefs); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> poll(QPointer<QObject> scope);
    QCoro::Task<> startUpCalls();
    QCoro::Task<> pause(int ms, QPointer<QObject> scope);
    void watch();
    void tick();
    void setStatus(const QString& text);
    void ownerSet();

    Schedule m_schedule;
    Switches m_switches;
    quint32 m_awake = 0;  // the hold on sleep, 0 when none
    QString m_status = QStringLiteral("Off");
    std::optional<QString> m_botName;
    qint64 m_offset = 0;
    // After a getUpdates reply too large to take, fewer updates are asked for.
    std::optional<int> m_pollLimit;
    bool m_refusing = false;  // the last reply was refused for its size (logged once)
    bool m_skippedUpdate = false;  // the last update had no usable id (logged once)
    // One object per polling task: deleting it cancels the task and every call it made.
    QObject* m_poller = nullptr;
    QDateTime m_lastCycle;
    std::unique_ptr<QObject> m_watchdog;
    std::unique_ptr<QObject> m_retry;
    bool m_watchingNetwork = false;
    QString m_lastPath;

    // The parts, each holding the narrow references it works through.
    Link m_link;
    Owed m_owed;
    BotApi m_api{m_link, m_schedule};
    Claim m_claim{m_link};
    Media m_media{m_api, m_link};
    Turns m_turns{m_api, m_link, m_media, m_owed, m_schedule};
    Group m_group{m_api, m_link, [this] { Q_EMIT changed(); }};
    Reports m_reports{m_api, m_link, m_owed, m_turns, m_group, m_switches, m_schedule};
    Business m_business{m_api, m_link, m_owed, m_turns, m_switches, m_schedule, [this] { Q_EMIT changed(); }};
    Commands m_commands{m_api, m_link, m_owed, m_turns, m_reports, [this] { newConversation(); }};
    Messages m_messages{m_api, m_link, m_turns, m_media, m_commands, m_group, [this] { ownerSet(); }};
};

}  // namespace Telegram
