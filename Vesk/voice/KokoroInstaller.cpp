/*
 * Brings a table of files into place one after another and then tries the speech script once.
 * start() takes the table, next() skips the files that are already right, download() fetches the
 * first that isn't, and downloaded() checks it, moves it into place and returns to next(). When
 * none is left, prepare() runs the script, and finish() ends every path, with a problem or
 * without. The steps share m_index, the file in hand, and the byte counts m_done and m_current,
 * and tell listeners of progress through changed().
 */
#include "voice/KokoroInstaller.h"

#include "base/Owner.h"
#include "agents/Vesk.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Proc.h"
#include "platform/Defaults.h"
#include "voice/Kokoro.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonArray>
#include <limits>
#include <QtConcurrent>

namespace {

// Written by prepare() with the outcome of the trial run, so a failed run also takes back an
// earlier success.
const SettingKey<bool> readyKey{"kokoro.ready", false};
// Pinned to one revision, since the sizes and fingerprints below hold for exactly those files. It
// starts and ends with a slash, so address() can join host and file name around it.
const QString revision = QStringLiteral("/onnx-community/Kokoro-82M-v1.0-ONNX/resolve/1939ad2a8e416c0acfeecc08a694d14ef25f2231/");

QList<KokoroInstaller::File> builtInFiles()
{
    // A voice has the same path on the host and in the folder, unlike the model, which loses its
    // "onnx/" prefix.
    const auto voice = [](const char* name, const char* sha) {
        const QString path = QStringLiteral("voices/") + QLatin1String(name) + QStringLiteral(".bin");
        return KokoroInstaller::File{path, path, 522240, QString::fromLatin1(sha)};
    };
    return {
        {QStringLiteral("onnx/model.onnx"), QStringLiteral("model.onnx"), 325532232,
         QStringLiteral("8fbea51ea711f2af382e88c833d9e288c6dc82ce5e98421ea61c058ce21a34cb")},
        voice("af_heart", "d583ccff3cdca2f7fae535cb998ac07e9fcb90f09737b9a41fa2734ec44a8f0b"),
        voice("af_aoede", "4a004c33430762e2461eedb2013fad808ef4ab3121f5300f554476caf58d8361"),
        voice("af_bella", "f69d836209b78eb8c66e75e3cda491e26ea838a3674257e9d4e5703cbaf55c8b"),
        voice("am_michael", "1d1f21dd8da39c30705cd4c75d039d265e9bc4a2a93ed09bc9e1b1225eb95ba1"),
        voice("am_fenrir", "c27989f741f7ee34d273a39d8a595cc0837d35f5ced9a29b7cc162614616df43"),
        voice("am_puck", "fcf73c989033e9233e0b98713eca600c8c74dcc1614b37009d5450ff4a2274a0"),
        voice("bf_emma", "669fe0647f9dd04fcab92f1439a40eeb4c8b4ab1f82e4996fe3d918ce4a63b73"),
        voice("bf_isabella", "3754352c4aaa46d17f27654ab7518d65b62ad6163a0f55a5f4330c2da2c4e94f"),
        voice("bm_lewis", "b8f671cef828c30e66fdf0b0756a76bba58f6bb3398cbbf27058642acbcedb97"),
        voice("bm_fable", "f889083196807b4adb15e9204252165f503b8d33d3982e681c52443c49d798f1"),
    };
}

// Where a file lands: only under the Kokoro folder, whatever a table says.
std::optional<QString> destination(const KokoroInstaller::File& file)
{
    // Both paths are cleaned before they are compared, so ".." is resolved first:
    // "x/../model.onnx" is accepted, "../other" is not. The slash after the home folder matters:
    // without it a neighbour such as "kokoro2" would pass as being inside "kokoro".
    const QString home = QDir::cleanPath(Kokoro::home());
    const QString path = QDir::cleanPath(home + QLatin1Char('/') + file.local);
    if (file.local.isEmpty() || QDir::isAbsolutePath(file.local) || !path.startsWith(home + QLatin1Char('/')))
        return std::nullopt;
    return path;
}

// The last line that isn't blank, trimmed: "a\nb\n\n" gives "b". Empty when there is none.
QString lastLine(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        if (!it->trimmed().isEmpty()) return it->trimmed();
    return {};
}

// Runs `work` on a worker thread and hands its answer to `then` on this object's thread.
template <typename T, typename Work, typename Then>
void offThread(QObject* owner, Work work, Then then)
{
    // Owned by `owner`: if that goes first, the watcher goes with it and `then` is not called, so
    // `then` may use the owner freely.
    auto* watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcher<T>::finished, owner, [watcher, then] {
        then(watcher->result());
        watcher->deleteLater();
    });
    // Set after the connection is made, so that work which ends at once is still noticed.
    watcher->setFuture(QtConcurrent::run(work));
}

}  // namespace

KokoroInstaller& KokoroInstaller::shared()
{
    return Owner::current().get<KokoroInstaller>([] { return new KokoroInstaller(); });
}

KokoroInstaller::KokoroInstaller(QObject* parent) : QObject(parent) {}
KokoroInstaller::~KokoroInstaller() = default;

QList<KokoroInstaller::File> KokoroInstaller::files()
{
    const QString override = qEnvironmentVariable("VESK_KOKORO_FILES");
    if (override.isEmpty()) return builtInFiles();
    QList<File> out;
    const auto array = Json::parseArray(Files::contents(override).value());
    // Text that isn't a JSON array gives an empty table, and a field that is missing becomes empty
    // or 0.
    for (const QJsonValue& v : array.value_or(QJsonArray())) {
        const QJsonObject o = v.toObject();
        // Lower-cased because sha256() answers in lower case and the two are compared as plain
        // text.
        out.append({o.value(QStringLiteral("remote")).toString(), o.value(QStringLiteral("local")).toString(),
                    o.value(QStringLiteral("size")).toInteger(), o.value(QStringLiteral("sha")).toString().toLower()});
    }
    return out;
}

// For the built-in table this is 325532232 + 10 × 522240 = 330754632 bytes.
qint64 KokoroInstaller::total()
{
    qint64 sum = 0;
    for (const File& f : files()) sum += f.size;
    return sum;
}

QString KokoroInstaller::host()
{
    const QString set = qEnvironmentVariable("VESK_KOKORO_HOST");
    return set.isEmpty() ? QStringLiteral("https://huggingface.co") : set;
}

QUrl KokoroInstaller::address(const File& file)
{
    // Slashes at the end are dropped because the revision path brings its own.
    QString base = host();
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl(base + revision + file.remote);
}

std::optional<QString> KokoroInstaller::sha256(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (;;) {
        // Read in pieces of 1 MiB, so the large model is never held in memory as a whole.
        const QByteArray piece = file.read(1 << 20);
        if (piece.isEmpty()) break;
        hash.addData(piece);
    }
    return QString::fromLatin1(hash.result().toHex());
}

bool KokoroInstaller::ok(const File& file)
{
    const auto path = destination(file);
    if (!path) return false;
    const QFileInfo info(*path);
    // The size is compared first, as it costs almost nothing and spares hashing a file that can't
    // be right.
    if (!info.isFile() || info.size() != file.size) return false;
    // A file that can't be read has no fingerprint, and nothing is not equal to any text, so it
    // counts as wrong.
    return sha256(*path) == file.sha;
}

// Whole files in m_done plus the bytes of the one under way. With the built-in model in place and
// half of a voice loaded, (325532232 + 261120) / 330754632 is about 0.985. An empty table gives 0
// and no division by zero.
double KokoroInstaller::fraction() const
{
    qint64 sum = 0;
    for (const File& f : m_files) sum += f.size;
    return sum > 0 ? double(m_done + m_current) / double(sum) : 0;
}

void KokoroInstaller::start()
{
    if (m_running) return;
    // Kept for the whole run, because files() reads its source anew on each call and m_index must
    // go on pointing into the same table.
    m_files = files();
    m_running = true;
    m_failed.reset();
    m_done = 0;
    m_current = 0;
    m_index = 0;
    Q_EMIT changed();
    next();
}

void KokoroInstaller::next()
{
    // The files already in place are fingerprinted off the main thread: the model is 325 MB.
    const QList<File> table = m_files;
    // The worker gets copies of the table and the index, so it never reads members that the main
    // thread may change. Files before this index were already found right in this run.
    const qsizetype from = m_index;
    using Checked = std::pair<qsizetype, qint64>;
    offThread<Checked>(this, [table, from] {
        // Stops at the first file that isn't right. With the model and the first three voices in
        // place it returns index 4 and 327098952 bytes, and the download goes on with the fourth
        // voice.
        qsizetype i = from;
        qint64 sum = 0;
        while (i < table.size() && ok(table[i])) sum += table[i++].size;
        return Checked{i, sum};
    }, [this](const Checked& checked) {
        m_index = checked.first;
        m_done += checked.second;
        Q_EMIT changed();
        // Also true at once for an empty table, which leads straight to the trial run.
        if (m_index >= m_files.size()) {
            prepare();
            return;
        }
        download(m_files[m_index]);
    });
}

// Takes the file by value, as the coroutine goes on after the caller has returned and a reference
// might not last.
QCoro::Task<> KokoroInstaller::download(File file)
{
    m_current = 0;
    const auto path = destination(file);
    if (!path) {
        finish(QStringLiteral("Couldn't save ") + file.local + QStringLiteral(": not a path in the Kokoro folder"));
        co_return;
    }
    // Streamed into a file beside the destination, so the model never sits in memory.
    Files::makeFolder(QFileInfo(*path).path());
    // Lying in the same folder, the finished part can be renamed into place, and the real name is
    // given only to a file whose fingerprint was checked.
    const QString part = *path + QStringLiteral(".part");
    QNetworkRequest request(address(file));
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Vesk/") + QStringLiteral(VESK_VERSION));
    const Http::Flows::Ticket flow = m_flows.begin(this);
    // A body longer than the table says is never the right file.
    const Http::Limits limits{60000, file.size > 0 ? file.size : std::numeric_limits<qint64>::max()};
    const Http::Saved saved = co_await Http::download(Http::manager(this), request, part, limits, [this](qint64 bytes) {
        // Counts only the current file; m_done grows once that file is checked and in place.
        m_current = bytes;
        Q_EMIT changed();
    }, this);
    // Asked before anything else after the wait: if the ticket no longer holds, the coroutine
    // leaves without touching the installer.
    if (!flow) co_return;
    // Looked at before the general failure, so that a problem with saving isn't reported as a
    // download that stopped.
    if (saved.writeError) {
        finish(QStringLiteral("Couldn't save ") + file.local + QStringLiteral(": ") + *saved.writeError);
        co_return;
    }
    if (!saved.ok) {
        finish(QStringLiteral("The download stopped: ") + saved.error);
        co_return;
    }
    downloaded(file, part);
}

void KokoroInstaller::downloaded(const File& file, const QString& part)
{
    offThread<std::optional<QString>>(this, [part] { return sha256(part); }, [this, file, part](const std::optional<QString>& sha) {
        // Also true when the part couldn't be read, since there is then no fingerprint to match.
        if (sha != file.sha) {
            // A wrong file is never kept, not even as a partial download.
            QFile::remove(part);
            finish(file.local + QStringLiteral(" didn't match its fingerprint. Try again."));
            return;
        }
        // Has a value here, because download() gave up earlier on a file without a destination.
        const QString path = *destination(file);
        // QFile::rename doesn't replace an existing file, so the old one must go first.
        QFile::remove(path);
        QFile moved(part);
        if (!moved.rename(path)) {
            const QString why = moved.errorString();
            QFile::remove(part);
            finish(QStringLiteral("Couldn't save ") + file.local + QStringLiteral(": ") + why);
            return;
        }
        // The file's bytes move from m_current to m_done before changed() is sent, so no listener
        // counts them twice.
        m_done += file.size;
        m_current = 0;
        ++m_index;
        Q_EMIT changed();
        next();
    });
}

void KokoroInstaller::prepare()
{
    const auto root = Vesk::root();
    if (!root) {
        finish(QStringLiteral("Couldn't find Kokoro's script in the app."));
        return;
    }
    // Both flags are switched before the one changed(), so listeners go straight from downloading
    // to preparing.
    m_running = false;
    m_current = 0;
    m_preparing = true;
    Q_EMIT changed();
    const QString wav = QDir::tempPath() + QStringLiteral("/kokoro-ready.wav");
    const QStringList args{QStringLiteral("uv"), QStringLiteral("run"), QStringLiteral("--quiet"), QStringLiteral("--script"),
                           *root + QStringLiteral("/voice/kokoro.py"), QStringLiteral("Ready."), QStringLiteral("--voice"),
                           QStringLiteral("af_heart"), QStringLiteral("--out"), wav};
    ProcOptions options;
    options.env.insert(QStringLiteral("PATH"), Vesk::path());
    options.env.insert(QStringLiteral("VESK_DATA"), Flavor::data());
    QPointer<KokoroInstaller> self = this;
    Proc::start(QStringLiteral("/usr/bin/env"), args, options, [self, wav](const ProcResult& r) {
        QString problem;
        bool success = false;
        if (!r.started) {
            problem = QStringLiteral("uv didn't start");
        } else {
            // Exit code 0 alone isn't enough: the script must also have left its WAV file, which
            // shows that it really made speech.
            success = r.exitCode == 0 && QFileInfo::exists(wav);
            problem = r.errUtf8 ? r.err : QString();
        }
        // Done before the check of `self`, so the trial file is removed even when the installer is
        // gone.
        QFile::remove(wav);
        if (!self) return;
        self->m_preparing = false;
        Defaults::shared().set(readyKey, success);
        if (success) self->finish(std::nullopt);
        else self->finish(QStringLiteral("Kokoro downloaded but didn't start. ") + lastLine(problem));
    });
}

// Nothing means success and clears the problem. m_done stays, so after a failure fraction() shows
// the files that are in place, without the part that was lost.
void KokoroInstaller::finish(const std::optional<QString>& problem)
{
    m_running = false;
    m_current = 0;
    m_failed = problem;
    if (problem) Log::line(QStringLiteral("kokoro install: ") + *problem);
    Q_EMIT changed();
}
