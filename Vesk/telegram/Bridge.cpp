#include "telegram/Bridge.h"

#include "agents/AgentStore.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "app/Policy.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Time.h"
#include "platform/Defaults.h"
#include "platform/KeepAwake.h"
#include "telegram/Telegram.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkInformation>
#include <QNetworkInterface>
#include <QNetworkReply>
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
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077)) ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
}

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
    m_enabled = on ? *on : hasOwner();
    m_digests = defaults.get(digestsKey);
    m_briefs = defaults.get(briefsKey);
    m_drafts = defaults.get(draftsKey);
    m_keepAwake = defaults.get(keepAwakeKey);
    m_lastCycle = Time::now();
    // They hold the bot's token and the owner's words, whether or not anything is saved this time.
    narrow(file());
    narrow(owedFile());
    // What is stored is known from the start, so nothing written before the bridge starts loses it.
    load();
    QTimer::singleShot(0, this, [this] {
        if (m_enabled) start();
    });
    connect(&Mirel::Notifier::shared(), &Mirel::Notifier::renamed, this, &Bridge::renamed);
    connect(&Mirel::Notifier::shared(), &Mirel::Notifier::toolsChanged, this, &Bridge::toolsChanged);
    Defaults::shared().watch(keepAwakeKey, this, [this](bool on) {
        m_keepAwake = on;
        updateAwake();
    });
    // The settings window switches these while the bridge runs.
    Defaults::shared().watch(digestsKey, this, [this](bool on) { m_digests = on; });
    Defaults::shared().watch(briefsKey, this, [this](bool on) { m_briefs = on; });
    Defaults::shared().watch(draftsKey, this, [this](bool on) { m_drafts = on; });
    connect(&AgentStore::shared(), &AgentStore::runsEnded, this, &Bridge::runsEnded);
    connect(&Features::shared(), &Features::changedNote, this, [this] {
        if (!Features::on(Feature::telegram)) stop();
        else if (m_enabled) start();
    });
}

Bridge::~Bridge()
{
    m_closing = true;
    // The engine conversations end with their input; nothing waits for their answers now.
    closeSession();
    for (Live& closed : m_closed) closed.ear->muted = true;
    if (m_awake) KeepAwake::shared().release(m_awake);
    if (m_poller) releasePoller();
    delete m_poller;
    // Calls still out end now, while their flows can still see the bridge go; the
    // manager stays until their endings are delivered.
    if (m_http) {
        m_http->setParent(nullptr);
        for (QNetworkReply* reply : m_http->findChildren<QNetworkReply*>()) reply->abort();
        m_http->deleteLater();
    }
}

QString Bridge::file() { return QDir(Flavor::ownHome()).filePath(QStringLiteral("telegram.json")); }

QString Bridge::apiBase()
{
    QString base = qEnvironmentVariable("VESK_TELEGRAM_API");
    if (base.isEmpty()) return QStringLiteral("https://api.telegram.org/");
    if (!base.endsWith(u'/')) base += u'/';
    return base;
}

void Bridge::setEnabled(bool on)
{
    m_enabled = on;
    Defaults::shared().set(onKey, on);
    if (on) start();
    else stop();
    Q_EMIT changed();
}

QJsonObject Bridge::read()
{
    const std::optional<QByteArray> bytes = Files::read(file());
    if (!bytes) return {};
    return Json::parseObject(*bytes).value_or(QJsonObject());
}

bool Bridge::configured()
{
    const QJsonValue token = read().value("token");
    return token.isString() && token.toString().contains(u':');
}

bool Bridge::hasOwner()
{
    const std::optional<QByteArray> bytes = Files::read(file());
    const QJsonObject o = bytes ? Json::parseObject(*bytes).value_or(QJsonObject()) : QJsonObject();
    return o.value("token").isString() && o.value("token").toString().contains(u':') && o.contains("owner");
}

void Bridge::setStatus(const QString& text)
{
    if (m_status == text) return;
    m_status = text;
    Q_EMIT changed();
}

bool Bridge::load()
{
    const QJsonObject o = read();
    const QJsonValue token = o.value("token");
    if (!token.isString() || !token.toString().contains(u':')) return false;
    m_token = token.toString();
    const auto number = [&](const char* key) -> std::optional<qint64> {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isDouble() ? Json::wholeNumberOf(v) : std::nullopt;
    };
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    m_ownerID = number("owner");
    m_ownerName = text("owner_name");
    m_chatID = number("chat");
    m_groupID = number("group");
    m_topics.clear();
    const QJsonObject topics = o.value("topics").toObject();
    for (auto it = topics.begin(); it != topics.end(); ++it)
        if (const std::optional<qint64> id = it->isDouble() ? Json::wholeNumberOf(*it) : std::nullopt)
            m_topics.insert(it.key(), *id);
    m_sessionID = text("session");
    m_businessID = text("business");
    Q_EMIT changed();
    return true;
}

void Bridge::save()
{
    QJsonObject o{{"token", m_token.value_or(QString())}};
    if (m_ownerID) o.insert("owner", *m_ownerID);
    if (m_ownerName) o.insert("owner_name", *m_ownerName);
    if (m_chatID) o.insert("chat", *m_chatID);
    if (m_groupID) {
        o.insert("group", *m_groupID);
        QJsonObject topics;
        for (auto it = m_topics.cbegin(); it != m_topics.cend(); ++it) topics.insert(it.key(), it.value());
        o.insert("topics", topics);
    }
    if (m_sessionID) o.insert("session", *m_sessionID);
    if (m_businessID) o.insert("business", *m_businessID);
    // Created private from the start; an older file readable by others is narrowed too.
    if (Files::writeAtomic(file(), Json::write(o), Files::Private)) QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner);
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
    if (const std::optional<QString> other = otherPoller()) {
        setStatus(*other + QStringLiteral(" is answering this bot. Quit it to answer here."));
        Log::line(QStringLiteral("telegram: %1 is polling this bot; waiting").arg(*other));
        m_retry = m_schedule(15000, [this] {
            if (m_enabled && !m_poller) start();
        });
        return;
    }
    claimPoller();
    setStatus(m_ownerID ? QStringLiteral("On") : QStringLiteral("Waiting for the first message"));
    m_poller = new QObject(this);
    poll(QPointer<QObject>(m_poller));
    watch();
    if (m_ownerID) catchUp();
    startUpCalls();
    updateAwake();
    Log::line(QStringLiteral("telegram: polling (pid %1, %2)").arg(::getpid()).arg(qint64(qintptr(this) % 10000)));
}

void Bridge::stop()
{
    delete m_poller;
    m_poller = nullptr;
    releasePoller();
    m_watchdog.reset();
    closeSession();
    setStatus(QStringLiteral("Off"));
    updateAwake();
    Log::line(QStringLiteral("telegram: stopped"));
}

void Bridge::updateAwake()
{
    if (m_poller && m_keepAwake) {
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

void Bridge::restartPoller()
{
    delete m_poller;
    m_lastCycle = Time::now();
    m_poller = new QObject(this);
    poll(QPointer<QObject>(m_poller));
}

void Bridge::watch()
{
    m_lastCycle = Time::now();
    m_watchdog = m_schedule(30000, [this] { tick(); });
    if (std::exchange(m_watchingNetwork, true)) return;
    const auto look = [this] {
        QStringList names;
        bool up = false;
        for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
            const auto flags = i.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)) continue;
            names << i.name();
            if (!flags.testFlag(QNetworkInterface::IsLoopBack)) up = true;
        }
        networkChanged(names.join(u','), up);
    };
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
    m_watchdog = m_schedule(30000, [this] { tick(); });
    if (!m_poller) return;
    const qint64 seconds = m_lastCycle.secsTo(Time::now());
    if (seconds > 180) {
        Log::line(QStringLiteral("telegram: no poll for %1s, restarting").arg(seconds));
        restartPoller();
    }
}

QString Bridge::hello() const
{
    return QStringLiteral("Hi, I'm ") + Mirel::name()
           + QStringLiteral(", your own Claude, running on your computer. Only you can talk to me here. "
                            "Ask me anything: type, or send a voice note. I can also keep an eye on things for you and "
                            "message you here when there's news, and a short brief when your goals report. I draft; I "
                            "never send, post or buy anything for you. /help shows the rest.");
}

}  // namespace Telegram
