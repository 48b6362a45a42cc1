#include "agents/HandedFiles.h"

#include "base/Files.h"

#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QUuid>

#include <QTimeZone>

#include <cstring>
#include <ctime>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace HandedFiles {
namespace {

std::optional<QString> write(const QString& prefix, const QString& suffix, const QByteArray& bytes)
{
    // A temporary folder that does not exist reads as empty: never write to "/" then.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty()) return std::nullopt;
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString path = folder + QLatin1Char('/') + prefix + uuid + suffix;
    if (!Files::writeAtomic(path, bytes, Files::Private)) return std::nullopt;
    return path;
}

// How one temporary name of the program is made: prefix, a UUID, then one of the
// extensions (none listed: any short one of letters and digits).
struct Kind {
    const char* prefix;
    bool capitals;  // the UUID in capitals, else in small letters
    const char* extensions[2];  // unused places are null
};

// Every name the program gives a file in the temporary folder. Read by hand: a
// regular expression would load the pattern engine at every start for this.
constexpr Kind kinds[] = {
    {"vesk-shot-", true, {".png"}},                   // pictures handed to a run
    {"vesk-context-", true, {".md"}},                 // contexts handed to a run
    {"vesk-warm-", true, {".png", ".md"}},            // the same, to a warm process
    {"vesk-voice-", true, {".md", ".wav"}},           // a voice session's prompt, Kokoro's speech
    {"vesk-telegram-", true, {".md"}},                // a Telegram session's prompt
    {"vesk-dm-", true, {".md"}},                      // a call's session prompt
    {"vesk-phone-", true, {".md", ".wav"}},           // the phone's session prompt and heard audio
    {"vesk-tg-", true, {}},                           // Telegram's media and call audio
    {"vesk-say-", false, {".wav"}},                   // speech rendered to a file
    {"vesk-camera-", true, {".png"}},                 // a call's camera frame
    {"vesk-screen-", true, {".png"}},                 // a call's shared screen
    {"vesk-guide-check-", true, {".png", ".md"}},     // the guide's check run
    {"vesk-guide-", true, {".png"}},                  // the guide's look at the screen
    {"vesk-", false, {".png"}},                       // a capture on its way
};

// Whether `rest` starts with a UUID in the given case; `at` moves past it.
bool uuidAt(QStringView rest, bool capitals, qsizetype& at)
{
    qsizetype i = 0;
    for (const int digits : {8, 4, 4, 4, 12}) {
        if (i > 0 && (i >= rest.size() || rest.at(i++) != u'-')) return false;
        for (int k = 0; k < digits; ++k, ++i) {
            if (i >= rest.size()) return false;
            const char16_t c = rest.at(i).unicode();
            const bool letter = capitals ? (c >= u'A' && c <= u'F') : (c >= u'a' && c <= u'f');
            if (!((c >= u'0' && c <= u'9') || letter)) return false;
        }
    }
    at = i;
    return true;
}

bool digitsOnly(QStringView text)
{
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// A short extension of small letters and digits, its dot included.
bool shortExtension(QStringView suffix)
{
    if (suffix.size() < 2 || suffix.size() > 9 || suffix.front() != u'.') return false;
    for (const QChar c : suffix.mid(1))
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) return false;
    return true;
}

bool ofKind(QStringView name, const Kind& kind)
{
    if (!name.startsWith(QLatin1String(kind.prefix))) return false;
    const QStringView rest = name.mid(qsizetype(qstrlen(kind.prefix)));
    qsizetype at = 0;
    if (!uuidAt(rest, kind.capitals, at)) return false;
    const QStringView suffix = rest.mid(at);
    if (!kind.extensions[0]) return shortExtension(suffix);
    for (const char* extension : kind.extensions)
        if (extension && suffix == QLatin1String(extension)) return true;
    return false;
}

// The files: the kinds above, the whole reply opened in a viewer
// ("vesk-reply-<process>-<n>.md") and the setup's script for a terminal
// ("Quindle setup <4 hex digits>.command").
bool leftoverFile(QStringView name)
{
    for (const Kind& kind : kinds)
        if (ofKind(name, kind)) return true;
    if (name.startsWith(QLatin1String("vesk-reply-")) && name.endsWith(QLatin1String(".md"))) {
        const QStringView middle = name.mid(11, name.size() - 11 - 3);
        const qsizetype dash = middle.indexOf(u'-');
        return dash > 0 && digitsOnly(middle.left(dash)) && digitsOnly(middle.mid(dash + 1));
    }
    if (name.startsWith(QLatin1String("Quindle setup ")) && name.endsWith(QLatin1String(".command"))) {
        const QStringView hex = name.mid(14, name.size() - 14 - 8);
        if (hex.size() != 4) return false;
        for (const QChar c : hex)
            if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
        return true;
    }
    return false;
}

// The folders of pictures put on the clipboard to send ("tavlin-send-<UUID>" and the
// check's "tavlin-send-check-<UUID>"), holding "picture-<n>.png".
bool leftoverFolder(QStringView name)
{
    for (const char* prefix : {"tavlin-send-check-", "tavlin-send-"}) {
        if (!name.startsWith(QLatin1String(prefix))) continue;
        const QStringView rest = name.mid(qsizetype(qstrlen(prefix)));
        qsizetype at = 0;
        if (uuidAt(rest, true, at) && at == rest.size()) return true;
    }
    return false;
}

bool pictureName(QStringView name)
{
    return name.startsWith(QLatin1String("picture-")) && name.endsWith(QLatin1String(".png"))
           && digitsOnly(name.mid(8, name.size() - 8 - 4));
}

// A plain entry of this user's, untouched since `before`.
bool oursAndOld(const QByteArray& native, bool folder, qint64 before)
{
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) return false;
    if ((folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) || st.st_uid != ::geteuid()) return false;
    return st.st_mtime <= before;
}

// Removes the pictures of a send folder, then the folder when nothing else is in it.
bool removeSendFolder(const QString& path)
{
    DIR* dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir) return false;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (!pictureName(name)) continue;
        const QByteArray native = QFile::encodeName(path + QLatin1Char('/') + name);
        struct stat st;
        if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlink(native.constData());
    }
    ::closedir(dir);
    return ::rmdir(QFile::encodeName(path).constData()) == 0;
}

// When this process started: set as the program is loaded, before any file of its own.
const qint64 loadedAt = qint64(std::time(nullptr));

QDateTime startedAt()
{
    return QDateTime::fromSecsSinceEpoch(loadedAt, QTimeZone::utc());
}

}  // namespace

std::optional<QString> picture(const QByteArray& png)
{
    return write(QStringLiteral("vesk-shot-"), QStringLiteral(".png"), png);
}

std::optional<QString> context(const QString& text)
{
    return write(QStringLiteral("vesk-context-"), QStringLiteral(".md"), text.toUtf8());
}

QStringList removeLeftovers(const QString& folder, const QDateTime& now)
{
    return removeLeftoversBefore(folder, now.addSecs(-leftoverSeconds));
}

QStringList removeLeftoversBefore(const QString& folder, const QDateTime& until)
{
    QStringList removed;
    if (folder.isEmpty()) return removed;
    const qint64 before = until.toSecsSinceEpoch();
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) return removed;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        const bool file = leftoverFile(name);
        if (!file && !leftoverFolder(name)) continue;
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray native = QFile::encodeName(path);
        if (!oursAndOld(native, !file, before)) continue;
        if (file ? ::unlink(native.constData()) == 0 : removeSendFolder(path)) removed << path;
    }
    ::closedir(dir);
    return removed;
}

void removeLeftoversSoon(bool alone)
{
    // File times are real times, whatever clock the program runs on. The second this
    // process started in is left out: its own first files may carry it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime before = alone ? startedAt().addSecs(-1) : now.addSecs(-leftoverSeconds);
    QThreadPool::globalInstance()->start([before] { removeLeftoversBefore(QDir::tempPath(), before); });
}

}  // namespace HandedFiles
