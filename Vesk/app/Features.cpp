#include "app/Features.h"

#include "base/Log.h"
#include "app/Mirel.h"
#include "platform/AppInfo.h"
#include "platform/Defaults.h"
#include "base/Files.h"
#include "base/Json.h"

#include <QGuiApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QFile>
#include <QJsonDocument>
#include <QMutex>
#include <QPalette>

#include <algorithm>

// --- Feature ---------------------------------------------------------------------

namespace {
struct FeatureRow {
    const char* id;
    bool onElsewhere;
    bool onInTavlin;
};
const FeatureRow featureRows[] = {
    {"capture", true, true},  {"lenses", true, true},   {"commands", true, true},  {"usage", true, false},
    {"history", true, true},  {"sessions", true, true}, {"pin", true, true},       {"makeRoom", true, true},
    {"guide", true, true},    {"voice", true, true},    {"chat", true, true},      {"missions", true, true},
    {"telegram", true, true}, {"phone", false, true},   {"location", true, true},  {"webStatus", false, true},
    {"board", true, true},
};
}  // namespace

QString Feature::id() const
{
    return QString::fromLatin1(featureRows[m_value].id);
}

QString Feature::key() const
{
    return m_value == missions ? QStringLiteral("labs.topics") : QStringLiteral("feature.") + id();
}

QString Feature::label() const
{
    switch (m_value) {
    case capture: return QStringLiteral("Screenshot and draw into Claude (hold your keys, ⌃⌥ unless you changed them)");
    case lenses: return QStringLiteral("Lenses: the dock row and ;name expansion");
    case commands: return QStringLiteral("Vuzeze Zedireri window");
    case usage: return QStringLiteral("Usage meter");
    case history: return QStringLiteral("Claude History: sessions, prompts, tokens, images");
    case sessions: return QStringLiteral("Session row: New, Search, Window");
    case pin: return QStringLiteral("Pin the dock to Claude's window");
    case makeRoom: return QStringLiteral("Make room: Claude narrows so the open dock fits beside it");
    case guide: return QStringLiteral("Screen guide");
    case voice: return QStringLiteral("Talk to ") + Mirel::name();
    case chat: return QStringLiteral("Chat and agent tiles");
    case missions: return QStringLiteral("Missions: routines, watches and tasks");
    case telegram: return Mirel::name() + QStringLiteral(" on your phone (a Telegram bot that is your Claude on this Mac)");
    case phone: return QStringLiteral("Calls with ") + Mirel::name() + QStringLiteral(" from Olvek, the iPhone app");
    case location: return QStringLiteral("Location for agents");
    case webStatus: return QStringLiteral("Web status page");
    case board: return QStringLiteral("Task board: the checklist for your repos and missions");
    }
    return {};
}

bool Feature::defaultOnIn(int flavorNumber) const
{
    return flavorNumber == Flavor(Flavor::tavlin).number() ? featureRows[m_value].onInTavlin : featureRows[m_value].onElsewhere;
}

bool Feature::defaultOn() const
{
    return defaultOnIn(Flavor::current().number());
}

bool Feature::vorlit() const
{
    return m_value <= makeRoom;
}

QList<Feature> Feature::allCases()
{
    QList<Feature> all;
    for (int i = capture; i <= board; ++i) all << Feature(Value(i));
    return all;
}

std::optional<Feature> Feature::fromId(const QString& id)
{
    for (Feature f : allCases())
        if (f.id() == id) return f;
    return std::nullopt;
}

// --- Policy ----------------------------------------------------------------------

namespace {
QMutex policyLock;
std::optional<Policy>& policySlot()
{
    static std::optional<Policy> p;
    return p;
}
QString& systemPathSlot()
{
    static QString p = QStringLiteral("/etc/vesk/policy.json");
    return p;
}
}  // namespace

QString Policy::systemPath()
{
    return systemPathSlot();
}

void Policy::setSystemPathForTesting(const QString& path)
{
    systemPathSlot() = path;
}

QString Policy::userPath()
{
    return Flavor::data() + QStringLiteral("/policy.json");
}

const Policy& Policy::shared()
{
    QMutexLocker lock(&policyLock);
    if (!policySlot()) policySlot() = load();
    return *policySlot();
}

void Policy::resetForTesting()
{
    QMutexLocker lock(&policyLock);
    policySlot().reset();
}

Policy Policy::load()
{
    const struct { QString path; bool enforced; } candidates[] = {{systemPath(), true}, {userPath(), false}};
    for (const auto& candidate : candidates) {
        const auto bytes = Files::read(candidate.path);
        if (!bytes) continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            // Skipped, as the policy must be; still say why, so an administrator can find the fault.
            Log::line(QStringLiteral("policy: ignored %1: %2").arg(candidate.path,
                error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object")));
            continue;
        }
        const QJsonObject o = doc.object();
        Policy p;
        const QStringList disabled = Json::textListOf(o.value(QStringLiteral("disable"))).value_or(QStringList());
        p.disabled = QSet<QString>(disabled.begin(), disabled.end());
        p.deniedTools = Json::textListOf(o.value(QStringLiteral("deny_tools"))).value_or(QStringList());
        p.deniedMCP = Json::textListOf(o.value(QStringLiteral("deny_mcp"))).value_or(QStringList());
        p.message = Json::textOf(o.value(QStringLiteral("message")));
        p.source = candidate.path;
        p.enforced = candidate.enforced;
        QStringList sorted = disabled;
        sorted.removeDuplicates();
        std::sort(sorted.begin(), sorted.end());
        QStringList quoted;
        for (const QString& id : sorted) quoted << QLatin1Char('"') + id + QLatin1Char('"');
        Log::line(QStringLiteral("policy: %1 (%2): off [%3]")
                      .arg(candidate.path, candidate.enforced ? QStringLiteral("enforced") : QStringLiteral("trial"),
                           quoted.join(QStringLiteral(", "))));
        return p;
    }
    return Policy();
}

// --- Features --------------------------------------------------------------------

Features& Features::shared()
{
    static Features* instance = new Features();
    return *instance;
}

Features::Features(QObject* parent) : QObject(parent)
{
    m_vorlitPreview = Defaults::shared().boolean(QStringLiteral("vorlitPreview")).value_or(false);
}

void Features::bump()
{
    ++m_version;
    Q_EMIT versionChanged();
    Q_EMIT changedNote();
}

void Features::setVorlitPreview(bool on)
{
    m_vorlitPreview = on;
    Defaults::shared().setBool(QStringLiteral("vorlitPreview"), on);
    bump();
}

bool Features::allowed(Feature feature)
{
    static const FeatureSet withheld{Feature::board, Feature::webStatus, Feature::location, Feature::guide};
    static const FeatureSet withheldInTavlin{Feature::board, Feature::webStatus, Feature::location};
    const Flavor flavor = Flavor::current();
    switch (flavor) {
    case Flavor::tromble:
        if (Flavor::tavlinTakes().contains(feature) && Flavor::tavlinRunning()) return false;
        if (withheld.contains(feature)) return false;
        break;
    case Flavor::ostrilla:
        if (!Flavor::ostrillaFeatures().contains(feature) || withheld.contains(feature)) return false;
        break;
    case Flavor::tavlin:
        if (!Flavor::tavlinFeatures().contains(feature) || withheldInTavlin.contains(feature)) return false;
        break;
    }
    if (Policy::shared().disabled.contains(feature.id())) return false;
    if (shared().vorlitPreview() && !feature.vorlit()) return false;
    return true;
}

bool Features::on(Feature feature)
{
    if (!allowed(feature)) return false;
    return Defaults::shared().boolean(feature.key()).value_or(feature.defaultOn());
}

void Features::set(Feature feature, bool on)
{
    Defaults::shared().setBool(feature.key(), on);
    shared().bump();
}

void Features::postChanged()
{
    Q_EMIT shared().changedNote();
}

// --- Appearance ------------------------------------------------------------------

QList<Appearance::Mode> Appearance::allModes()
{
    return {Mode::system, Mode::light, Mode::dark};
}

QString Appearance::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::system: return QStringLiteral("system");
    case Mode::light: return QStringLiteral("light");
    case Mode::dark: return QStringLiteral("dark");
    }
    return {};
}

QString Appearance::label(Mode mode)
{
    switch (mode) {
    case Mode::system: return QStringLiteral("Match the Mac");
    case Mode::light: return QStringLiteral("Light");
    case Mode::dark: return QStringLiteral("Dark");
    }
    return {};
}

Appearance& Appearance::shared()
{
    static Appearance* instance = new Appearance();
    return *instance;
}

Appearance::Appearance(QObject* parent) : QObject(parent)
{
    const QString stored = Defaults::shared().text(QStringLiteral("appearance")).value_or(QString());
    m_mode = stored == QLatin1String("light") ? Mode::light : stored == QLatin1String("dark") ? Mode::dark : Mode::system;
}

void Appearance::setMode(Mode mode)
{
    Defaults::shared().setText(QStringLiteral("appearance"), rawValue(mode));
    const bool changed = mode != m_mode;
    m_mode = mode;
    apply();
    if (changed) Q_EMIT modeChanged();
}

void Appearance::apply()
{
    switch (m_mode) {
    case Mode::light: applyDark(false); break;
    case Mode::dark: applyDark(true); break;
    case Mode::system:
        applyDark(false);  // until the desktop answers
        askDesktop();
        break;
    }
}

void Appearance::applyDark(bool dark)
{
    m_dark = dark;
    if (!qGuiApp) return;
    QPalette p;
    if (dark) {
        const QColor window(0x2b, 0x2b, 0x2e), base(0x1e, 0x1e, 0x20), text(0xec, 0xec, 0xee);
        p.setColor(QPalette::Window, window);
        p.setColor(QPalette::WindowText, text);
        p.setColor(QPalette::Base, base);
        p.setColor(QPalette::AlternateBase, window);
        p.setColor(QPalette::ToolTipBase, base);
        p.setColor(QPalette::ToolTipText, text);
        p.setColor(QPalette::Text, text);
        p.setColor(QPalette::Button, window);
        p.setColor(QPalette::ButtonText, text);
        p.setColor(QPalette::BrightText, Qt::white);
        p.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
        p.setColor(QPalette::Link, QColor(0x40, 0x9c, 0xff));
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, QColor(0x6e, 0x6e, 0x73));
    } else {
        // Fusion's own light colours (the shell picks Fusion at start).
        const QColor window(0xef, 0xef, 0xef);
        p = QPalette(Qt::black, window, Qt::white, QColor(0x9f, 0x9f, 0x9f), QColor(0xb8, 0xb8, 0xb8), Qt::black, Qt::white);
        p.setColor(QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
        p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
        p.setColor(QPalette::ToolTipText, Qt::black);
        p.setColor(QPalette::Button, window);
        p.setColor(QPalette::ButtonText, Qt::black);
        p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(QPalette::Disabled, role, QColor(0xbe, 0xbe, 0xbe));
        p.setColor(QPalette::Highlight, QColor(0x00, 0x7a, 0xff));
        p.setColor(QPalette::Link, QColor(0x00, 0x66, 0xcc));
    }
    QGuiApplication::setPalette(p);
}

void Appearance::askDesktop()
{
    // The desktop portal's colour-scheme: 1 prefers dark, 2 prefers light, 0 no preference.
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        if (m_mode != Mode::system) return;
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) return;
        QVariant v = reply.value().variant();
        if (v.canConvert<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
        applyDark(v.toUInt() == 1);
    });
}

// --- AppName ---------------------------------------------------------------------

QString AppName::shown()
{
    static const QString name = AppInfo::text(QStringLiteral("CFBundleName")).value_or(Flavor::current().name());
    return name;
}
