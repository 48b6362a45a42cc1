/*
 * Decides when the bot is polled and keeps the pieces around that in step: the stored link, the
 * claim on the bot, the engine session, the watchdog and the hold that keeps the computer awake. A
 * non-null m_poller is what "running" means here; start() creates it once the feature, the token
 * and the claim allow, and stop() deletes it, which clears the pointer poll() was given. A
 * watchdog tick replaces a poller that has gone quiet. The remaining operations take on a token,
 * or drop the owner, the conversation or the whole link, and set the status to match.
 */
#include "telegram/Bridge.h"

#include "agents/AgentStore.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "app/Mirel.h"
#include "app/Policy.h"
#include "base/Http.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Time.h"
#include "platform/Defaults.h"
#include "platform/KeepAwake.h"
#include "platform/Trash.h"
#include "telegram/CatchUp.h"
#include "telegram/Telegram.h"

#include <QFile>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Telegram {

namespace {

// A file an older version left readable by others is narrowed to its owner. Not
// through a link: the one named is the one changed.
void narrow(const QString& path)
{
    // O_NOFOLLOW makes the open fail on a symbolic link. Checking and changing through the
    // descriptor means both act on the same file, even if the path is replaced in between.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    // Only a regular file with some group or other permission is touched: 0644 & 077 is not zero,
    // so it becomes 0600, while 0600 is left as it is.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077)) ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
}

// The returned object is the timer itself, so resetting or replacing the pointer that holds it
// cancels a call still pending.
std::unique_ptr<QObject> realTimer(int ms, std::function<void()> then)
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), std::move(then));
    timer->start(ms);
    return timer;
}

}  // namespace

Bridge::Bridge(QObject* parent) : QObject(parent), m_schedule(realTimer)
{
    Defaults& defaults = Defaults::shared();
    const std::optional<bool> on = defaults.stored(onKey);
    // Without a stored choice, the bridge is on exactly when the link already has an owner.
    m_switches.enabled = on ? *on : Link::hasOwner();
    m_switches.digests = defaults.get(digestsKey);
    m_switches.briefs = defaults.get(briefsKey);
    m_switches.drafts = defaults.get(draftsKey);
    m_switches.keepAwake = defaults.get(keepAwakeKey);
    m_lastCycle = Time::now();
    // They hold the bot's token and the owner's words, whether or not anything is saved this time.
    narrow(Link::file());
    narrow(owedFile());
    // What is stored is known from the start, so nothing written before the bridge starts loses it.
    load();
    // Runs from the event loop, after the constructor has finished, and reads the switch then, so
    // a change made in the meantime counts.
    QTimer::singleShot(0, this, [this] {
        if (m_switches.enabled) start();
    });
    connect(&Mirel::Notifier::shared(), &Mirel::Notifier::renamed, this, &Bridge::renamed);
    connect(&Mirel::Notifier::shared(), &Mirel::Notifier::toolsChanged, this, &Bridge::toolsChanged);
    // Unlike the three switches below, this one has to act at once, as the hold is taken or
    // released in updateAwake().
    Defaults::shared().watch(keepAwakeKey, this, [this](bool on) {
        m_switches.keepAwake = on;
        updateAwake();
    });
    // The settings window switches these while the bridge runs.
    Defaults::shared().watch(digestsKey, this, [this](bool on) { m_switches.digests = on; });
    Defaults::shared().watch(briefsKey, this, [this](bool on) { m_switches.briefs = on; });
    Defaults::shared().watch(draftsKey, this, [this](bool on) { m_switches.drafts = on; });
    connect(&AgentStore::shared(), &AgentStore::runsEnded, &m_reports, &Reports::runsEnded);
    // May fire while the bridge already runs; start() then returns at its first check.
    connect(&Features::shared(), &Features::changedNote, this, [this] {
        if (!Features::on(Feature::telegram)) stop();
        else if (m_switches.enabled) start();
    });
}

Bridge::~Bridge()
{
    // Closing is set before anything is taken down, so a flow that resumes during the rest of this
    // sees it and ends.
    m_api.close();
    // The engine conversations end with their input; nothing waits for their answers now.
    m_turns.close();
    if (m_awake) KeepAwake::shared().release(m_awake);
    // start() takes the claim just before it makes the poller, so having a poller means the claim
    // is held.
    if (m_poller) m_claim.release();
    delete m_poller;
    // Comes last: the calls it ends then find closing set and the poller gone.
    m_api.abortCalls();
}

void Bridge::setEnabled(bool on)
{
    // The choice is kept even when start() declines, so that a later retry or feature change can
    // act on it.
    m_switches.enabled = on;
    Defaults::shared().set(onKey, on);
    if (on) start();
    else stop();
    Q_EMIT changed();
}

void Bridge::ownerSet()
{
    setStatus(QStringLiteral("On"));
    Q_EMIT changed();
}

void Bridge::setStatus(const QString& text)
{
    // An unchanged text emits nothing, so callers may set the status as often as they like.
    if (m_status == text) return;
    m_status = text;
    Q_EMIT changed();
}

bool Bridge::load()
{
    if (!m_link.load()) return false;
    Q_EMIT changed();
    return true;
}

void Bridge::start()
{
    if (m_poller) return;
    if (!Features::on(Feature::telegram)) {
        setStatus(Policy::shared().disabled.contains(QStringLiteral("telegram"))
                      ? QStringLiteral("Turned off by your organization")
                      : QStringLiteral("Off (Settings → Features)"));
        return;
    }
    if (!load()) {
        setStatus(QStringLiteral("Not set up yet"));
        Log::line(QStringLiteral("telegram: no token"));
        return;
    }
    if (const std::optional<QString> other = m_claim.other()) {
        setStatus(*other + QStringLiteral(" is answering this bot. Quit it to answer here."));
        Log::line(QStringLiteral("telegram: %1 is polling this bot; waiting").arg(*other));
        // Each retry goes through all of start() again, so it repeats every 15 seconds until the
        // claim is free. Both conditions are read when it fires, so one left over after switching
        // off does nothing.
        m_retry = m_schedule(15000, [this] {
            if (m_switches.enabled && !m_poller) start();
        });
        return;
    }
    // Taken before the first poll, so that another instance checking the claim sees this one in
    // time.
    m_claim.take();
    setStatus(m_link.ownerID ? QStringLiteral("On") : QStringLiteral("Waiting for the first message"));
    m_poller = new QObject(this);
    poll(QPointer<QObject>(m_poller));
    watch();
    if (m_link.ownerID) catchUp(m_owed, m_turns, m_reports, m_api);
    startUpCalls();
    // Has to follow the creation of m_poller, which updateAwake() reads.
    updateAwake();
    Log::line(QStringLiteral("telegram: polling (pid %1, %2)").arg(::getpid()).arg(qint64(qintptr(this) % 10000)));
}

void Bridge::stop()
{
    // Also fine when nothing runs, as deleting null does nothing. The pointer must be null before
    // updateAwake() below, or the computer would be kept awake after the stop.
    delete m_poller;
    m_poller = nullptr;
    m_claim.release();
    m_watchdog.reset();
    m_turns.closeSession();
    setStatus(QStringLiteral("Off"));
    updateAwake();
    Log::line(QStringLiteral("telegram: stopped"));
}

void Bridge::updateAwake()
{
    if (m_poller && m_switches.keepAwake) {
        // m_awake is the hold's handle, with 0 for none. Checking it makes repeated calls
        // harmless: one hold at most is taken, and it is released once.
        if (m_awake) return;
        m_awake = KeepAwake::shared().hold(Mirel::name() + QStringLiteral(" is on: answering your phone"));
        Log::line(QStringLiteral("telegram: keeping the computer awake"));
        return;
    }
    if (!m_awake) return;
    KeepAwake::shared().release(m_awake);
    m_awake = 0;
    Log::line(QStringLiteral("telegram: the computer may sleep"));
}

// Replaces only the poll loop; the claim, the engine session and the status stay as they are.
void Bridge::restartPoller()
{
    delete m_poller;
    // Without a fresh time, the next tick could still measure from the old one and restart the new
    // poller before its first poll had ended.
    m_lastCycle = Time::now();
    m_poller = new QObject(this);
    poll(QPointer<QObject>(m_poller));
}

void Bridge::watch()
{
    m_lastCycle = Time::now();
    m_watchdog = m_schedule(30000, [this] { tick(); });
    // watch() runs at every start, but the network is hooked up once for the bridge's lifetime;
    // otherwise each start would add another connection or timer.
    if (std::exchange(m_watchingNetwork, true)) return;
    const auto look = [this] {
        QStringList names;
        bool up = false;
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
            const auto flags = i.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)) continue;
            names << i.name();
            // Loopback is listed but does not count as being online: "lo" alone reports false,
            // "lo,wlan0" reports true.
            if (!flags.testFlag(QNetworkInterface::IsLoopBack)) up = true;
        }
        networkChanged(names.join(u','), up);
    };
    // Reports the state at the start, since the signal below only tells of later changes.
    look();
    if (QNetworkInformation::loadDefaultBackend() && QNetworkInformation::instance()) {
        connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this, look);
    } else {
        // Without a backend the interfaces are looked at now and then.
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, look);
        timer->start(10000);
    }
}

void Bridge::tick()
{
    // The timer is single-shot, so each tick arms the next, and does so before anything can return
    // early.
    m_watchdog = m_schedule(30000, [this] { tick(); });
    if (!m_poller) return;
    const qint64 seconds = m_lastCycle.secsTo(Time::now());
    // A healthy long poll ends well within this, as one request is capped at 70 seconds. With a
    // tick every 30 seconds, a stall is noticed roughly 181 to 211 seconds after the last cycle.
    if (seconds > 180) {
        Log::line(QStringLiteral("telegram: no poll for %1s, restarting").arg(seconds));
        restartPoller();
    }
}

// Taking a bot on with its token, and the operations that end or reset the owner's link.

QCoro::Task<std::optional<QString>> Bridge::setUp(QString token)
{
    const QPointer<Bridge> self(this);
    const QUrl url(BotApi::apiBase() + QStringLiteral("bot") + token + QStringLiteral("/getMe"));
    if (!url.isValid()) co_return std::nullopt;
    // Asked directly and not through m_api.call(), which would use the token already in the link.
    // Until this answer is accepted nothing is changed, so a wrong token leaves the present bot
    // running.
    auto asking = Http::post(m_api.network(), QNetworkRequest(url), QByteArray(), Http::Limits{60000, 8 * 1024 * 1024, nullptr, BotApi::requestMs, m_schedule});
    const std::optional<QByteArray> body = co_await asking;
    if (!self || self->m_api.closing() || !body) co_return std::nullopt;
    const std::optional<QJsonObject> reply = Json::parseObject(*body);
    if (!reply || reply->value("ok") != QJsonValue(true) || !reply->value("result").isObject()) co_return std::nullopt;
    const QJsonValue username = reply->value("result").toObject().value("username");
    if (!username.isString()) co_return std::nullopt;
    const QString bot = username.toString();

    // The old poller goes before the token changes under it.
    if (m_poller) stop();
    // Read what is stored first, so a bridge that never started compares and keeps the real values.
    load();
    // Setting up the same token again keeps the owner, the chat and the topics. With another bot
    // they no longer apply, and the first person to write becomes the owner.
    if (m_link.token != token) {
        m_link.ownerID.reset();
        m_link.ownerName.reset();
        m_link.chatID.reset();
        m_link.sessionID.reset();
        m_link.groupID.reset();
        m_link.topics.clear();
    }
    m_link.token = token;
    m_link.save();
    m_botName = bot;
    Q_EMIT changed();

    const QString name = Mirel::name();
    const QList<std::pair<QString, QJsonObject>> profile{
        {QStringLiteral("setMyName"), QJsonObject{{"name", name}}},
        {QStringLiteral("setMyShortDescription"),
         QJsonObject{{"short_description", "Your own Claude, on your computer. Only its owner can talk to it."}}},
        {QStringLiteral("setMyDescription"),
         QJsonObject{{"description", name + " is your own Claude Code, running on your computer with your own subscription. "
                                            "Type or send a voice note; your computer answers. Only the first person to "
                                            "write is answered."}}},
    };
    for (const auto& [method, params] : profile) {
        // The outcome is not checked, so a refused name or description does not undo the setup. If
        // the bridge closes meanwhile, the bot's name is still returned, because the link is
        // already saved.
        auto calling = m_api.call(method, params);
        co_await calling;
        if (!self || self->m_api.closing()) co_return bot;
    }
    Features::set(Feature::telegram, true);
    // If the feature change above has already started the bridge, start() returns at once. The
    // other branch also stores the switch as on.
    if (m_switches.enabled) start();
    else setEnabled(true);
    // A chat is known only when the same bot was set up again; a new one has nobody to greet yet.
    if (m_link.chatID) {
        auto greeting = m_api.send(Messages::hello());
        co_await greeting;
        if (!self || self->m_api.closing()) co_return bot;
    }
    Log::line(QStringLiteral("telegram: set up @%1 as %2").arg(bot, name));
    co_return bot;
}

void Bridge::forgetOwner()
{
    load();
    // The token stays, so the bot goes on running and takes its next owner from whoever writes
    // first.
    m_link.ownerID.reset();
    m_link.ownerName.reset();
    m_link.chatID.reset();
    m_link.sessionID.reset();
    m_link.save();
    newConversation();
    setStatus(m_switches.enabled ? QStringLiteral("Waiting for the first message") : QStringLiteral("Off"));
    Q_EMIT changed();
}

void Bridge::newConversation()
{
    m_turns.closeSession();
    load();
    // Cleared after load(), which could otherwise bring the stored session back.
    m_link.sessionID.reset();
    m_link.save();
}

// Shares its name with QObject::disconnect() but has nothing to do with signals: it lets go of the
// bot and its link.
void Bridge::disconnect()
{
    if (m_poller) stop();
    m_link.token.reset();
    m_link.ownerID.reset();
    m_link.ownerName.reset();
    m_link.chatID.reset();
    m_link.sessionID.reset();
    m_link.businessID.reset();
    m_botName.reset();
    Trash::shared().moveToTrash(file());
    // Runs stop(), which sets the status to "Off", so the final status has to be set after it.
    setEnabled(false);
    setStatus(QStringLiteral("Not set up yet"));
    Log::line(QStringLiteral("telegram: bot disconnected (its settings are in the Trash)"));
    Q_EMIT changed();
}

void Bridge::renamed()
{
    // With no bot there is nothing to rename; setUp() sends the current name when one is taken on.
    if (!m_link.token) return;
    m_api.call(QStringLiteral("setMyName"), QJsonObject{{"name", Mirel::name()}});
}

// A turn that is running keeps its tools; the next session resumes the same conversation with the new ones.
void Bridge::toolsChanged()
{
    if (!m_turns.current()) m_turns.closeSession();
}

}  // namespace Telegram
