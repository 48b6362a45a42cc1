/*
 * Finds lenses as Markdown files on disk and turns a lens's name into the text to paste.
 * folderOf() gives a set its folder, lenses() lists the files there, and active() settles which
 * lens holds a name that several sets share; triggers(), expansion() and summary() build on that
 * answer. Files are read again on each call, so copies of a store agree. Abbreviations and
 * counters are JSON files in the user's lenses folder, each read whole, changed and written back
 * whole.
 */
#include "prompts/LensStore.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Text.h"
#include "base/Time.h"
#include "paste/PasterDelivery.h"
#include "platform/AppInfo.h"
#include "platform/Trash.h"
#include "prompts/CommandsModel.h"
#include "prompts/LensSets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace {

constexpr double kCounterQuiet = 300.0;  // seconds without an expansion before "{n}" starts over

Later::Schedule& storeScheduleSlot()
{
    static Later::Schedule s;
    return s;
}

// An empty line counts as blank too; a carriage return does not.
bool isBlankLine(const QString& line)
{
    for (const QChar c : line)
        if (c != u' ' && c != u'\t') return false;
    return true;
}

// The last number given out for a lens and when, in seconds.
struct Count {
    qint64 n = 0;
    double at = 0;
};

// Missing, unreadable or any entry short of a field: empty.
QMap<QString, Count> readCounters()
{
    const auto object = Json::readObject(LensStore::countersFile());
    if (!object) return {};
    QMap<QString, Count> out;
    for (auto it = object->begin(); it != object->end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        const auto n = Json::wholeNumberOf(entry.value(QStringLiteral("n")));
        const QJsonValue at = entry.value(QStringLiteral("at"));
        if (!it.value().isObject() || !n || !at.isDouble()) return {};
        out.insert(it.key(), Count{*n, at.toDouble()});
    }
    return out;
}

void writeJson(const QString& path, const QJsonObject& object)
{
    Files::writeAtomic(path, QJsonDocument(object).toJson(QJsonDocument::Compact), Files::Private);
}

void writeCounters(const QMap<QString, Count>& counters)
{
    QJsonObject object;
    for (auto it = counters.begin(); it != counters.end(); ++it)
        object.insert(it.key(), QJsonObject{{QStringLiteral("n"), it->n}, {QStringLiteral("at"), it->at}});
    writeJson(LensStore::countersFile(), object);
}

void writeAbbreviations(const QMap<QString, QString>& abbreviations)
{
    QJsonObject object;
    for (auto it = abbreviations.begin(); it != abbreviations.end(); ++it) object.insert(it.key(), *it);
    writeJson(LensStore::abbreviationsFile(), object);
}

QString canonical(const QString& path)
{
    // The canonical path is empty for a file that does not exist, so a path about to be written is
    // compared by its absolute form.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QFileInfo(path).absoluteFilePath() : c;
}

// A name that stays one folder under the lenses folder.
bool reachable(const QString& set)
{
    // "." would be the lenses folder itself and ".." the one above it.
    return !set.isEmpty() && !set.contains(u'/') && set != QLatin1String(".") && set != QLatin1String("..");
}

bool trash(const QString& path)
{
    QString why;
    if (Trash::shared().moveToTrash(path, &why)) return true;
    Log::line(QStringLiteral("lens: could not move %1 to the Trash: %2").arg(QFileInfo(path).fileName(), why));
    return false;
}

}  // namespace

// A path from the app's info wins only if it exists. With no resources folder either, the folder
// is empty and the built-in set simply lists nothing.
LensStore LensStore::locate()
{
    if (const auto path = AppInfo::text(QStringLiteral("VeskLensesPath")); path && QFileInfo::exists(*path))
        return LensStore(*path);
    const auto resources = AppInfo::resourcesFolder();
    return LensStore(resources ? *resources + QStringLiteral("/lenses") : QString());
}

QString LensStore::userRoot()
{
    return Flavor::data() + QStringLiteral("/lenses");
}

QString LensStore::abbreviationsFile()
{
    return userRoot() + QStringLiteral("/abbreviations.json");
}

QString LensStore::countersFile()
{
    return userRoot() + QStringLiteral("/counters.json");
}

// QString's own order goes by UTF-16 units, which puts characters beyond U+FFFF before those from
// U+E000 to U+FFFF. Comparing code points avoids that.
bool LensStore::codePointLess(const QString& a, const QString& b)
{
    const QList<uint> x = a.toUcs4();
    const QList<uint> y = b.toUcs4();
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end());
}

// The user's own set is the lenses folder itself; other sets are folders inside it. An empty
// answer means the name cannot be a set, and callers check for it.
QString LensStore::folderOf(const QString& set) const
{
    if (set == builtIn) return m_folder;
    if (set == mine) return userRoot();
    return reachable(set) ? userRoot() + u'/' + set : QString();
}

QStringList LensStore::sets() const
{
    QStringList names = QDir(userRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    std::sort(names.begin(), names.end(), codePointLess);
    // active() relies on this order: built-in first, then the user's own set, then the rest.
    return QStringList{builtIn, mine} + names;
}

QList<Lens> LensStore::lenses(const QString& set) const
{
    const QString folder = folderOf(set);
    if (folder.isEmpty()) return {};
    QList<Lens> out;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString file = entry.fileName();
        if (!file.endsWith(QLatin1String(".md"))) continue;
        // The ending is matched by case but the name is lowered: "Chill.md" is lens "chill",
        // "Chill.MD" is none.
        out << Lens{file.chopped(3).toLower(), set, entry.absoluteFilePath()};
    }
    // Stable, because "A.md" and "a.md" can both exist on some file systems and give equal names;
    // they keep the order of the listing.
    std::stable_sort(out.begin(), out.end(), [](const Lens& a, const Lens& b) { return codePointLess(a.name, b.name); });
    return out;
}

QMap<QString, Lens> LensStore::active() const
{
    QMap<QString, Lens> out;
    for (const QString& set : sets()) {
        if (offSets().contains(set)) continue;
        for (const Lens& lens : lenses(set)) {
            const auto it = out.constFind(lens.name);
            // A built-in lens gives way to a user's one; among the user's, the first set keeps the
            // name. With "chill" in built-in, the own set and "work", the own set's counts; with
            // that set switched off, the one in "work" does.
            if (it == out.constEnd() || it->group == builtIn) out.insert(lens.name, lens);
        }
    }
    return out;
}

QMap<QString, QString> LensStore::abbreviations()
{
    const auto object = Json::readObject(abbreviationsFile());
    if (!object) return {};
    QMap<QString, QString> out;
    for (auto it = object->begin(); it != object->end(); ++it) {
        // One value that is no text voids the whole file, and lenses go by their default ";name".
        if (!it.value().isString()) return {};
        out.insert(it.key(), it.value().toString());
    }
    return out;
}

QString LensStore::abbreviation(const QString& name)
{
    return abbreviations().value(name, u';' + name);
}

QList<LensStore::Trigger> LensStore::triggers() const
{
    const QMap<QString, QString> stored = abbreviations();
    QStringList names = active().keys();
    std::sort(names.begin(), names.end(), codePointLess);
    QList<Trigger> out;
    for (const QString& name : names) out << Trigger{stored.value(name, u';' + name), name};
    // Expander::match() takes the first trigger the typed text ends with. After ";cc" both "cc"
    // and ";cc" fit, so the longer has to come first. Equal lengths keep the name order from
    // above, as the sort is stable.
    std::stable_sort(out.begin(), out.end(), [](const Trigger& a, const Trigger& b) {
        return Text::graphemeCount(a.abbrev) > Text::graphemeCount(b.abbrev);
    });
    return out;
}

// Not a plain read: when the body holds "{n}", each call gives out a number and writes the
// counters file. A name that no switched-on set holds gives nothing.
std::optional<QString> LensStore::expansion(const QString& name) const
{
    const QMap<QString, Lens> lenses = active();
    const auto it = lenses.constFind(name);
    if (it == lenses.constEnd()) return std::nullopt;
    QString body = parts(*it).body;
    if (!body.contains(QLatin1String("{n}"))) return body;
    QMap<QString, Count> counters = readCounters();
    const double now = double(Time::nowMs()) / 1000.0;
    qint64 number = 1;
    // With 4 given out 100 seconds ago this is 5; after 300 seconds or more, or with no entry, it
    // stays 1.
    if (const auto c = counters.constFind(name); c != counters.constEnd() && now - c->at < kCounterQuiet)
        number = c->n + 1;
    // The time is renewed with each expansion, so the quiet spell is counted from the last one,
    // not from number 1.
    counters.insert(name, Count{number, now});
    writeCounters(counters);
    return body.replace(QLatin1String("{n}"), QString::number(number));
}

QString LensStore::summary(const QString& name) const
{
    const QMap<QString, Lens> lenses = active();
    const auto it = lenses.constFind(name);
    return it == lenses.constEnd() ? QString() : parts(*it).summary;
}

// Takes the file apart from the top: title line, blank lines, summary line, blank lines, body. "#
// chill", "", "> Be calm", "", "Hello" gives the summary "Be calm" and the body "Hello". Title and
// summary may both be missing.
LensStore::Parts LensStore::parts(const Lens& lens)
{
    const auto bytes = Files::contents(lens.url);
    QStringList lines = QString::fromUtf8(bytes.value()).split(u'\n');
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("# "))) lines.removeFirst();
    while (!lines.isEmpty() && isBlankLine(lines.first())) lines.removeFirst();
    Parts out;
    if (!lines.isEmpty() && lines.first().startsWith(QLatin1String("> "))) {
        out.summary = lines.takeFirst().mid(2);
        while (!lines.isEmpty() && isBlankLine(lines.first())) lines.removeFirst();
    }
    out.body = lines.join(u'\n');
    // Just one line break goes, the one save() adds, so blank lines the user left at the end
    // survive loading and saving.
    if (out.body.endsWith(u'\n')) out.body.chop(1);
    return out;
}

// Keeps letters, digits, "-" and "_", lowered: "My Lens!" becomes "mylens". Dots and slashes drop
// out, so the result can serve as a file name. It is empty when nothing is left, which callers
// must check. Going by code points keeps characters made of two UTF-16 units whole.
QString LensStore::name(const QString& from)
{
    QString out;
    for (const uint c : from.toLower().toUcs4())
        if (QChar::isLetterOrNumber(char32_t(c)) || c == '-' || c == '_') out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
    return out;
}

std::optional<Lens> LensStore::save(const QString& name, const QString& summary, const QString& body, const QString& set,
                                    const std::optional<Lens>& replacing) const
{
    const QString clean = LensStore::name(name);
    if (clean.isEmpty()) return std::nullopt;
    // The built-in folder is never written. The edited lens becomes one of the user's own, which
    // active() prefers to the built-in of the same name while that set is on.
    const QString target = set == builtIn ? mine : set;
    const QString folder = folderOf(target);
    if (folder.isEmpty()) return std::nullopt;
    Files::makeFolder(folder);
    const QString path = folder + u'/' + clean + QStringLiteral(".md");

    // Another lens's file under this name is the user's words too: into the Trash, not over it.
    const bool ownFile = replacing && canonical(replacing->url) == canonical(path);
    // The lens's own file is just overwritten. If the other file cannot be moved away, the save
    // ends here and leaves it in place.
    if (QFileInfo::exists(path) && !ownFile && !trash(path)) return std::nullopt;

    QString text = QStringLiteral("# ") + clean + QStringLiteral("\n\n");
    if (!summary.isEmpty()) text += QStringLiteral("> ") + summary + QStringLiteral("\n\n");
    // Leading line breaks would be skipped by parts() on the next load, so they are not written.
    QString rest = body;
    while (rest.startsWith(u'\n')) rest.remove(0, 1);
    text += rest + u'\n';
    if (!Files::writeAtomic(path, text.toUtf8(), Files::Private)) return std::nullopt;

    // After a rename or a move to another set the old file goes, but only once the new one is
    // written, so a failed write leaves the old lens intact. A built-in original stays.
    if (replacing && replacing->group != builtIn && canonical(replacing->url) != canonical(path))
        QFile::remove(replacing->url);
    return Lens{clean, target, QFileInfo(path).absoluteFilePath()};
}

// Moves only the file. An abbreviation or counter stored under the name stays and applies to a
// later lens of that name.
void LensStore::remove(const Lens& lens) const
{
    if (lens.group == builtIn) return;
    trash(lens.url);
}

bool LensStore::canMakeSet(const QString& set)
{
    // folderOf() sends the two fixed names elsewhere, so a folder made under one of them would
    // never be listed as that set.
    return reachable(set) && !set.startsWith(u'.') && set != builtIn && set != mine;
}

bool LensStore::addSet(const QString& set) const
{
    if (!canMakeSet(set)) {
        Log::line(QStringLiteral("lens set refused: %1").arg(set));
        return false;
    }
    return Files::makeFolder(userRoot() + u'/' + set);
}

void LensStore::setAbbreviation(const QString& name, const QString& abbrev, const std::optional<QString>& was) const
{
    QMap<QString, QString> stored = abbreviations();
    // After a rename the old name's entry must not linger for another lens to pick up.
    if (was && *was != name) stored.remove(*was);
    QString trimmed = abbrev;
    while (!trimmed.isEmpty() && QStringLiteral(" \t\n\r").contains(trimmed.front())) trimmed.remove(0, 1);
    while (!trimmed.isEmpty() && QStringLiteral(" \t\n\r").contains(trimmed.back())) trimmed.chop(1);
    // The default is not stored, since abbreviation() builds it from the name: ";chill" for
    // "chill" removes the entry, "cc" is kept.
    if (trimmed.isEmpty() || trimmed == u';' + name) stored.remove(name);
    else stored.insert(name, Text::graphemeCut(trimmed, LensStore::abbrevMost));
    writeAbbreviations(stored);
}

QStringList LensStore::clashes(const QString& abbrev, const QString& except) const
{
    QStringList out;
    // Compared without case, as the expander matches what is typed. Only lenses in switched-on
    // sets can clash.
    const QString key = abbrev.toLower();
    for (const Trigger& t : triggers())
        if (t.abbrev.toLower() == key && t.name != except) out << t.name;
    return out;
}

void LensStore::resetCounter(const QString& name) const
{
    QMap<QString, Count> counters = readCounters();
    // With no entry, the next expansion gives 1.
    counters.remove(name);
    writeCounters(counters);
}

void LensStore::openInNewWindow(const QString& name) const
{
    // The callbacks outlive this call, so they carry a copy instead of pointing to this store.
    const LensStore store = *this;
    CommandsModel::run(QStringLiteral("New Session in New Window"), [store, name](bool pressed) {
        if (!pressed) return;
        // Keeps the scheduled object alive until the paste has run. The text is expanded only
        // then, so a press that failed uses up no number.
        auto holder = std::make_shared<std::unique_ptr<QObject>>();
        *holder = schedule()(1600, [store, name, holder] {
            if (const auto text = store.expansion(name)) PasterDelivery::pasteIntoClaude(*text);
            holder->reset();
        });
    });
}

QSet<QString> LensStore::offSets()
{
    return LensSets::off();
}

void LensStore::setOffSets(const QSet<QString>& names)
{
    LensSets::setOff(names);
}

void LensStore::setSchedule(Later::Schedule schedule)
{
    storeScheduleSlot() = std::move(schedule);
}

Later::Schedule LensStore::schedule()
{
    // Looked up on each call, so setting an empty schedule brings the main queue back.
    return storeScheduleSlot() ? storeScheduleSlot() : Later::mainQueue();
}
