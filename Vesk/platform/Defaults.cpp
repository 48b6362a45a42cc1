#include "platform/Defaults.h"

#include "platform/AppInfo.h"
#include "platform/XdgFolders.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Owner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

// The file is shared: a person edits it by hand (the README invites it) and other runs
// of the program write it. So a write goes onto what the file holds at that moment,
// never over it, and the program's own store follows the file while it runs.

namespace {

// Held across a read and the write that follows it, so two copies of the program writing
// at once each write onto what the other wrote. The folder is locked, not the file, as a
// write replaces the file. A hand edit takes no lock; it is read at the next write.
class WriteTurn {
public:
    explicit WriteTurn(const QString& file)
    {
        const QString folder = QFileInfo(file).absolutePath();
        Files::makeFolder(folder);  // the write would make it; the turn needs it first
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) return;  // written unlocked, as before
        while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~WriteTurn()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

private:
    int m_fd = -1;
};

// Follows the settings file through its folder, so a file replaced by a rename is seen
// as well as one written in place, and has the store read it again after each change.
// The store's own writes come back here too: their re-read finds nothing new.
class SettingsFileFollower : public QObject {
public:
    explicit SettingsFileFollower(Defaults* defaults) : QObject(defaults), m_defaults(defaults)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) {
            Log::line(QStringLiteral("settings: cannot follow %1: %2")
                          .arg(defaults->path(), QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SettingsFileFollower::take);
        // A folder missing at start is made by the store's first write.
        connect(defaults, &Defaults::changed, this, [this] {
            if (m_watched.isEmpty()) watch();
        });
        watch();
    }

    ~SettingsFileFollower() override
    {
        delete m_notifier;
        if (m_fd >= 0) ::close(m_fd);
    }

private:
    void watch()
    {
        // A change in place ends with the file closed after writing; a replacement
        // arrives by a rename; a removal empties the store.
        constexpr uint32_t mask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_ONLYDIR;
        for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it) ::inotify_rm_watch(m_fd, it.key());
        for (auto it = m_awaited.cbegin(); it != m_awaited.cend(); ++it) ::inotify_rm_watch(m_fd, it.key());
        m_watched.clear();
        m_awaited.clear();
        const QFileInfo file(m_defaults->path());
        QList<QFileInfo> places{file};
        // A link is written through: its target changes where the target lives.
        if (file.isSymLink() && !file.canonicalFilePath().isEmpty()) places << QFileInfo(file.canonicalFilePath());
        for (const QFileInfo& place : places) {
            const int wd = ::inotify_add_watch(m_fd, QFile::encodeName(place.absolutePath()).constData(), mask);
            if (wd >= 0) {
                m_watched[wd] << place.fileName();  // a link and its target in one folder share it
                continue;
            }
            // The folder is not there yet (another copy's start may make it any moment): the
            // nearest folder that is waits for the next one down to appear.
            QString below = place.absolutePath();
            QString above = QFileInfo(below).path();
            while (above != below && !QFileInfo(above).isDir()) {
                below = above;
                above = QFileInfo(above).path();
            }
            const int up = ::inotify_add_watch(m_fd, QFile::encodeName(above).constData(), IN_CREATE | IN_MOVED_TO | IN_ONLYDIR);
            if (up >= 0) m_awaited[up] << QFileInfo(below).fileName();
        }
    }

    void take()
    {
        alignas(struct inotify_event) char buffer[4096];
        bool due = false;
        bool again = false;
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
                at += ssize_t(sizeof(struct inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) due = true;
                if (const auto awaited = m_awaited.constFind(event->wd); awaited != m_awaited.cend()) {
                    // A folder on the way to the file appeared: follow from nearer, and read
                    // the file at once, as it may have come with it.
                    if (event->len && awaited->contains(QFile::decodeName(event->name))) again = due = true;
                    continue;
                }
                const auto it = m_watched.constFind(event->wd);
                if (it == m_watched.cend()) continue;
                // The folder itself went: its parent waits for it to come back.
                if (event->mask & IN_IGNORED) {
                    m_watched.erase(it);
                    again = true;
                }
                else if (event->len && it->contains(QFile::decodeName(event->name))) due = true;
            }
        }
        if (again) watch();
        // One re-read for all the changes that came together (a write, its close, a rename).
        if (due) m_defaults->reload();
    }

    Defaults* m_defaults;
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QHash<int, QStringList> m_watched;  // watch → the file names looked for in its folder
    QHash<int, QStringList> m_awaited;  // watch → the missing folder looked for in its parent
};

// The file's object for these entries.
QJsonObject fileObject(const QHash<QString, Defaults::Value>& values, const QJsonObject& untyped,
                       QString (*kindName)(Defaults::Kind))
{
    QJsonObject out = untyped;
    for (auto it = values.begin(); it != values.end(); ++it)
        out.insert(it.key(), QJsonObject{{kindName(it.value().kind), it.value().value}});
    return out;
}

// The keys whose entries differ between two of the file's objects, sorted.
QStringList differing(const QJsonObject& before, const QJsonObject& after)
{
    QStringList keys;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value()) keys << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key())) keys << it.key();
    keys.sort();
    return keys;
}

}  // namespace

Defaults& Defaults::shared()
{
    return Owner::current().get<Defaults>([] {
        auto* made = new Defaults(pathFor(AppInfo::bundleId()));
        // Followed from the main thread's event loop, which the rest of the program listens on.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            new SettingsFileFollower(made);
        return made;
    });
}

std::unique_ptr<Defaults> Defaults::domain(const QString& bundleId)
{
    return std::make_unique<Defaults>(pathFor(bundleId));
}

QString Defaults::folder()
{
    return XdgFolders::config() + QStringLiteral("/vesk");
}

QString Defaults::pathFor(const QString& bundleId)
{
    QString safe = bundleId.isEmpty() ? QStringLiteral("vesk") : bundleId;
    safe.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder() + QLatin1Char('/') + safe + QStringLiteral(".json");
}

Defaults::Defaults(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    if (Files::contents(m_path).isMissing()) {
        // Kept in ~/.config before $XDG_CONFIG_HOME was followed: copied over once.
        const QString former = XdgFolders::formerConfig() + QStringLiteral("/vesk/") + QFileInfo(m_path).fileName();
        if (QFileInfo(m_path).absolutePath() != QFileInfo(former).absolutePath() && QFileInfo(m_path).absolutePath() == folder()) {
            const auto bytes = Files::contents(former);
            if (bytes.hasValue() && Files::writeAtomic(m_path, *bytes, Files::Private))
                Log::line(QStringLiteral("settings: copied %1 to %2").arg(former, m_path));
        }
    }
    QMutexLocker lock(&m_lock);
    load();
}

QString Defaults::kindName(Kind kind)
{
    switch (kind) {
    case Kind::boolean: return QStringLiteral("bool");
    case Kind::integer: return QStringLiteral("integer");
    case Kind::real: return QStringLiteral("real");
    case Kind::text: return QStringLiteral("text");
    case Kind::list: return QStringLiteral("list");
    case Kind::dictionary: return QStringLiteral("dictionary");
    }
    return {};
}

std::optional<Defaults::Kind> Defaults::kindFrom(const QString& name)
{
    for (Kind k : {Kind::boolean, Kind::integer, Kind::real, Kind::text, Kind::list, Kind::dictionary})
        if (kindName(k) == name) return k;
    return std::nullopt;
}

namespace {
// Whether a stored value is of the kind its entry names.
bool fits(Defaults::Kind kind, const QJsonValue& v)
{
    switch (kind) {
    case Defaults::Kind::boolean: return v.isBool();
    case Defaults::Kind::integer: return Json::wholeNumberOf(v).has_value();
    case Defaults::Kind::real: return v.isDouble();
    case Defaults::Kind::text: return v.isString();
    case Defaults::Kind::list: return v.isArray();
    case Defaults::Kind::dictionary: return v.isObject();
    }
    return false;
}
}  // namespace

void Defaults::load()
{
    // Caller holds m_lock.
    const auto bytes = Files::contents(m_path);
    // A missing or empty file holds no settings; it is written at the first change.
    if (bytes.isMissing() || (bytes.hasValue() && bytes->trimmed().isEmpty())) {
        m_values.clear();
        m_untyped = {};
        m_loadedOk = true;
        return;
    }
    QString why = bytes.reason();
    std::optional<QJsonObject> object;
    if (bytes.hasValue()) {
        object = Json::parseObject(*bytes);
        if (!object) why = QStringLiteral("not a JSON object");
    }
    if (!object) {
        // Never overwrite a settings file we cannot read: it may be a newer format, hand-edited
        // or half written by another hand. What the store holds stays, for this run only.
        if (m_loadedOk) Log::line(QStringLiteral("settings: cannot read %1 (%2); leaving it as it is").arg(m_path, why));
        m_loadedOk = false;
        return;
    }
    m_values.clear();
    m_untyped = {};
    m_loadedOk = true;
    for (auto it = object->begin(); it != object->end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const auto kind = entry.size() == 1 ? kindFrom(entry.begin().key()) : std::nullopt;
        if (kind && it.value().isObject() && fits(*kind, entry.begin().value()))
            m_values.insert(it.key(), Value{*kind, entry.begin().value()});
        else
            m_untyped.insert(it.key(), it.value());
    }
}

void Defaults::reload()
{
    QStringList changed;
    {
        QMutexLocker lock(&m_lock);
        const QJsonObject before = fileObject(m_values, m_untyped, &kindName);
        load();
        changed = differing(before, fileObject(m_values, m_untyped, &kindName));
        // An entry another hand changed is told about again if it is still of a wrong kind.
        for (const QString& key : std::as_const(changed)) m_loggedWrongKind.remove(key);
    }
    if (changed.isEmpty()) return;
    Log::line(QStringLiteral("settings: %1 changed in %2").arg(changed.join(QStringLiteral(", ")), m_path));
    for (const QString& key : std::as_const(changed)) Q_EMIT this->changed(key);
}

void Defaults::save()
{
    // Caller holds m_lock.
    if (!m_loadedOk) return;
    QString error;
    if (!Files::writeAtomic(m_path, Json::write(fileObject(m_values, m_untyped, &kindName)), Files::Private, &error))
        Log::line(QStringLiteral("settings: cannot write %1: %2").arg(m_path, error));
}

QStringList Defaults::keys() const
{
    QMutexLocker lock(&m_lock);
    QStringList k = m_values.keys();
    k.sort();
    return k;
}

bool Defaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_lock);
    return m_values.contains(key);
}

std::optional<Defaults::Value> Defaults::typedValue(const QString& key) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd()) return std::nullopt;
    return *it;
}

std::optional<Defaults::Value> Defaults::value(const QString& key) const
{
    QMutexLocker lock(&m_lock);
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd()) return *it;
    const auto hand = m_untyped.constFind(key);
    if (hand == m_untyped.constEnd()) return std::nullopt;
    return plainKind(hand.value());
}

std::optional<Defaults::Value> Defaults::plainKind(const QJsonValue& v)
{
    // JSON has one kind of number: a whole one is an integer, any other a real.
    if (v.isBool()) return Value{Kind::boolean, v};
    if (Json::wholeNumberOf(v)) return Value{Kind::integer, v};
    if (v.isDouble()) return Value{Kind::real, v};
    if (v.isString()) return Value{Kind::text, v};
    if (v.isArray()) return Value{Kind::list, v};
    const QJsonObject o = v.toObject();
    // An object naming one kind is a typed entry gone wrong, not a dictionary.
    if (v.isObject() && !(o.size() == 1 && kindFrom(o.begin().key()))) return Value{Kind::dictionary, v};
    return std::nullopt;
}

std::optional<QJsonValue> Defaults::plain(const QString& key, Kind kind) const
{
    bool wrongKind = false;
    {
        QMutexLocker lock(&m_lock);
        const auto it = m_untyped.constFind(key);
        if (it == m_untyped.constEnd()) return std::nullopt;
        const QJsonValue v = it.value();
        // An object naming one kind is a typed entry gone wrong, not a dictionary.
        const bool brokenEntry = v.isObject() && v.toObject().size() == 1 && kindFrom(v.toObject().begin().key());
        if (!brokenEntry && fits(kind, v)) return v;
        wrongKind = !m_loggedWrongKind.contains(key);
        m_loggedWrongKind.insert(key);
    }
    if (wrongKind)
        Log::line(QStringLiteral("settings: %1 in %2 is not of kind %3; using the default").arg(key, m_path, kindName(kind)));
    return std::nullopt;
}

std::optional<bool> Defaults::boolean(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::boolean);
        return p ? std::optional<bool>(p->toBool()) : std::nullopt;
    }
    if (v->kind != Kind::boolean) return std::nullopt;
    return v->value.toBool();
}

std::optional<qint64> Defaults::integer(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::integer);
        return p ? Json::wholeNumberOf(*p) : std::nullopt;
    }
    if (v->kind != Kind::integer) return std::nullopt;
    return v->value.toInteger();
}

std::optional<double> Defaults::real(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::real);
        return p ? std::optional<double>(p->toDouble()) : std::nullopt;
    }
    if (v->kind != Kind::real && v->kind != Kind::integer) return std::nullopt;
    return v->value.toDouble();
}

std::optional<QString> Defaults::text(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::text);
        return p ? std::optional<QString>(p->toString()) : std::nullopt;
    }
    if (v->kind != Kind::text) return std::nullopt;
    return v->value.toString();
}

std::optional<QJsonArray> Defaults::list(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::list);
        return p ? std::optional<QJsonArray>(p->toArray()) : std::nullopt;
    }
    if (v->kind != Kind::list) return std::nullopt;
    return v->value.toArray();
}

std::optional<QStringList> Defaults::textList(const QString& key) const
{
    const auto l = list(key);
    if (!l) return std::nullopt;
    return Json::textListOf(*l);
}

std::optional<QJsonObject> Defaults::dictionary(const QString& key) const
{
    const auto v = typedValue(key);
    if (!v) {
        const auto p = plain(key, Kind::dictionary);
        return p ? std::optional<QJsonObject>(p->toObject()) : std::nullopt;
    }
    if (v->kind != Kind::dictionary) return std::nullopt;
    return v->value.toObject();
}

void Defaults::setValue(const QString& key, const Value& value)
{
    QStringList changed;
    {
        QMutexLocker lock(&m_lock);
        const auto it = m_values.constFind(key);
        if (it != m_values.constEnd() && *it == value) return;
        // What another writer (a person, another run) put in the file since it was read
        // stays: the change goes onto the file as it is now.
        const QJsonObject before = fileObject(m_values, m_untyped, &kindName);
        const WriteTurn turn(m_path);
        load();
        const QJsonValue onDisk = fileObject(m_values, m_untyped, &kindName).value(key);
        m_values.insert(key, value);
        m_untyped.remove(key);
        const QJsonObject after = fileObject(m_values, m_untyped, &kindName);
        if (after.value(key) != onDisk) save();
        changed = differing(before, after);
        for (const QString& k : std::as_const(changed)) m_loggedWrongKind.remove(k);
    }
    for (const QString& k : std::as_const(changed)) Q_EMIT this->changed(k);
}

void Defaults::setBool(const QString& key, bool v) { setValue(key, {Kind::boolean, v}); }
void Defaults::setInteger(const QString& key, qint64 v) { setValue(key, {Kind::integer, v}); }
void Defaults::setReal(const QString& key, double v) { setValue(key, {Kind::real, v}); }
void Defaults::setText(const QString& key, const QString& v) { setValue(key, {Kind::text, v}); }
void Defaults::setList(const QString& key, const QJsonArray& v) { setValue(key, {Kind::list, v}); }
void Defaults::setTextList(const QString& key, const QStringList& v) { setList(key, QJsonArray::fromStringList(v)); }
void Defaults::setDictionary(const QString& key, const QJsonObject& v) { setValue(key, {Kind::dictionary, v}); }

void Defaults::remove(const QString& key)
{
    QStringList changed;
    {
        QMutexLocker lock(&m_lock);
        if (!m_values.contains(key) && !m_untyped.contains(key)) return;
        const QJsonObject before = fileObject(m_values, m_untyped, &kindName);
        const WriteTurn turn(m_path);
        load();  // as for a write: onto the file as it is now
        const bool onDisk = m_values.contains(key) || m_untyped.contains(key);
        m_values.remove(key);
        m_untyped.remove(key);
        if (onDisk) save();
        changed = differing(before, fileObject(m_values, m_untyped, &kindName));
        for (const QString& k : std::as_const(changed)) m_loggedWrongKind.remove(k);
    }
    for (const QString& k : std::as_const(changed)) Q_EMIT this->changed(k);
}
