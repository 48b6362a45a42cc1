/*
 * Settles once which edition the process runs as, and answers what depends on it: identifiers,
 * folders, feature sets and known builds. The choice sits in one slot behind a mutex; current()
 * fills it and passes the edition's identifier to AppInfo, and the folder and build answers go
 * through current(). Three start-up steps act on the choice: copying settings from another
 * edition's domain, moving the data folder, and warning when two editions would both take
 * screenshots. Each returns early when the edition or the state on disk gives it nothing to do.
 */
#include "app/Flavor.h"

#include "base/Log.h"
#include "platform/Alerts.h"
#include "platform/AppInfo.h"
#include "platform/Defaults.h"
#include "platform/Instances.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Held while the slot is read, filled or cleared. It isn't recursive, so nothing that runs under
// it, computeCurrent() included, may ask for current(): the thread would wait on itself.
QMutex onceLock;
// An empty slot means the edition hasn't been settled yet.
std::optional<Flavor>& currentSlot()
{
    static std::optional<Flavor> f;
    return f;
}

// A DunmarraApp property that is a string wins over VESK_FLAVOR. An unknown name there gives
// tromble without a look at the environment; the variable counts only when the property is absent
// or not a string.
Flavor computeCurrent()
{
    const QJsonValue prop = AppInfo::properties().value(QStringLiteral("DunmarraApp"));
    if (prop.isString())
        return Flavor::fromRawValue(prop.toString()).value_or(Flavor::tromble);
    if (qEnvironmentVariableIsSet("VESK_FLAVOR"))
        return Flavor::fromRawValue(qEnvironmentVariable("VESK_FLAVOR")).value_or(Flavor::tromble);
    return Flavor::tromble;
}

const QString trombleRelease = QStringLiteral("com.dunmarra.tromble");
const QString trombleDev = QStringLiteral("dev.claude-vesk.Vesk");
const QString ostrillaDev = QStringLiteral("dev.quindle.ostrilla");
const QString tavlinDev = QStringLiteral("dev.dunmarra.tavlin");

// Where this edition's settings were copied from, once: present means done.
const SettingKey<QString> migratedFromKey{"migratedFrom", {}};
const SettingKey<bool> trombleWarnedKey{"trombleWarned", false};
}  // namespace

QString Flavor::rawValue() const
{
    switch (m_value) {
    case tromble: return QStringLiteral("tromble");
    case ostrilla: return QStringLiteral("ostrilla");
    case tavlin: return QStringLiteral("tavlin");
    }
    return {};
}

QString Flavor::name() const
{
    const QString raw = rawValue();
    return raw.left(1).toUpper() + raw.mid(1);
}

// The match is exact, so "Tavlin" with a capital finds nothing.
std::optional<Flavor> Flavor::fromRawValue(const QString& raw)
{
    for (Flavor f : {tromble, ostrilla, tavlin})
        if (f.rawValue() == raw) return f;
    return std::nullopt;
}

Flavor Flavor::current()
{
    QMutexLocker lock(&onceLock);
    if (!currentSlot()) {
        currentSlot() = computeCurrent();
        // Each edition is its own application: its settings and its entry among the
        // running programs go by its own identifier.
        AppInfo::setEditionBundleId(currentSlot()->developmentId());
    }
    return *currentSlot();
}

// Empties the slot and clears the identifier, so the next current() reads the property and the
// environment afresh.
void Flavor::resetForTesting()
{
    QMutexLocker lock(&onceLock);
    currentSlot().reset();
    AppInfo::setEditionBundleId(QString());
}

QString Flavor::developmentId() const
{
    switch (m_value) {
    case tromble: return trombleDev;
    case ostrilla: return ostrillaDev;
    case tavlin: return tavlinDev;
    }
    return {};
}

QString Flavor::data()
{
    return QDir::homePath() + (current() == ostrilla ? QStringLiteral("/.quindle") : QStringLiteral("/.vesk"));
}

QString Flavor::logUrl()
{
    const Flavor flavor = current();
    // Tromble logs under "vesk" rather than its raw value.
    const QString folder = flavor == tromble ? QStringLiteral("vesk") : flavor.rawValue();
    return Log::stateHome() + QLatin1Char('/') + folder + QLatin1Char('/') + folder + QStringLiteral(".log");
}

QString Flavor::ownHome()
{
    // Tavlin shares ~/.vesk with tromble, so what belongs to it alone goes in a subfolder.
    return current() == tavlin ? data() + QStringLiteral("/apps/tavlin") : data();
}

const FeatureSet& Flavor::tavlinFeatures()
{
    static const FeatureSet s{Feature::capture, Feature::lenses, Feature::commands, Feature::usage, Feature::history,
                              Feature::sessions, Feature::pin, Feature::makeRoom, Feature::guide};
    return s;
}

const FeatureSet& Flavor::ostrillaFeatures()
{
    static const FeatureSet s{Feature::chat, Feature::missions, Feature::voice, Feature::telegram,
                              Feature::phone, Feature::location, Feature::webStatus};
    return s;
}

const FeatureSet& Flavor::tavlinTakes()
{
    static const FeatureSet s{Feature::capture, Feature::lenses};
    return s;
}

// Tavlin lists its own builds only. Ostrilla lists tromble's as well as its own, including those
// under its old identifiers.
QMap<QString, QString> Flavor::builds()
{
    QMap<QString, QString> b;
    if (current() == tavlin) {
        b.insert(tavlinDev, QStringLiteral("Tavlin Dev"));
        b.insert(QStringLiteral("com.dunmarra.tavlin"), QStringLiteral("Tavlin"));
        return b;
    }
    b.insert(trombleDev, QStringLiteral("Tromble Dev"));
    b.insert(trombleRelease, QStringLiteral("Tromble"));
    if (current() == ostrilla) {
        b.insert(ostrillaDev, QStringLiteral("Quindle Dev"));
        b.insert(QStringLiteral("com.quindle.ostrilla"), QStringLiteral("Quindle"));
        b.insert(QStringLiteral("dev.dunmarra.ostrilla"), QStringLiteral("Ostrilla Dev (old ID)"));
        b.insert(QStringLiteral("com.dunmarra.ostrilla"), QStringLiteral("Ostrilla (old ID)"));
    }
    return b;
}

bool Flavor::tavlinRunning()
{
    return Instances::running(QStringLiteral("com.dunmarra.tavlin")).has_value()
        || Instances::running(tavlinDev).has_value();
}

// Fills this edition's settings from its predecessors' domains, once. Values already present are
// kept, and the sources are only read.
void Flavor::migrateSettings()
{
    const Flavor flavor = current();
    if (flavor == tromble) return;
    const QString own = AppInfo::bundleId();
    if (own.isEmpty()) return;
    Defaults& defaults = Defaults::shared();
    if (defaults.stored(migratedFromKey)) return;

    // The identifier's prefix keeps the two kinds apart: a development build copies from
    // development domains, a release build from release ones.
    const bool dev = own.startsWith(QStringLiteral("dev."));
    QStringList sources{dev ? trombleDev : trombleRelease};
    if (flavor == ostrilla)
        sources << (dev ? QStringLiteral("dev.dunmarra.ostrilla") : QStringLiteral("com.dunmarra.ostrilla"));
    // The marker tells where a domain's own settings came from, so a source's marker must not be
    // carried over.
    QStringList excluded{migratedFromKey.key()};
    if (flavor == ostrilla)
        excluded << QStringLiteral("overlayAnchor") << QStringLiteral("overlay.pin") << QStringLiteral("overlay.pinOffset");

    QStringList copiedFrom;
    int count = 0;
    for (const QString& source : sources) {
        if (source == own) continue;  // never copy a domain onto itself
        const auto other = Defaults::domain(source);
        const QStringList keys = other->keys();
        if (keys.isEmpty()) continue;
        copiedFrom << source;
        for (const QString& key : keys) {
            if (excluded.contains(key) || key.startsWith(QStringLiteral("NSWindow Frame"))) continue;
            // The first source to hold a key wins. For ostrilla that is tromble, and its old
            // identifier only fills the gaps.
            if (defaults.contains(key)) continue;
            if (const auto value = other->value(key)) {
                defaults.setValue(key, *value);
                ++count;
            }
        }
    }
    // Written last, and even when nothing was found ("none"). A copy cut short leaves no marker,
    // so the next launch goes through the sources again and skips the keys it already has.
    defaults.set(migratedFromKey,
                 copiedFrom.isEmpty() ? QStringLiteral("none") : copiedFrom.join(QStringLiteral(", ")));
    Log::line(QStringLiteral("settings: %1 copied from %2 on first launch")
                  .arg(count)
                  .arg(copiedFrom.isEmpty() ? QStringLiteral("nothing") : copiedFrom.join(QStringLiteral(" then "))));
}

// Moves ~/.vesk to ~/.quindle for ostrilla and leaves a link behind, so paths that still name the
// old folder keep working.
void Flavor::moveDataHome()
{
    if (current() != ostrilla) return;
    const QString target = data();
    // Set before the early returns, so VESK_DATA names the new folder even when rendering or when
    // there is nothing to move.
    qputenv("VESK_DATA", QFile::encodeName(target));
    if (QCoreApplication::arguments().contains(QStringLiteral("--render"))) return;

    const QByteArray targetPath = QFile::encodeName(target);
    struct stat st;
    // lstat doesn't follow links, so even a dangling link at the target counts as taken.
    if (::lstat(targetPath.constData(), &st) == 0) return;  // something is already there
    const QString old = QDir::homePath() + QStringLiteral("/.vesk");
    const QByteArray oldPath = QFile::encodeName(old);
    // Must be a real directory: the link left by an earlier move fails S_ISDIR and is never moved
    // itself.
    if (::lstat(oldPath.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return;

    if (::rename(oldPath.constData(), targetPath.constData()) != 0) {
        Log::line(QStringLiteral("data: could not move ~/.vesk: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (::symlink(targetPath.constData(), oldPath.constData()) != 0) {
        Log::line(QStringLiteral("data: could not move ~/.vesk: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    Log::line(QStringLiteral("data: moved ~/.vesk to ~/.quindle (~/.vesk now points there)"));
}

// Compares part by part as numbers, so "1.1.9" is below "1.1.41". A part that is absent or not a
// number counts as 0, which makes "1.2" equal to "1.2.0".
int Flavor::compareVersions(const QString& a, const QString& b)
{
    const QStringList pa = a.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList pb = b.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const qint64 x = i < pa.size() ? pa.at(i).toLongLong() : 0;
        const qint64 y = i < pb.size() ? pb.at(i).toLongLong() : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Warns once, and only while a release build of tromble older than 1.1.41 is running.
void Flavor::warnAboutTromble()
{
    if (current() != tavlin) return;
    Defaults& defaults = Defaults::shared();
    if (defaults.get(trombleWarnedKey)) return;
    const auto running = Instances::running(trombleRelease);
    if (!running) return;
    if (compareVersions(running->version, QStringLiteral("1.1.41")) >= 0) return;
    const auto capture = Defaults::domain(trombleRelease)->stored(Feature(Feature::capture).setting());
    // Only a stored "off" silences the warning. An unset switch counts as on, since capture starts
    // on in tromble.
    if (capture && !*capture) return;
    // Recorded only once the alert is due, so the earlier returns leave the check open for a later
    // launch.
    defaults.set(trombleWarnedKey, true);
    Alerts::shared().show({QStringLiteral("Tromble takes screenshots too"),
                           QStringLiteral("With both on, each picture goes into Claude twice. In Tromble: Settings › "
                                          "Features, turn off Screenshot (and Lenses). Mirel and calls in Tromble keep "
                                          "working."),
                           {QStringLiteral("OK")}});
}
