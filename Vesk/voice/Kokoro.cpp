/*
 * Speaks text by writing JSON requests to a helper process and playing the WAV files it makes. A
 * stream goes from begin() through append() to end(), and speak() does all three for a whole text.
 * Each appended text becomes chunks in add(), pump() has one made at a time, chunkReply() takes
 * the answer, and play() and finishedPlaying() pass from one sound to the next. Streams and
 * render() share one process and one queue of replies, matched to output lines purely by order.
 * The generation number tells replies of the current stream from those of a stopped one.
 */
#include "voice/Kokoro.h"

#include "agents/Vesk.h"
#include "app/Flavor.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Proc.h"
#include "base/Text.h"
#include "platform/WavPlayer.h"
#include "voice/KokoroText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace {

// While the stream holds at most this many chunks, a longer text is cut into
// clauses so that the first words are heard soon.
constexpr int earlyChunks = 2;
// Counted in graphemes: a text of 90 stays whole wherever it comes, one of 91 is cut if the stream
// holds 0, 1 or 2 chunks and stays whole from 3 on.
constexpr int wholeChunkChars = 90;

// The UUID gives every request its own file, so a late reply of a stopped stream can delete its
// file without touching one of the new stream.
QString tempWav(const QString& purpose)
{
    return QDir::tempPath() + QStringLiteral("/vesk-") + purpose + QLatin1Char('-')
           + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".wav");
}

}  // namespace

Kokoro::Kokoro(QObject* parent) : QObject(parent) {}

Kokoro::~Kokoro()
{
    // Nothing waits on a gone object: renders answer nothing, late chunk replies
    // are stale and only delete their files.
    ++m_generation;
    m_onDone = {};
    // The guards in the replies still point here while this body runs, so chunk replies do reach
    // chunkReply(); the raised generation makes them stop there instead of completing the stream.
    for (const Reply& reply : std::exchange(m_pending, {})) reply(std::nullopt);
    if (m_player) {
        QFile::remove(m_player->path());
        delete std::exchange(m_player, nullptr);
    }
    for (const QString& file : std::as_const(m_made)) QFile::remove(file);
    // The process ends when its input closes.
    if (m_proc) m_proc->closeInput();
}

Kokoro& Kokoro::shared()
{
    return Owner::current().get<Kokoro>([] { return new Kokoro; });
}

bool Kokoro::start()
{
    if (m_proc && m_proc->running()) return true;
    const auto root = Vesk::root();
    if (!root) return false;

    ProcOptions options;
    options.env.insert(QStringLiteral("PATH"), Vesk::path());
    // One process serves many requests, each written to its input as a line, so the input must
    // outlive the first write.
    options.keepInputOpen = true;
    // The speech it renders may be the user's words: theirs alone.
    options.privateFiles = true;
    QPointer<Kokoro> guard = this;
    options.onOutText = [guard](const QString& text) {
        if (guard) guard->received(text);
    };
    // The end handler can run inside Proc::start, before there is a pointer to compare. An empty
    // `self` marks that case, and the error is kept in `failure` for the log line below.
    auto self = std::make_shared<Proc*>(nullptr);
    auto failure = std::make_shared<std::optional<QString>>();
    Proc* proc = Proc::start(
        QStringLiteral("/usr/bin/env"),
        {QStringLiteral("uv"), QStringLiteral("run"), QStringLiteral("--quiet"), QStringLiteral("--script"),
         *root + QStringLiteral("/voice/kokoro.py"), QStringLiteral("--server")},
        options, [guard, self, failure](const ProcResult& result) {
            if (!*self) {  // failed inside Proc::start
                *failure = result.error;
                return;
            }
            if (guard) guard->ended(*self, result);
        });
    if (!proc) {
        Log::line(QStringLiteral("kokoro failed to start: ") + failure->value_or(QStringLiteral("unknown error")));
        return false;
    }
    *self = proc;
    m_proc = proc;
    m_buffer.clear();
    // The first line of output answers no request. This handler takes it off the queue, so that
    // the second line meets the first request; without it every reply would go to the wrong one.
    m_pending = {[](const std::optional<QString>& line) {
        if (line) Log::line(QStringLiteral("kokoro helper ") + *line);
    }};
    return true;
}

void Kokoro::ended(Proc* proc, const ProcResult& result)
{
    // A late end of an earlier process must not clear the state of the one that replaced it.
    if (proc != m_proc) return;
    m_proc = nullptr;
    m_buffer.clear();
    if (!result.started)
        Log::line(QStringLiteral("kokoro failed to start: ") + result.error);
    else
        Log::line(QStringLiteral("kokoro helper ended: exit ") + QString::number(result.exitCode));
    // No reply will come for what is still pending: fail it all, so no stream
    // or render waits for ever. A handler may start new speech, and so a new process.
    for (const Reply& reply : std::exchange(m_pending, {})) reply(std::nullopt);
    Q_EMIT processEnded();
}

bool Kokoro::quit()
{
    if (!m_proc) return false;
    m_proc->closeInput();
    return true;
}

// Output arrives in pieces of any length. After "ok\nok" the first line is handed out and the
// second "ok" stays in the buffer until its line break comes.
void Kokoro::received(const QString& text)
{
    m_buffer += text;
    qsizetype nl;
    while ((nl = m_buffer.indexOf(QLatin1Char('\n'))) >= 0) {
        const QString line = m_buffer.left(nl);
        m_buffer.remove(0, nl + 1);
        // Taken off the queue before it is called, because a reply may send the next request and
        // so append to the queue. A line that nobody waits for is dropped.
        if (!m_pending.isEmpty()) m_pending.takeFirst()(line);
    }
}

bool Kokoro::send(const QString& text, const QString& voice, const QString& out, Reply reply)
{
    if (!m_proc) return false;
    const QJsonObject request{{QStringLiteral("text"), text}, {QStringLiteral("voice"), voice}, {QStringLiteral("out"), out}};
    // Queued in the same order as the requests are written, since a reply carries nothing here
    // that names its request.
    m_pending.append(std::move(reply));
    m_proc->write(Json::compact(request) + '\n');
    return true;
}

// Starts an empty stream and drops the old one without calling its completion. If the process
// can't be started, `done` is called before this returns.
void Kokoro::begin(const QString& voice, std::function<void()> done)
{
    stop();
    ++m_generation;
    m_voice = voice;
    m_ended = false;
    m_making = false;
    m_nextToMake = 0;
    m_onDone = std::move(done);
    appendedChars = 0;
    playedChars = 0;
    m_replaced.clear();
    if (!start()) complete();
}

void Kokoro::append(const QString& text, const std::optional<QString>& voice)
{
    const QString trimmed = text.trimmed();
    // m_onDone doubles as the sign of an open stream: it is empty before begin() and after stop()
    // or complete(), and text that comes then is ignored.
    if (trimmed.isEmpty() || !m_onDone) return;
    add(trimmed, voice);
    pump();
}

void Kokoro::speak(const QString& text, const QString& voice, std::function<void()> done)
{
    begin(voice, std::move(done));
    for (const QString& piece : KokoroText::split(text)) append(piece);
    m_ended = true;
    // A text without any words to say makes no chunk, so no reply and no sound would ever come to
    // finish the stream.
    if (m_chunks.isEmpty()) complete();
}

// Says that no more text will come. While a chunk is being made or played, finishedPlaying()
// completes the stream later. With three chunks all played, m_playing is still 2 and no sound is
// left, so 2 + 1 >= 3 completes it here.
void Kokoro::end()
{
    m_ended = true;
    // Also when every chunk has already played: no later event would complete it.
    if (!m_player && !m_making && m_playing + 1 >= m_chunks.size()) complete();
}

void Kokoro::add(const QString& text, const std::optional<QString>& voice)
{
    // m_chunks keeps the chunks already played, so its size counts from the beginning of the
    // stream, not what is still waiting.
    const QStringList pieces = m_chunks.size() > earlyChunks || Text::graphemeCount(text) <= wholeChunkChars
                                   ? QStringList{text}
                                   : KokoroText::clauses(text);
    appendedChars += Text::graphemeCount(text);
    const QString chunkVoice = streamVoice(voice.value_or(m_voice));
    for (const QString& piece : pieces) m_chunks.append({piece, chunkVoice});
}

// Looks a voice up once per stream and remembers the answer, so the folder isn't read, nor a
// replacement logged, for every chunk.
QString Kokoro::streamVoice(const QString& chosen)
{
    const auto known = m_replaced.constFind(chosen);
    if (known != m_replaced.constEnd()) return *known;
    const QStringList installed = voices();
    // With no voice installed there is nothing better to offer: the process answers.
    const QString used = installed.contains(chosen) || installed.isEmpty() ? chosen : voiceFor(chosen).value_or(chosen);
    m_replaced.insert(chosen, used);
    return used;
}

// Starts the next chunk unless one is being made. It is called after each new text and each good
// reply, which keeps the making going while sounds play.
void Kokoro::pump()
{
    if (m_making || m_nextToMake >= m_chunks.size()) return;
    m_making = true;
    const int index = m_nextToMake++;
    make(index, m_chunks.at(index).text, m_chunks.at(index).voice, m_generation);
}

void Kokoro::make(int index, const QString& text, const QString& voice, int gen)
{
    const QString file = tempWav(QStringLiteral("voice"));
    QPointer<Kokoro> guard = this;
    const bool sent = send(text, voice, file, [guard, gen, index, file](const std::optional<QString>& line) {
        // The reply may come after this object is gone; then the file has no other owner and is
        // deleted here.
        if (guard)
            guard->chunkReply(gen, index, file, line);
        else
            QFile::remove(file);
    });
    if (!sent) complete();
}

void Kokoro::chunkReply(int gen, int index, const QString& file, const std::optional<QString>& line)
{
    // A stale reply must leave m_making alone, as it now belongs to the newer stream.
    if (gen != m_generation) {
        QFile::remove(file);
        return;
    }
    if (!line || !line->startsWith(QLatin1String("ok"))) {
        if (line) Log::line(QStringLiteral("kokoro: ") + *line);
        QFile::remove(file);
        complete();
        return;
    }
    m_made.insert(index, file);
    m_making = false;
    // With no sound playing, this is the next chunk due: chunks are made in order, and
    // finishedPlaying() would already have started an earlier one that was ready.
    if (!m_player) play(index);
    pump();
}

void Kokoro::play(int index)
{
    const auto made = m_made.constFind(index);
    std::unique_ptr<WavPlayerSound> sound;
    if (made != m_made.constEnd()) sound = WavPlayer::shared().open(*made);
    if (!sound) {
        complete();
        return;
    }
    // From here the file belongs to the player and is deleted by its path, in finishedPlaying(),
    // stop() or the destructor. Left in m_made it would have two owners.
    m_made.remove(index);
    m_playing = index;
    playedChars += Text::graphemeCount(m_chunks.at(index).text);
    m_player = sound.release();
    WavPlayerSound* player = m_player;
    // Queued: the sound's own signal must have returned before it is let go.
    connect(player, &WavPlayerSound::finished, this, [this, player] { finishedPlaying(player); }, Qt::QueuedConnection);
    player->play();
    if (onPlay) onPlay();
}

void Kokoro::finishedPlaying(WavPlayerSound* sound)
{
    // A stop or a newer chunk replaced it (its connection went with it, so this
    // is the sound itself, still alive).
    if (sound != m_player) return;
    QFile::remove(sound->path());
    dropPlayer();
    // If the next chunk isn't ready and more is to come, nothing happens here: chunkReply() plays
    // it on arrival, or end() completes the stream.
    if (m_made.contains(m_playing + 1))
        play(m_playing + 1);
    else if (m_ended && m_playing + 1 >= m_chunks.size())
        complete();
}

void Kokoro::dropPlayer()
{
    if (!m_player) return;
    WavPlayerSound* player = std::exchange(m_player, nullptr);
    // Disconnected before it is stopped, so that a finish signalled by the stop isn't taken for
    // the natural end of the chunk.
    player->disconnect(this);
    player->stop();
    player->deleteLater();
}

// Requests already sent stay in m_pending, because their lines will still arrive and must find
// their handlers. The raised generation makes those replies delete their files. The character
// counts are kept until the next begin().
void Kokoro::stop()
{
    ++m_generation;
    if (m_player) {
        // Cut short, it would otherwise stay in the temporary folder.
        QFile::remove(m_player->path());
        dropPlayer();
    }
    for (const QString& file : std::as_const(m_made)) QFile::remove(file);
    m_made.clear();
    m_playing = -1;
    m_chunks.clear();
    m_nextToMake = 0;
    m_making = false;
    m_ended = false;
    m_onDone = {};
}

void Kokoro::complete()
{
    // Taken before the stop clears it, called after: the completion may start new speech.
    auto done = std::exchange(m_onDone, {});
    stop();
    if (done) done();
}

// Waits its turn in the same queue as the stream's chunks, but carries no generation, so stop()
// doesn't cancel it.
void Kokoro::render(const QString& text, const QString& voice, std::function<void(std::optional<QString>)> answer)
{
    if (!start()) {
        answer(std::nullopt);
        return;
    }
    const QStringList installed = voices();
    const QString used = installed.contains(voice) || installed.isEmpty() ? voice : voiceFor(voice).value_or(voice);
    const QString file = tempWav(QStringLiteral("tg"));
    const bool sent = send(text, used, file, [answer, file](const std::optional<QString>& line) {
        if (line && line->startsWith(QLatin1String("ok"))) {
            answer(file);
            return;
        }
        if (line) Log::line(QStringLiteral("kokoro render: ") + *line);
        QFile::remove(file);
        answer(std::nullopt);
    });
    if (!sent) answer(std::nullopt);
}

// The signal lives in this coroutine's frame, which may be gone before the answer comes, so the
// handler holds it weakly and shares ownership of the result.
QCoro::Task<std::optional<QString>> Kokoro::render(QString text, QString voice)
{
    auto result = std::make_shared<std::optional<QString>>();
    auto answered = std::make_shared<bool>(false);
    ProcSignal signal;
    QPointer<ProcSignal> wake = &signal;
    render(text, voice, [result, answered, wake](std::optional<QString> file) {
        *result = std::move(file);
        *answered = true;
        if (wake) Q_EMIT wake->done();
    });
    // When the process can't start, the answer comes before render() returns. Its signal has then
    // already been sent, and waiting for it would never end.
    if (!*answered) {
        auto waiting = qCoro(&signal, &ProcSignal::done);
        co_await waiting;
    }
    co_return *result;
}

double Kokoro::level() const
{
    if (!m_player || !m_player->isPlaying()) return 0.0;
    // Maps -50 … 0 onto 0 … 1: -25 gives 0.5, and anything below -50 gives 0.
    return std::clamp((m_player->averagePower() + 50.0) / 50.0, 0.0, 1.0);
}

// Kokoro's static side: its folder, the known and installed voices and their labels.
QString Kokoro::home()
{
    return Flavor::data() + QStringLiteral("/voices/kokoro");
}

const QList<std::pair<QString, QString>>& Kokoro::keep()
{
    static const QList<std::pair<QString, QString>> table = [] {
        QList<std::pair<QString, QString>> t;
        for (const char* name : {"af_heart", "af_aoede", "af_bella", "am_michael", "am_fenrir", "am_puck", "bf_emma",
                                 "bf_isabella", "bm_lewis", "bm_fable"}) {
            const QString n = QString::fromLatin1(name);
            t.append({n, label(n)});
        }
        return t;
    }();
    return table;
}

QStringList Kokoro::voices()
{
    QSet<QString> installed;
    const QDir folder(home() + QStringLiteral("/voices"));
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.endsWith(QLatin1String(".bin"))) installed.insert(entry.chopped(4));
    }
    QStringList out;
    // Walks the known table and not the folder, which fixes the order and leaves out files of
    // unknown voices.
    for (const auto& [name, label] : keep())
        if (installed.contains(name)) out << name;
    return out;
}

std::optional<QString> Kokoro::voiceFor(const QString& chosen)
{
    const QStringList installed = voices();
    if (installed.contains(chosen)) return chosen;
    if (!installed.isEmpty()) {
        Log::line(QStringLiteral("kokoro: voice ") + chosen + QStringLiteral(" is not installed, speaking with ")
                  + installed.first());
        return installed.first();
    }
    Log::line(QStringLiteral("kokoro: voice ") + chosen + QStringLiteral(" is not installed, speaking with the system voice"));
    return std::nullopt;
}

// Reads the two letters before the first underscore: "bm_lewis" gives "Lewis, British male". Any
// first letter but "b" counts as American, any second but "m" as female. A name without an
// underscore, or with a prefix of another length, comes back unchanged.
QString Kokoro::label(const QString& name)
{
    const qsizetype cut = name.indexOf(QLatin1Char('_'));
    if (cut < 0) return name;
    const QString kind = name.left(cut);
    if (Text::graphemeCount(kind) != 2) return name;
    const QStringList letters = Text::graphemes(kind);
    const QString who = Text::capitalizeWords(name.mid(cut + 1).toLower());
    return who + QStringLiteral(", ")
           + (letters.at(0) == QLatin1String("b") ? QStringLiteral("British") : QStringLiteral("American"))
           + QLatin1Char(' ') + (letters.at(1) == QLatin1String("m") ? QStringLiteral("male") : QStringLiteral("female"));
}
