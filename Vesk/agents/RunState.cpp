#include "agents/RunState.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Text.h"
#include "base/Time.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QTimer>
#include <memory>

namespace {

int pollInterval = 100;

std::optional<QString> wholeUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// A run-folder file as UTF-8, trimmed; nothing when missing, unreadable or not UTF-8.
std::optional<QString> trimmedFile(const QString& path)
{
    const auto bytes = Files::contents(path);
    if (!bytes) return std::nullopt;
    const auto text = wholeUtf8(*bytes);
    if (!text) return std::nullopt;
    return text->trimmed();
}

// The end of stderr.txt: only its last megabyte is read, from a character
// boundary, since the engine's error output has no bound.
std::optional<QString> errorTail(const QString& path)
{
    constexpr qint64 window = 1 << 20;
    const auto end = Files::part(path, -window, window);
    if (!end) return std::nullopt;
    QByteArrayView bytes = end->bytes;
    if (!end->reachesStart()) {
        qsizetype skip = 0;
        while (skip < bytes.size() && skip < 4 && (uchar(bytes.at(skip)) & 0xC0) == 0x80) ++skip;
        bytes = bytes.sliced(skip);
    }
    const auto text = wholeUtf8(bytes);
    if (!text) return std::nullopt;
    const QString tail = Text::graphemeTail(text->trimmed(), 600);
    if (tail.isEmpty()) return std::nullopt;
    return tail;
}

bool isRunsName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}

// The run folder, ending in "/"; nothing when the agent or the id (which may
// come from the engine's output) would lead out of the runs folder.
std::optional<QString> runDir(const QString& dataFolder, const QString& agent, const QString& id)
{
    if (!isRunsName(agent) || !isRunsName(id)) return std::nullopt;
    return dataFolder + QStringLiteral("/agents/") + agent + QStringLiteral("/runs/") + id + QLatin1Char('/');
}

struct RunWatch {
    QString agent;
    QString id;
    QDateTime start;
    std::function<void(const RunState&)> done;
};

void check(const std::shared_ptr<RunWatch>& watch)
{
    // Only the status is read while the run goes on; the other files once it has ended.
    const QString data = Flavor::data();
    const auto dir = runDir(data, watch->agent, watch->id);
    const auto status = dir ? trimmedFile(*dir + QStringLiteral("status")) : std::nullopt;
    if (status && *status != QLatin1String("working")) {
        const auto snapshot = RunState::read(data, watch->agent, watch->id);
        if (snapshot && snapshot->status != QLatin1String("working")) {
            watch->done(*snapshot);
            return;
        }
    }
    if (watch->start.msecsTo(Time::now()) > qint64(RunState::limitSeconds) * 1000) {
        watch->done(RunState::timedOut());
        return;
    }
    QTimer::singleShot(pollInterval, QCoreApplication::instance(), [watch] { check(watch); });
}

}  // namespace

std::optional<RunState> RunState::read(const QString& agent, const QString& id)
{
    return read(Flavor::data(), agent, id);
}

std::optional<RunState> RunState::read(const QString& dataFolder, const QString& agent, const QString& id)
{
    const auto folder = runDir(dataFolder, agent, id);
    if (!folder) return std::nullopt;
    const QString& dir = *folder;
    const auto status = trimmedFile(dir + QStringLiteral("status"));
    if (!status) return std::nullopt;
    RunState state;
    state.status = *status;
    state.result = trimmedFile(dir + QStringLiteral("result.md"));
    state.error = errorTail(dir + QStringLiteral("stderr.txt"));
    state.session = trimmedFile(dir + QStringLiteral("session_id"));
    return state;
}

RunState RunState::timedOut()
{
    return RunState{QStringLiteral("error"), std::nullopt, QStringLiteral("No answer after 5 minutes."), std::nullopt};
}

void RunState::watch(const QString& agent, const QString& id, std::function<void(const RunState&)> done)
{
    check(std::make_shared<RunWatch>(RunWatch{agent, id, Time::now(), std::move(done)}));
}

void RunState::setPollIntervalForTesting(int ms)
{
    pollInterval = ms;
}
